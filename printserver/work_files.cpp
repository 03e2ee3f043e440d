#include "printserver/work_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/codec.h"
#include "common/file_errors.h"

namespace brinly {

namespace {

qsizetype nameStart(const QString& path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
}

// Where the extension starts in the path, or its length when the file name has no dot.
qsizetype extensionStart(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot >= nameStart(path) ? dot : path.size();
}

bool entryExists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

}  // namespace

QString NumberedFileName(const QString& folder) {
  const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
  int n = 99999;
  while (n > 0 && entryExists(dir + QString::number(n) + QStringLiteral(".xml"))) --n;
  return dir + QString::number(n) + QStringLiteral(".xml");
}

QString MakeFreeFileName(const QString& path) {
  QString free = path;
  while (entryExists(free) && !QFile::remove(free)) free.insert(extensionStart(free), u'1');
  return free;
}

QString RemoveDashes(const QString& path) {
  const qsizetype start = nameStart(path);
  return path.left(start) + path.mid(start).remove(u'-');
}

qint64 GetFileSizeOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(path, file.errorString());
  return file.size();
}

QString UpperFileExt(const QString& path) { return AnsiUpperCase(path.mid(extensionStart(path))); }

QString ShortPdfName(const QString& path) {
  if (path.size() - extensionStart(path) <= 5) return path;
  const qsizetype start = nameStart(path);
  return path.left(start) + AnsiUpperCase(path.mid(start)).left(30) + QStringLiteral(".PDF");
}

QString PdfNameSource(const QString& path) {
  const qsizetype start = nameStart(path);
  const QString ext = UpperFileExt(path);
  QString name = AnsiUpperCase(path.mid(start));
  name.replace(u' ', u'_').replace(u'.', u'_');
  return path.left(start) + name + ext;
}

QString CopyPdfPath(const QString& path, const QString& batchFolder) {
  const QString dashless = RemoveDashes(path);
  const QString pdf = dashless.left(extensionStart(dashless)) + QStringLiteral("~.pdf");
  if (batchFolder.isEmpty()) return pdf;
  return batchFolder + pdf.mid(nameStart(pdf));
}

void CleanWorkFolder(const QString& folder, const QDate& today) {
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    const QString ext = entry.fileName().mid(extensionStart(entry.fileName()));
    if (ext == u".exe" || ext == u".dll") continue;
    if (entry.lastModified().date() < today) QFile::remove(entry.absoluteFilePath());
  }
}

BatchTrailer FindBatchTrailer(const QByteArray& text) {
  constexpr qsizetype kWindow = 254, kFolder = 251;
  BatchTrailer trailer;
  const qsizetype from = std::max<qsizetype>(0, text.size() - kWindow);
  const qsizetype at = text.indexOf("###", from);
  if (at < 0) return trailer;
  trailer.at = at;
  QByteArray folder = text.mid(at + 3, kFolder);
  const qsizetype nul = folder.indexOf('\0');
  if (nul >= 0) folder.truncate(nul);
  trailer.folder = win1251::toUnicode(folder);
  return trailer;
}

quint32 DbfRecordCount(const QByteArray& table) {
  if (table.size() < 8) return 0;
  const auto b = [&](int i) { return quint32(quint8(table[i])); };
  return b(4) | b(5) << 8 | b(6) << 16 | b(7) << 24;
}

QString CannotOpenFileText(const QString& file) {
  return QStringLiteral("  Не могу открыть файл: ") + file +
         QStringLiteral(".\n\rВозможно не установлено приложение для работы с данным типом файлов.");
}

}  // namespace brinly
