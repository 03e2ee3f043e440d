#pragma once
// Copy, move, delete and rename of files named in ";"-separated lists, as the desktop's file
// manager does them: confirmations through the message box unless switched off, a simple
// progress window unless silent, a free name "name (2).ext" on collision when asked, and
// deletion into the desktop's trash when undo is allowed.
#include <QObject>
#include <QString>
#include <functional>

enum TFileOp { foCopy, foDelete, foMove, foReName };
enum TFileOpFlag : unsigned {
  fofAllowUndo = 1u << 0,
  fofConfirmMouse = 1u << 1,
  fofFilesOnly = 1u << 2,
  fofMultiDestFiles = 1u << 3,
  fofNoConfirmation = 1u << 4,
  fofNoConfirmMkDir = 1u << 5,
  fofReNameOnCollision = 1u << 6,
  fofSilent = 1u << 7,
  fofSimpleProgress = 1u << 8,
};
using TFileOpFlags = unsigned;

class TFileOperation : public QObject {
  Q_OBJECT
 public:
  explicit TFileOperation(QObject* owner = nullptr) : QObject(owner) {}

  QString FilesFrom;  // sources separated by ";" (a name may hold * and ? in its last part)
  QString FilesTo;    // the destination folder, or with fofMultiDestFiles one name per source
  TFileOpFlags Flags = 0;
  TFileOp Operation = foCopy;
  QString ProgressTitle;

  // Setting true runs Execute and drops its result; reading always gives false.
  bool Active() const { return false; }
  void SetActive(bool on) {
    if (on) Execute();
  }
  // True when the user aborted any part of the last operation.
  bool OperationAborted() const { return aborted_; }
  void SetOperationAborted(bool) {}

  // True when every file was handled; a file skipped at the user's word counts as handled.
  bool Execute();
  // The user's words of the last failure, empty when there was none.
  QString LastError() const { return error_; }

  // The desktop's trash folder ("$XDG_DATA_HOME/Trash"); tests may move it.
  static QString TrashFolder();
  // A free name in the folder in the desktop's style: "name (2).ext", "name (3).ext", ...
  static QString FreeName(const QString& path);

 private:
  bool aborted_ = false;
  QString error_;
};
