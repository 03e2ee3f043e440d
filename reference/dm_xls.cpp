#include "reference/dm_xls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/strutils.h"
#include "core/fileutils.h"

QPointer<TDmXls> DmXls;

namespace {

const char kWorkFolder[] = "ORVANETEMP";

}  // namespace

QString TempSubFolder(const QString& name) {
  const QString folder = AppDataSubFolder(name);
  QDir().mkpath(folder);
  return folder;
}

QString UniqueTempName(const QString& fileName) {
  const QString folder = TempSubFolder(QString::fromLatin1(kWorkFolder));
  const QString name = FileNameNoExt(QFileInfo(fileName).fileName());
  const QString suffix = QFileInfo(fileName).suffix();
  const QString ext = suffix.isEmpty() ? QString() : u'.' + suffix;
  for (int n = 0;; ++n) {
    const QString candidate = folder + name + QString::number(n) + ext;
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

void DeleteOldCopies() {
  TFindFile find;
  find.Filter = QStringLiteral("*.xlsx");
  find.SetDirectory(TempSubFolder(QString::fromLatin1(kWorkFolder)));
  find.Execute();
  for (const QString& file : find.Files()) {
    const QFileInfo info(file);
    // The spreadsheet program of the desktop still shows this one.
    if (QFileInfo::exists(info.path() + QStringLiteral("/.~lock.") + info.fileName() + u'#')) continue;
    QFile::remove(file);
  }
}

std::unique_ptr<TDmXls> OpenExcelCopy(const QString& fileName, QString& copyName) {
  QFile source(fileName);
  if (!QFileInfo(fileName).isFile() || !source.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray bytes = source.readAll();
  const QString copy = UniqueTempName(fileName);
  WriteFileAtomically(copy, bytes, WriteDurability::Unsynced);
  auto module = std::make_unique<TDmXls>(QCoreApplication::instance());
  copyName = copy;
  module->OpenWorkbook(copy);
  return module;
}

TDmXls::TDmXls(QObject* parent) : QObject(parent) {}

TDmXls::~TDmXls() {
  if (!Excel) return;
  CloseWorkbook();
  QuitExcel();
}

bool TDmXls::OpenWorkbook(const QString& path) {
  if (!QFileInfo(path).isFile()) return false;
  QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
  QCoreApplication::processEvents();
  Excel.reset();
  closed_ = false;
  Excel = std::make_unique<xlsx::Workbook>(path);
  return true;
}

xlsx::Sheet& TDmXls::sheet() {
  if (!Excel || closed_) throw xlsx::SheetError(QStringLiteral("Книга Excel не открыта."));
  return Excel->ActiveSheet();
}

void TDmXls::SaveWorkbook() {
  if (!Excel || closed_) throw xlsx::SheetError(QStringLiteral("Книга Excel не открыта."));
  Excel->Save();
}

bool TDmXls::CloseWorkbook() {
  if (!Excel || closed_) return false;
  closed_ = true;
  return true;
}

bool TDmXls::QuitExcel() {
  if (!Excel) return false;
  Excel.reset();
  closed_ = false;
  return true;
}

bool TDmXls::ReplaceText(int row, int rowCount, int col, int colCount, const QString& placeholder, const QString& value,
                         bool firstOnly) {
  xlsx::Sheet& s = sheet();
  const QString key = placeholder.toUpper().trimmed();
  bool found = false;
  for (int c = col; c <= col + colCount; ++c) {
    for (int r = row; r <= row + rowCount; ++r) {
      const QString text = s.Text(r, c);
      if (text.isEmpty()) continue;
      const QString upper = text.toUpper().trimmed();
      if (upper.isEmpty() || !upper.contains(key)) continue;
      s.SetText(r, c, ReplaceAll(text, placeholder, value));
      found = true;
      if (firstOnly) return true;
    }
  }
  return found;
}

bool TDmXls::CopyRow(int row) {
  sheet().CopyRows(row, row);
  return true;
}

bool TDmXls::PasteSpecialRow(int row) {
  sheet().PasteRows(row);
  return true;
}

bool TDmXls::DeleteRow(int row) {
  sheet().DeleteRow(row);
  return true;
}

void TDmXls::InsertRow(int row) { sheet().InsertRow(row); }

bool TDmXls::SetRange(const QString& name, const QString& value) {
  try {
    xlsx::CellRef cell;
    if (!xlsx::ParseCellName(name.trimmed(), cell)) return false;
    if (value.isEmpty())
      sheet().ClearValue(cell.row, cell.column);
    else
      sheet().SetText(cell.row, cell.column, value);
    return true;
  } catch (const PackageError&) {
    return false;
  }
}

bool TDmXls::CopyRows(int first, int last) {
  try {
    sheet().CopyRows(first, last);
    return true;
  } catch (const PackageError&) {
    return false;
  }
}

bool TDmXls::PasteRows(int row) {
  try {
    return sheet().PasteRows(row);
  } catch (const PackageError&) {
    return false;
  }
}

bool TDmXls::SetRowHeight(int row, double points) {
  try {
    sheet().SetRowHeight(row, points);
    return true;
  } catch (const PackageError&) {
    return false;
  }
}
