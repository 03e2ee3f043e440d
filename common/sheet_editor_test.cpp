// The package access and the sheet editor: workbooks written by libxlsxwriter, edited in place,
// and read back by openpyxl; the parts that an edit does not touch stay byte for byte.
#include "common/sheet_editor.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QXmlStreamReader>

#include "common/sheet_editor_test_helpers.h"
#include "common/zip_package.h"
#include "tools/testsupport/testsupport.h"

namespace {

using xlsx::CellFormat;
using xlsx::CellRef;

QJsonObject sheetOf(const QJsonObject& book, int index) {
  return book[QStringLiteral("sheets")].toArray().at(index).toObject();
}

// Well-formed XML that declares UTF-8 and reads as UTF-8.
bool utf8Xml(const QByteArray& bytes) {
  if (!bytes.startsWith("<?xml") || !bytes.left(100).contains("encoding=\"UTF-8\"")) return false;
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) xml.readNext();
  return !xml.hasError();
}

class SheetEditor : public ::testing::Test {
 protected:
  // Two sheets: a Cyrillic one with a picture, a formula and a merge; and a plain one.
  QString twoSheets() const {
    const QString path = dir.file(QStringLiteral("book.xlsx"));
    const QString picture = dir.file(QStringLiteral("picture.png"));
    EXPECT_TRUE(xlsx_test::WritePicture(picture));
    EXPECT_TRUE(xlsx_test::WriteWorkbook(path, [&](lxw_workbook* book) {
      lxw_worksheet* first = xlsx_test::AddSheet(book, QStringLiteral("Отчёт за год"));
      xlsx_test::WriteText(first, 1, 1, QStringLiteral("Итого"));
      worksheet_write_number(first, 1, 1, 12.5, nullptr);
      worksheet_write_number(first, 2, 1, 7.5, nullptr);
      worksheet_write_formula_num(first, 3, 1, "=B2+B3", nullptr, 20);
      worksheet_merge_range(first, 5, 0, 6, 2, "Объединено", nullptr);
      worksheet_insert_image(first, 8, 4, picture.toUtf8().constData());
      worksheet_set_header(first, "&CЦентр");
      lxw_worksheet* second = xlsx_test::AddSheet(book, QStringLiteral("Plain"));
      worksheet_write_number(second, 0, 0, 1, nullptr);
      worksheet_write_number(second, 3, 6, 2, nullptr);
    }));
    return path;
  }

  testsupport::TempDir dir;
};

TEST(Package, ReplacesAddsAndRemovesPartsAndKeepsTheRest) {
  testsupport::TempDir dir;
  const QString path = dir.file(QStringLiteral("p.xlsx"));
  ASSERT_TRUE(xlsx_test::WriteWorkbook(path, [](lxw_workbook* book) { xlsx_test::AddSheet(book, QStringLiteral("A")); }));
  ZipPackage original(path);
  const QStringList names = original.PartNames();
  ASSERT_TRUE(names.contains(QStringLiteral("xl/workbook.xml")));

  ZipPackage edited(path);
  edited.WritePart(QStringLiteral("xl/workbook.xml"), "<changed/>");
  edited.WritePart(QStringLiteral("extra/новая.txt"), "added");
  edited.RemovePart(QStringLiteral("docProps/core.xml"));
  edited.SaveAs(dir.file(QStringLiteral("q.xlsx")));

  ZipPackage saved(dir.file(QStringLiteral("q.xlsx")));
  EXPECT_EQ(saved.ReadPart(QStringLiteral("xl/workbook.xml")), "<changed/>");
  EXPECT_EQ(saved.ReadPart(QStringLiteral("extra/новая.txt")), "added");
  EXPECT_FALSE(saved.HasPart(QStringLiteral("docProps/core.xml")));
  for (const QString& name : names) {
    if (name == u"xl/workbook.xml" || name == u"docProps/core.xml") continue;
    EXPECT_EQ(saved.ReadPart(name), original.ReadPart(name)) << name.toStdString();
  }
  EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files).join(u' ').contains(u'~')) << "no temporary file is left";

  // What is no package is refused in words, and the file stays as it was.
  dir.write(QStringLiteral("bad.xlsx"), "no zip at all");
  EXPECT_THROW(ZipPackage(dir.file(QStringLiteral("bad.xlsx"))), PackageError);
  EXPECT_THROW(ZipPackage(dir.file(QStringLiteral("missing.xlsx"))), PackageError);
  EXPECT_THROW(saved.ReadPart(QStringLiteral("no/such.xml")), PackageError);
  EXPECT_EQ(dir.read(QStringLiteral("bad.xlsx")), "no zip at all");
}

// Large parts are deflated apart from libzip, in pieces: the archive must still read back whole,
// with its CRCs, in our reader and in Python's, at piece boundaries and between them.
TEST(Package, LargePartsReadBackWholeInEveryReader) {
  testsupport::TempDir dir;
  const QString path = dir.file(QStringLiteral("p.xlsx"));
  ASSERT_TRUE(xlsx_test::WriteWorkbook(path, [](lxw_workbook* book) { xlsx_test::AddSheet(book, QStringLiteral("A")); }));
  const auto rows = [](qsizetype size) {
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; bytes.size() < size; ++i) bytes += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i * 7919 % 100003) + "\"/></row>";
    bytes.truncate(size);
    return bytes;
  };
  const qsizetype mib = qsizetype(1) << 20;
  const struct {
    const char* name;
    qsizetype size;
  } cases[] = {{"just over one piece", mib + 1}, {"two whole pieces", 2 * mib}, {"three and a bit", 3 * mib + 12345}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray replaced = rows(c.size), added = rows(c.size + 77);
    ZipPackage edited(path);
    edited.WritePart(QStringLiteral("xl/worksheets/sheet1.xml"), replaced);
    edited.WritePart(QStringLiteral("xl/extra.xml"), added);
    const QString out = dir.file(QStringLiteral("large.xlsx"));
    edited.SaveAs(out);

    ZipPackage saved(out);
    EXPECT_EQ(saved.ReadPart(QStringLiteral("xl/worksheets/sheet1.xml")), replaced);
    EXPECT_EQ(saved.ReadPart(QStringLiteral("xl/extra.xml")), added);
    EXPECT_LT(QFileInfo(out).size(), c.size) << "the parts are compressed";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "print(z.testzip(), len(z.read('xl/worksheets/sheet1.xml')), len(z.read('xl/extra.xml')))"),
                  out});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(),
              "None " + QByteArray::number(c.size) + ' ' + QByteArray::number(c.size + 77));
  }
}

TEST_F(SheetEditor, EditsCellsRowsAndPagesInPlace) {
  const QString path = twoSheets();
  const ZipPackage before(path);
  {
    xlsx::Workbook book(path);
    ASSERT_EQ(book.SheetCount(), 2);
    xlsx::Sheet& sheet = book.sheet(0);
    EXPECT_EQ(sheet.Name(), QStringLiteral("Отчёт за год"));
    EXPECT_EQ(sheet.LastUsedCell(), (CellRef{6, 2}));
    sheet.SetText(10, 1, QStringLiteral(" Подписано: Иванов & Ко "));
    sheet.Format(10, 1, {.fill = QColor(230, 230, 230)});
    sheet.Format(10, 2, {.fill = QColor(230, 230, 230)});
    sheet.FormatRow(10, {.horizontal = xlsx::HorizontalAlignment::Left, .vertical = xlsx::VerticalAlignment::Top,
                         .wrap = false});
    sheet.SetRowHeight(10, 22);
    sheet.SetText(6, 1, QStringLiteral("вместо объединения"));
    sheet.UnmergeRow(6);
    sheet.SetMargins({.left = 40, .top = 25, .bottom = 12, .header = 5});
    sheet.SetFirstPageLeftHeader(QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"));
    sheet.SetPaperSize(1);
    sheet.SetOrientation(xlsx::Orientation::Landscape);
    sheet.SetFitToPage(true);
    sheet.SetFitToPagesWide(2);
    sheet.SetFitToPagesTall(0);
    EXPECT_EQ(sheet.Zoom(), std::nullopt);
    sheet.SetPrintArea(QStringLiteral("A1 : V10"));
    EXPECT_EQ(sheet.LastUsedCell(), (CellRef{10, 2}));
    book.Save();
  }
  const QJsonObject read = xlsx_test::ReadWithOpenpyxl(path);
  ASSERT_FALSE(read.isEmpty()) << "openpyxl cannot read the edited workbook";
  const QJsonObject s = sheetOf(read, 0);
  EXPECT_EQ(s[QStringLiteral("title")].toString(), QStringLiteral("Отчёт за год"));
  const QJsonObject cells = s[QStringLiteral("cells")].toObject();
  EXPECT_EQ(cells[QStringLiteral("A10")].toString(), QStringLiteral(" Подписано: Иванов & Ко "));
  EXPECT_EQ(cells[QStringLiteral("B4")].toString(), QStringLiteral("=B2+B3")) << "the formula stays";
  EXPECT_EQ(cells[QStringLiteral("A6")].toString(), QStringLiteral("вместо объединения"));
  EXPECT_TRUE(s[QStringLiteral("merged")].toArray().isEmpty());
  const QJsonObject a10 = s[QStringLiteral("styles")].toObject()[QStringLiteral("A10")].toObject();
  EXPECT_EQ(a10[QStringLiteral("fill")].toString(), QStringLiteral("FFE6E6E6"));
  EXPECT_EQ(a10[QStringLiteral("horizontal")].toString(), QStringLiteral("left"));
  EXPECT_EQ(a10[QStringLiteral("vertical")].toString(), QStringLiteral("top"));
  EXPECT_FALSE(a10[QStringLiteral("wrap")].toBool());
  EXPECT_EQ(s[QStringLiteral("styles")].toObject()[QStringLiteral("B10")].toObject()[QStringLiteral("fill")].toString(),
            QStringLiteral("FFE6E6E6"));
  EXPECT_EQ(s[QStringLiteral("rows")].toObject()[QStringLiteral("10")].toObject()[QStringLiteral("height")].toDouble(), 22);
  const QJsonObject margins = s[QStringLiteral("margins")].toObject();
  EXPECT_DOUBLE_EQ(margins[QStringLiteral("left")].toDouble(), 40.0 / 72);
  EXPECT_DOUBLE_EQ(margins[QStringLiteral("top")].toDouble(), 25.0 / 72);
  EXPECT_DOUBLE_EQ(margins[QStringLiteral("bottom")].toDouble(), 12.0 / 72);
  EXPECT_DOUBLE_EQ(margins[QStringLiteral("header")].toDouble(), 5.0 / 72);
  EXPECT_DOUBLE_EQ(margins[QStringLiteral("right")].toDouble(), 0.7) << "a margin not set keeps its value";
  EXPECT_TRUE(s[QStringLiteral("different_first")].toBool());
  EXPECT_EQ(s[QStringLiteral("first_header_left")].toString(), QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"));
  EXPECT_EQ(s[QStringLiteral("odd_header_center")].toString(), QStringLiteral("Центр"));
  EXPECT_EQ(s[QStringLiteral("paper")].toInt(), 1);
  EXPECT_EQ(s[QStringLiteral("orientation")].toString(), QStringLiteral("landscape"));
  EXPECT_TRUE(s[QStringLiteral("fit_to_page")].toBool());
  EXPECT_EQ(s[QStringLiteral("fit_width")].toInt(), 2);
  EXPECT_EQ(s[QStringLiteral("fit_height")].toInt(), 0);
  EXPECT_EQ(s[QStringLiteral("print_area")].toString(), QStringLiteral("$A$1:$V$10"));

  // Changed parts are UTF-8 XML; every other part is as it was, the picture and the other sheet too.
  const ZipPackage after(path);
  const QStringList changed = {QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/styles.xml"),
                               QStringLiteral("xl/workbook.xml")};
  EXPECT_EQ(after.PartNames(), before.PartNames());
  EXPECT_TRUE(after.ReadPart(QStringLiteral("xl/workbook.xml")).contains("'Отчёт за год'!$A$1:$V$10"));
  EXPECT_TRUE(before.HasPart(QStringLiteral("xl/media/image1.png")));
  for (const QString& name : before.PartNames()) {
    if (changed.contains(name)) {
      EXPECT_TRUE(utf8Xml(after.ReadPart(name))) << name.toStdString();
    } else {
      EXPECT_EQ(after.ReadPart(name), before.ReadPart(name)) << name.toStdString();
    }
  }
}

TEST_F(SheetEditor, LastUsedCellAndLastValueColumn) {
  const QString path = dir.file(QStringLiteral("last.xlsx"));
  ASSERT_TRUE(xlsx_test::WriteWorkbook(path, [](lxw_workbook* book) {
    xlsx_test::AddSheet(book, QStringLiteral("Empty"));
    lxw_worksheet* formatted = xlsx_test::AddSheet(book, QStringLiteral("Formatted"));
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_write_number(formatted, 2, 3, 5, nullptr);          // D3
    worksheet_write_blank(formatted, 9, 30, bold);                // AE10: a cell without a value
    worksheet_write_formula(formatted, 4, 23, "=D3*2", nullptr);  // X5
    lxw_worksheet* wide = xlsx_test::AddSheet(book, QStringLiteral("Wide"));
    worksheet_write_string(wide, 0, 21, "V", nullptr);
  }));
  xlsx::Workbook book(path);
  const struct {
    int sheet;
    CellRef last;
    int valueColumn;
  } rows[] = {{0, {0, 0}, 0}, {1, {10, 31}, 24}, {2, {1, 22}, 22}};
  for (const auto& row : rows) {
    EXPECT_EQ(book.sheet(row.sheet).LastUsedCell(), row.last) << row.sheet;
    EXPECT_EQ(book.sheet(row.sheet).LastValueColumn(), row.valueColumn) << row.sheet;
  }
  // A cell written later counts at once.
  book.sheet(0).SetText(4, 2, QStringLiteral("x"));
  EXPECT_EQ(book.sheet(0).LastUsedCell(), (CellRef{4, 2}));
  EXPECT_EQ(book.sheet(0).LastValueColumn(), 2);
}

TEST_F(SheetEditor, SheetsAreHiddenDeletedAndActivated) {
  const QString path = dir.file(QStringLiteral("sheets.xlsx"));
  ASSERT_TRUE(xlsx_test::WriteWorkbook(path, [](lxw_workbook* book) {
    for (const char* name : {"One", "Key", "Three"}) {
      lxw_worksheet* s = workbook_add_worksheet(book, name);
      worksheet_write_string(s, 0, 0, name, nullptr);
    }
    worksheet_hide(workbook_get_worksheet_by_name(book, "Key"));
    worksheet_activate(workbook_get_worksheet_by_name(book, "Three"));
    workbook_define_name(book, "Total", "=Three!$A$1");
  }));
  {
    xlsx::Workbook book(path);
    EXPECT_TRUE(book.sheet(0).Visible());
    EXPECT_FALSE(book.sheet(1).Visible());
    book.sheet(2).SetPrintArea(QStringLiteral("A1:B2"));
    book.sheet(0).SetPrintArea(QStringLiteral("$A$1:$C$3"));
    book.DeleteSheet(1);
    ASSERT_EQ(book.SheetCount(), 2);
    EXPECT_EQ(book.sheet(1).Name(), QStringLiteral("Three"));
    book.sheet(0).SetVisible(false);
    book.Activate(1);
    EXPECT_THROW(book.sheet(0).SetPrintArea(QStringLiteral("no range")), xlsx::SheetError);
    book.Save();
  }
  const QJsonObject read = xlsx_test::ReadWithOpenpyxl(path);
  ASSERT_EQ(read[QStringLiteral("sheets")].toArray().size(), 2);
  EXPECT_EQ(sheetOf(read, 0)[QStringLiteral("state")].toString(), QStringLiteral("hidden"));
  EXPECT_EQ(sheetOf(read, 0)[QStringLiteral("print_area")].toString(), QStringLiteral("$A$1:$C$3"));
  EXPECT_EQ(sheetOf(read, 1)[QStringLiteral("title")].toString(), QStringLiteral("Three"));
  EXPECT_EQ(sheetOf(read, 1)[QStringLiteral("print_area")].toString(), QStringLiteral("$A$1:$B$2"))
      << "the later sheet's print area moved with it";
  EXPECT_EQ(read[QStringLiteral("active")].toInt(), 1);
  const ZipPackage saved(path);
  EXPECT_FALSE(saved.HasPart(QStringLiteral("xl/worksheets/sheet2.xml")));
  EXPECT_FALSE(saved.ReadPart(QStringLiteral("[Content_Types].xml")).contains("sheet2.xml"));
  EXPECT_FALSE(saved.ReadPart(QStringLiteral("xl/_rels/workbook.xml.rels")).contains("sheet2.xml"));
}

TEST_F(SheetEditor, ColumnWidthsZoomAndTheFirstPageHeader) {
  const QString path = dir.file(QStringLiteral("cols.xlsx"));
  ASSERT_TRUE(xlsx_test::WriteWorkbook(path, [](lxw_workbook* book) {
    lxw_worksheet* s = xlsx_test::AddSheet(book, QStringLiteral("S"));
    worksheet_set_column(s, 0, 3, 0, nullptr);  // A to D of width 0
    worksheet_set_print_scale(s, 75);
    worksheet_set_header(s, "&LЛево&RПраво");
    worksheet_write_string(s, 0, 0, "x", nullptr);
  }));
  {
    xlsx::Workbook book(path);
    xlsx::Sheet& s = book.sheet(0);
    EXPECT_EQ(s.ColumnWidth(1), 0);
    EXPECT_EQ(s.ColumnWidth(6), 8.43);
    EXPECT_EQ(s.Zoom(), 75);
    s.SetColumnWidth(1, 0.1);
    EXPECT_DOUBLE_EQ(s.ColumnWidth(1), 0.1);
    EXPECT_EQ(s.ColumnWidth(2), 0) << "the rest of the range keeps its width";
    s.SetFirstPageLeftHeader(QStringLiteral("Метка"));
    s.SetZoom(86);
    EXPECT_EQ(s.Zoom(), 86);
    book.Save();
  }
  const QJsonObject s = sheetOf(xlsx_test::ReadWithOpenpyxl(path), 0);
  EXPECT_DOUBLE_EQ(s[QStringLiteral("width_A")].toDouble(), 0.1);
  EXPECT_EQ(s[QStringLiteral("first_header_left")].toString(), QStringLiteral("Метка"));
  EXPECT_EQ(s[QStringLiteral("odd_header_left")].toString(), QStringLiteral("Лево")) << "the other pages keep theirs";
  EXPECT_EQ(s[QStringLiteral("scale")].toInt(), 86);
  EXPECT_FALSE(s[QStringLiteral("fit_to_page")].toBool());
}

TEST_F(SheetEditor, WhatIsNoWorkbookIsRefused) {
  dir.write(QStringLiteral("text.xlsx"), "plain text");
  EXPECT_THROW(xlsx::Workbook(dir.file(QStringLiteral("text.xlsx"))), PackageError);
  // A package of another kind: a ZIP without a workbook.
  ZipPackage other = ZipPackage::FromBytes(ZipPackage(twoSheets()).ToBytes(), QStringLiteral("x"));
  other.RemovePart(QStringLiteral("xl/workbook.xml"));
  other.SaveAs(dir.file(QStringLiteral("other.xlsx")));
  try {
    xlsx::Workbook book(dir.file(QStringLiteral("other.xlsx")));
    FAIL() << "a package without a workbook was opened";
  } catch (const xlsx::SheetError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Файл other.xlsx не является книгой Excel."));
  }
}

}  // namespace
