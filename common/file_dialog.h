#pragma once
// The one open-and-save file dialog of the program and the folder picker. Tests answer both
// through handlers instead of showing a window.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct FileDialogRequest {
  enum Mode { Open, Save };
  Mode mode = Open;
  QString title;
  // Filter lines in pairs: "description|masks|description|masks", masks separated by ";",
  // as "Microsoft Excel(*.xlsx)|*.XLSX|Text files (*.txt)|*.TXT".
  QString filter;
  int filterIndex = 1;  // the line chosen at start, from 1
  QString fileName;     // the name proposed, with or without a folder
  QString initialDir;
  QString defaultExt;   // without the point; added to a name typed without one
  bool multiple = false;  // Open: the user may choose several files
};

struct FileDialogResult {
  QString fileName;       // absolute; the first of fileNames
  int filterIndex = 1;    // the line the user chose, from 1
  QStringList fileNames = {};  // every chosen file, absolute, in the order chosen
};

// The handler answers with the chosen file or nothing for a cancelled dialog.
using FileDialogHandler = std::function<std::optional<FileDialogResult>(const FileDialogRequest&)>;
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
std::optional<FileDialogResult> ExecuteFileDialog(const FileDialogRequest& request);

// The filter lines as (description, masks) pairs; an odd last description gets "*".
struct FileFilterLine {
  QString description;
  QStringList masks;
};
QList<FileFilterLine> ParseFileFilter(const QString& filter);

struct FolderPickerRequest {
  QString title;
  QString root;
  QString start;  // the folder preselected, empty for none
  int flags = 0;
};
// Tests answer the folder picker; the handler gives the chosen folder or nothing on cancel.
using FolderPickerHandler = std::function<std::optional<QString>(const FolderPickerRequest&)>;
FolderPickerHandler SetFolderPickerHandler(FolderPickerHandler handler);
// A folder that does not exist is not preselected (folder is emptied); on OK folder is the
// chosen one.
bool BrowseForFolder(const QString& title, const QString& root, QString& folder, int flags);
