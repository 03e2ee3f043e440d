#include "common/filedialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMutex>

namespace {

QMutex handlerMutex;
FileDialogHandler& handlerSlot() {
  static FileDialogHandler handler;
  return handler;
}

FileDialogAnswer showDialog(const FileDialogRequest& r);

}  // namespace

// "Description|*.a;*.b" pairs become Qt's "Description (*.a *.b)"; "*.*" is every file.
QStringList FileDialogNameFilters(const QString& filter) {
  QStringList out;
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns)
      if (p.trimmed() == QLatin1String("*.*")) p = QStringLiteral("*");
    QString description = parts[i];
    // A description that already names its patterns keeps only the patterns Qt reads.
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    if (open > 0 && description.endsWith(QLatin1Char(')'))) description = description.left(open).trimmed();
    out << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
  }
  return out;
}

namespace {

FileDialogAnswer showDialog(const FileDialogRequest& r) {
  FileDialogAnswer a;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return a;
  QFileDialog dialog(QApplication::activeWindow(), r.title, r.initialDir);
  dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(r.defaultExt);
  const QStringList filters = FileDialogNameFilters(r.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(std::max(0, r.filterIndex - 1), filters.front()));
  }
  if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return a;
  a.accepted = true;
  a.fileName = dialog.selectedFiles().front();
  a.filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter()))) + 1;
  return a;
}

}  // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  QMutexLocker lock(&handlerMutex);
  FileDialogHandler old = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return old;
}

bool PromptForFileName(QString& fileName, const QString& filter, const QString& defaultExt, const QString& title,
                       const QString& initialDir, bool saveDialog, int* filterIndex) {
  FileDialogRequest r{saveDialog, title, filter, filterIndex ? *filterIndex : 1, defaultExt, initialDir, fileName};
  FileDialogHandler handler;
  {
    QMutexLocker lock(&handlerMutex);
    handler = handlerSlot();
  }
  const FileDialogAnswer a = handler ? handler(r) : showDialog(r);
  if (!a.accepted) return false;
  fileName = a.fileName;
  if (filterIndex) *filterIndex = a.filterIndex;
  return true;
}
