#include "core/ui/folder_dialog.h"

#include <QDir>
#include <QFileInfo>

#include "common/file_dialog.h"

TFolderDialog::TFolderDialog(QObject* owner) : QObject(owner) {
  Directory = QDir::currentPath();
  Options = {fdoNewDialogStyle, fdoShareable};
}

unsigned TFolderDialog::BrowseFlags() const {
  static const unsigned flags[] = {0x1000, 0x2000, 0x0002, 0x0008, 0x0001, 0x0004, 0x0040, 0x0200, 0x0010};
  unsigned result = 0;
  for (int o = fdoBrowseForComputer; o <= fdoEditBox; ++o)
    if (Options.contains(TOptions(o))) result |= flags[o];
  if ((result & 0x0040) && Options.contains(fdoShareable)) result |= 0x8000;
  return result;
}

bool TFolderDialog::Execute() {
  if (!QFileInfo(Directory).isDir()) Directory = QDir::currentPath();
  QString folder = Directory;
  try {
    if (!BrowseForFolder(Caption.isEmpty() ? Title : Caption, QString(), folder, int(BrowseFlags()))) return false;
  } catch (...) {
    return false;  // a failing chooser is as one that was cancelled
  }
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  Directory = QFileInfo(folder).absoluteFilePath();
  ImageIndex = 0;
  return true;
}
