#pragma once
// The folder browser of the settings window. On this platform the desktop's folder chooser
// stands behind it; the browse flags of the options have no meaning here and are kept only
// so that the component's settings read as they always did.
#include <QObject>
#include <QSet>
#include <QString>

enum TOptions {
  fdoBrowseForComputer,
  fdoBrowseForPrinter,
  fdoDontgoBelowDomain,
  fdoReturnFSAncestors,
  fdoReturnOnlyFSDirs,
  fdoStatusText,
  fdoNewDialogStyle,
  fdoNoNewFolderButton,
  fdoEditBox,
  fdoShareable
};
enum TDialogPosition { fdpDefault, fdpScreenCenter, fdpXY };

class TFolderDialog : public QObject {
  Q_OBJECT
 public:
  explicit TFolderDialog(QObject* owner = nullptr);

  QString Caption;    // the chooser's window caption; empty: Title
  QString Title;      // the text above the folders
  QString Directory;  // the folder to start in, and the one chosen
  int ImageIndex = 0;
  QSet<TOptions> Options;
  TDialogPosition DialogPosition = fdpDefault;
  int DialogX = 0;
  int DialogY = 0;
  QString Version() const { return QStringLiteral("1.1.3.0"); }
  void SetVersion(const QString&) {}

  // The platform's browse flags of the options.
  unsigned BrowseFlags() const;
  // True with Directory set when the user chose a folder.
  bool Execute();
};
