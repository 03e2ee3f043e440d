#include "common/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace {

QMutex handlerMutex;
FileDialogHandler& fileHandler() {
  static FileDialogHandler handler;
  return handler;
}
FolderPickerHandler& pickerHandler() {
  static FolderPickerHandler handler;
  return handler;
}

// Qt reads a line's patterns from the parentheses at its end; the masks go there in both
// letter cases, because file names on this system are case-sensitive.
QString qtFilterLine(const FileFilterLine& line) {
  QStringList patterns;
  for (const QString& m : line.masks) {
    patterns << m.toLower();
    if (m.toUpper() != m.toLower()) patterns << m.toUpper();
  }
  patterns.removeDuplicates();
  return line.description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

std::optional<FileDialogResult> showDialog(const FileDialogRequest& r) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
  QFileDialog dialog(QApplication::activeWindow(), r.title);
  dialog.setAcceptMode(r.mode == FileDialogRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(r.mode == FileDialogRequest::Save ? QFileDialog::AnyFile
                     : r.multiple                       ? QFileDialog::ExistingFiles
                                                        : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(r.defaultExt);
  const QList<FileFilterLine> lines = ParseFileFilter(r.filter);
  QStringList filters;
  for (const FileFilterLine& l : lines) filters << qtFilterLine(l);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(qBound(1, r.filterIndex, int(filters.size())) - 1));
  }
  if (!r.initialDir.isEmpty()) dialog.setDirectory(r.initialDir);
  if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  FileDialogResult result;
  result.fileNames = dialog.selectedFiles();
  result.fileName = result.fileNames.first();
  result.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (result.filterIndex < 1) result.filterIndex = 1;
  return result;
}

}  // namespace

QList<FileFilterLine> ParseFileFilter(const QString& filter) {
  QList<FileFilterLine> lines;
  if (filter.isEmpty()) return lines;
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    FileFilterLine line;
    line.description = parts[i].trimmed();
    const QString masks = i + 1 < parts.size() ? parts[i + 1] : QStringLiteral("*");
    for (const QString& m : masks.split(u';', Qt::SkipEmptyParts)) line.masks << m.trimmed();
    lines << line;
  }
  return lines;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  QMutexLocker lock(&handlerMutex);
  FileDialogHandler previous = std::move(fileHandler());
  fileHandler() = std::move(handler);
  return previous;
}

std::optional<FileDialogResult> ExecuteFileDialog(const FileDialogRequest& request) {
  FileDialogHandler handler;
  {
    QMutexLocker lock(&handlerMutex);
    handler = fileHandler();
  }
  std::optional<FileDialogResult> result = handler ? handler(request) : showDialog(request);
  if (result) {
    if (result->fileNames.isEmpty() && !result->fileName.isEmpty()) result->fileNames << result->fileName;
    for (QString& name : result->fileNames) name = QFileInfo(name).absoluteFilePath();
    if (!request.multiple && result->fileNames.size() > 1) result->fileNames = result->fileNames.mid(0, 1);
    result->fileName = result->fileNames.value(0);
  }
  return result;
}

FolderPickerHandler SetFolderPickerHandler(FolderPickerHandler handler) {
  QMutexLocker lock(&handlerMutex);
  FolderPickerHandler previous = std::move(pickerHandler());
  pickerHandler() = std::move(handler);
  return previous;
}

bool BrowseForFolder(const QString& title, const QString& root, QString& folder, int flags) {
  if (!QFileInfo(folder).isDir()) folder.clear();
  const FolderPickerRequest request{title, root, folder, flags};
  FolderPickerHandler handler;
  {
    QMutexLocker lock(&handlerMutex);
    handler = pickerHandler();
  }
  std::optional<QString> chosen;
  if (handler) {
    chosen = handler(request);
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    const QString start = folder.isEmpty() ? root : folder;
    const QString picked = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start, QFileDialog::ShowDirsOnly);
    if (!picked.isEmpty()) chosen = picked;
  }
  if (!chosen) return false;
  folder = *chosen;
  return true;
}
