// Fuzz target: a workbook that the sheet editor opens. The input is either a ZIP archive as it
// is (it begins "PK"), or the parts of one, which the target packs first, so that the fuzzer
// mutates what the parts say rather than the archive's checksums:
//   == xl/worksheets/sheet1.xml
//   <worksheet ...>...</worksheet>
//   == xl/sharedStrings.xml
//   ...
// The parts of a small workbook that the input does not give are added as they are. A
// package or workbook is refused with its error or read; the cells read are read the same
// from the workbook written again.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <map>

#include "common/sheet_editor.h"
#include "common/zip_package.h"

namespace {

const std::map<QString, QByteArray>& defaultParts() {
  static const std::map<QString, QByteArray> parts = {
      {QStringLiteral("[Content_Types].xml"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "</Types>"},
      {QStringLiteral("_rels/.rels"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"},
      {QStringLiteral("xl/workbook.xml"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {QStringLiteral("xl/worksheets/sheet1.xml"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Итого</t></is></c><c r=\"B1\"><v>12.5</v></c></row>"
       "</sheetData></worksheet>"},
  };
  return parts;
}

// The parts named by "== " lines, over the defaults.
QByteArray packed(const QByteArray& input) {
  std::map<QString, QByteArray> parts = defaultParts();
  const QList<QByteArray> chunks = ("\n" + input).split('\n');
  QString name;
  QByteArray content;
  bool any = false;
  const auto flush = [&] {
    if (!name.isEmpty()) parts[name] = content;
  };
  for (const QByteArray& line : chunks) {
    if (line.startsWith("== ")) {
      flush();
      name = QString::fromUtf8(line.mid(3)).trimmed();
      content.clear();
      any = true;
      continue;
    }
    if (!content.isEmpty() || !name.isEmpty()) content += line + '\n';
  }
  flush();
  if (!any) parts[QStringLiteral("xl/worksheets/sheet1.xml")] = input;
  ZipPackage zip = ZipPackage::FromBytes(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
  for (const auto& [part, bytes] : parts)
    if (!part.isEmpty()) zip.WritePart(part, bytes);
  return zip.ToBytes();
}

// What a reader of the workbook sees of it: sheets, names and the first cells.
QStringList seen(xlsx::Workbook& book) {
  QStringList cells;
  for (int s = 0; s < book.SheetCount(); ++s) {
    xlsx::Sheet& sheet = book.sheet(s);
    cells << sheet.Name() << QString::number(sheet.Visible());
    const xlsx::CellRef last = sheet.LastUsedCell();
    for (int r = 1; r <= std::min(last.row, 20); ++r)
      for (int c = 1; c <= std::min(last.column, 8); ++c) cells << sheet.Text(r, c);
    sheet.LastValueColumn();
  }
  if (book.SheetCount() > 0) cells << book.ActiveSheet().Name();
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QByteArray archive;
  try {
    archive = input.startsWith("PK") ? input : packed(input);
    // The package alone: every part it lists reads, or is refused with its error.
    const ZipPackage zip = ZipPackage::FromBytes(archive, QStringLiteral("book.xlsx"));
    for (const QString& part : zip.PartNames()) {
      try {
        zip.ReadPart(part);
      } catch (const PackageError&) {
      }
    }
  } catch (const PackageError&) {
    return 0;
  }
  const QString path = dir.filePath(QStringLiteral("book.xlsx"));
  const QString again = dir.filePath(QStringLiteral("again.xlsx"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    f.write(archive);
  }
  QStringList first;
  QByteArray written;
  try {
    xlsx::Workbook book(path);
    first = seen(book);
    written = book.ToBytes();
  } catch (const PackageError&) {
    return 0;
  }
  {
    QFile f(again);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    f.write(written);
  }
  xlsx::Workbook back(again);  // what the editor wrote, it reads
  if (seen(back) != first) __builtin_trap();
  return 0;
}
