#pragma once
// "Просмотр каталогов": the four mail folders (incoming, outgoing, archive, errors) of every
// exchange domain that has a folder row, and the files of the chosen folder. Packet files of
// the owner and its treasury office are labelled with their first item's kind; a file or the
// folder opens with the desktop's program for it.
//
//   ShowMailFolders();   // modal; freed when closed
#include <QList>
#include <QString>

#include "data/query.h"
#include "framework/ui/orvane_form.h"

class FormStorage;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

// One file of a mail folder: its real name and the text the list shows for it.
struct TMailDirEntry {
  QString FileName;
  QString Text;
  bool operator==(const TMailDirEntry&) const = default;
};

// Whether the name is one of a packet between the owner (UNP) and its treasury office (code):
// "?U????.T", "?U?????.T", "?T?????.U" or "?T????.U", letter case not counting.
bool IsOwnPacketName(const QString& fileName, const QString& ownerUnp, int treasuryCode);
// The kind name of the packet file's first item: the header up to the start of the first
// item's compressed data (CR LF 78 9C), its first "DisplayName" entry after the "=",
// without quotes and trimmed. Empty when the file cannot be read or has no such entry.
QString PacketKindLabel(const QString& path);
// The files of the folder (never its subfolders), a packet of the owner as "name(kind)".
QList<TMailDirEntry> ListMailFolder(const QString& folder, const QString& ownerUnp, int treasuryCode);
// The folder as stored, with a leading ".\" in place of the program folder.
QString ShownMailFolder(const QString& stored);

class TfrmDirList : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmDirList(QWidget* owner = nullptr);
  ~TfrmDirList() override;

  data::Query ibqMailPath;
  QComboBox* cbDomen;
  QWidget* Panel3;
  QTreeWidget* tvDir;
  QListWidget* tlbFiles;
  QLineEdit* edPath;
  QPushButton* bbOpenFolder;
  QPushButton* BitBtn1;
  QPushButton* btExit;
  FormStorage* FormStor;
  // The index of the last folder node chosen.
  int tvDirTag = 0;

  // The real names of the files listed, in the list's order.
  QList<TMailDirEntry> Entries;

  void cbDomenChange();
  void tvDirChange();
  void BitBtn1Click();
  void edPathChange();
  void bbOpenFolderClick();
  void tlbFilesDblClick();
  // The folder shown, as the listing reads it.
  QString ShownFolder() const;
  // Selects the folder node of the index (0 incoming … 3 errors) and shows it.
  void SelectFolder(int index);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void moveToDomain();
};

void ShowMailFolders();
