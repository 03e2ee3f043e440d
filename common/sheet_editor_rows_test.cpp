// The sheet editor's cell texts and row operations on workbooks written by libxlsxwriter, read
// back by openpyxl.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>

#include "common/sheet_editor.h"
#include "common/sheet_editor_test_helpers.h"
#include "common/zip_package.h"
#include "tools/testsupport/testsupport.h"

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList mergedOf(const QJsonObject& sheet) {
  QStringList merged;
  for (const QJsonValue& v : sheet[QStringLiteral("merged")].toArray()) merged << v.toString();
  merged.sort();
  return merged;
}

class SheetRows : public ::testing::Test {
 protected:
  // A form: a merged title over rows 1-2, a bold bordered line row 4 with its height, a merged
  // block spanning rows 5-7, a number, and a print area and row break below.
  QString form(const std::function<void(lxw_workbook*, lxw_worksheet*)>& more = {}) const {
    const QString path = dir.file(QStringLiteral("form.xlsx"));
    EXPECT_TRUE(xlsx_test::WriteWorkbook(path, [&](lxw_workbook* book) {
      xlsx_test::AddSheet(book, QStringLiteral("Пустой"));
      lxw_worksheet* sheet = xlsx_test::AddSheet(book, QStringLiteral("Форма"));
      worksheet_activate(sheet);
      lxw_format* bold = workbook_add_format(book);
      format_set_bold(bold);
      format_set_border(bold, LXW_BORDER_THIN);
      worksheet_merge_range(sheet, 0, 0, 1, 3, "Заголовок $TITLE", nullptr);
      worksheet_write_string(sheet, 3, 0, "$LINE", bold);
      worksheet_write_string(sheet, 3, 1, "строка", bold);
      worksheet_set_row(sheet, 3, 21, nullptr);
      worksheet_merge_range(sheet, 4, 0, 6, 1, "Блок", nullptr);
      worksheet_write_number(sheet, 8, 2, 12.5, nullptr);
      worksheet_write_string(sheet, 9, 0, "Итого", nullptr);
      worksheet_set_column(sheet, 0, 0, 30, nullptr);
      worksheet_print_area(sheet, 0, 0, 9, 3);
      lxw_row_t breaks[] = {8, 0};
      worksheet_set_h_pagebreaks(sheet, breaks);
      if (more) more(book, sheet);
    }));
    return path;
  }

  testsupport::TempDir dir;
};

TEST_F(SheetRows, TextsOfSharedInlineNumberAndMergedCells) {
  const QString path = form();
  xlsx::Workbook book(path);
  xlsx::Sheet& sheet = book.ActiveSheet();
  EXPECT_EQ(sheet.Name(), QStringLiteral("Форма"));
  EXPECT_EQ(sheet.Text(1, 1), QStringLiteral("Заголовок $TITLE"));
  EXPECT_EQ(sheet.Text(2, 1), QString()) << "inside the merged title";
  EXPECT_EQ(sheet.Text(1, 2), QString());
  EXPECT_EQ(sheet.Text(9, 3), QStringLiteral("12.5"));
  EXPECT_EQ(sheet.Text(50, 50), QString());
  sheet.SetText(4, 2, QStringLiteral("своё"));
  EXPECT_EQ(sheet.Text(4, 2), QStringLiteral("своё"));
  sheet.ClearValue(4, 1);
  EXPECT_EQ(sheet.Text(4, 1), QString());
}

TEST_F(SheetRows, InsertDeleteCopyAndPasteMoveCellsHeightsMergesAndThePrintArea) {
  const QString path = form();
  const ZipPackage before(path);
  QGuiApplication::clipboard()->setText(QStringLiteral("буфер пользователя"));
  {
    xlsx::Workbook book(path);
    xlsx::Sheet& sheet = book.ActiveSheet();
    sheet.InsertRow(5);  // below the line row, at the merged block
    EXPECT_EQ(sheet.RowHeight(5), 21.0) << "the new row takes the height of the row above";
    EXPECT_EQ(sheet.Text(5, 1), QString());
    EXPECT_EQ(sheet.Text(6, 1), QStringLiteral("Блок"));
    sheet.InsertRow(7);  // inside the block, which grows: A6:B9
    EXPECT_EQ(sheet.Text(11, 3), QStringLiteral("12.5"));
    sheet.DeleteRow(2);  // the title shrinks to A1:D1
    EXPECT_EQ(sheet.Text(10, 3), QStringLiteral("12.5"));
    EXPECT_EQ(sheet.Text(3, 1), QStringLiteral("$LINE"));
    sheet.CopyRows(3, 3);
    EXPECT_TRUE(sheet.PasteRows(4));
    EXPECT_EQ(sheet.Text(4, 1), QStringLiteral("$LINE"));
    EXPECT_EQ(sheet.RowHeight(4), 21.0);
    sheet.CopyRows(5, 8);  // the block A5:B8 with its merge
    EXPECT_TRUE(sheet.PasteRows(13));
    sheet.InsertRow(20);
    sheet.DeleteRow(20);
    book.Save();
  }
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("буфер пользователя"));

  const QJsonObject read = xlsx_test::ReadWithOpenpyxl(path);
  ASSERT_FALSE(read.isEmpty());
  EXPECT_EQ(read[QStringLiteral("active")].toInt(), 1);
  const QJsonObject s = read[QStringLiteral("sheets")].toArray().at(1).toObject();
  const QJsonObject cells = s[QStringLiteral("cells")].toObject();
  EXPECT_EQ(cells[QStringLiteral("A1")].toString(), QStringLiteral("Заголовок $TITLE"));
  EXPECT_EQ(cells[QStringLiteral("A3")].toString(), QStringLiteral("$LINE"));
  EXPECT_EQ(cells[QStringLiteral("B4")].toString(), QStringLiteral("строка"));
  EXPECT_EQ(cells[QStringLiteral("A5")].toString(), QStringLiteral("Блок"));
  EXPECT_EQ(cells[QStringLiteral("A13")].toString(), QStringLiteral("Блок"));
  EXPECT_EQ(cells[QStringLiteral("C10")].toDouble(), 12.5);
  EXPECT_EQ(cells[QStringLiteral("A11")].toString(), QStringLiteral("Итого"));
  EXPECT_FALSE(cells.contains(QStringLiteral("A2")));
  EXPECT_EQ(mergedOf(s), (QStringList{QStringLiteral("A13:B16"), QStringLiteral("A1:D1"), QStringLiteral("A5:B8")}));
  const QJsonObject rows = s[QStringLiteral("rows")].toObject();
  for (const char* r : {"3", "4"}) EXPECT_EQ(rows[QLatin1String(r)].toObject()[QStringLiteral("height")].toDouble(), 21.0) << r;
  EXPECT_EQ(s[QStringLiteral("print_area")].toString(), QStringLiteral("$A$1:$D$11"));
  EXPECT_NEAR(s[QStringLiteral("width_A")].toDouble(), 30.71, 0.01);

  // Fonts and borders stay with their cells; the untouched parts are the template's.
  const ZipPackage after(path);
  for (const QString& name : before.PartNames()) {
    if (name == u"xl/worksheets/sheet2.xml" || name == u"xl/workbook.xml") continue;
    EXPECT_EQ(after.ReadPart(name), before.ReadPart(name)) << name.toStdString();
  }
  const QByteArray sheetXml = after.ReadPart(QStringLiteral("xl/worksheets/sheet2.xml"));
  // The break below row 8 follows it: two rows in above it, one out.
  EXPECT_TRUE(sheetXml.contains("<brk id=\"9\"")) << sheetXml.mid(sheetXml.indexOf("<rowBreaks"), 120).constData();
  // The stated extent follows the moved rows and reaches the last pasted cell (A13).
  EXPECT_TRUE(sheetXml.contains("<dimension ref=\"A1:D13\"/>")) << sheetXml.left(300).constData();

  // Moved rows alone: two in, the first out; saved twice, the second time from where the first
  // left it.
  const QString again = form();
  {
    xlsx::Workbook book(again);
    xlsx::Sheet& sheet = book.ActiveSheet();
    sheet.InsertRow(5);
    sheet.InsertRow(5);
    sheet.DeleteRow(1);
    book.Save();
    EXPECT_TRUE(ZipPackage(again).ReadPart(QStringLiteral("xl/worksheets/sheet2.xml")).contains("<dimension ref=\"A1:D11\"/>"));
    sheet.DeleteRow(3);
    book.Save();
  }
  EXPECT_TRUE(ZipPackage(again).ReadPart(QStringLiteral("xl/worksheets/sheet2.xml")).contains("<dimension ref=\"A1:D10\"/>"));
}

TEST_F(SheetRows, WhatRowsCannotCarryRefusesTheRowOperations) {
  struct Case {
    const char* what;
    std::function<void(lxw_workbook*, lxw_worksheet*)> add;
  };
  const Case cases[] = {
      {"formula", [](lxw_workbook*, lxw_worksheet* s) { worksheet_write_formula(s, 11, 2, "=C9*2", nullptr); }},
      {"conditional format",
       [](lxw_workbook* b, lxw_worksheet* s) {
         lxw_conditional_format rule = {};
         rule.type = LXW_CONDITIONAL_TYPE_CELL;
         rule.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
         rule.value = 5;
         rule.format = workbook_add_format(b);
         worksheet_conditional_format_cell(s, 8, 2, &rule);
       }},
  };
  for (const Case& c : cases) {
    const QString path = form(c.add);
    const QByteArray bytes = readAll(path);
    {
      xlsx::Workbook book(path);
      xlsx::Sheet& sheet = book.ActiveSheet();
      EXPECT_THROW(sheet.InsertRow(3), xlsx::SheetError) << c.what;
      EXPECT_THROW(sheet.DeleteRow(3), xlsx::SheetError) << c.what;
      EXPECT_EQ(sheet.Text(4, 1), QStringLiteral("$LINE")) << c.what;
    }
    EXPECT_EQ(readAll(path), bytes) << c.what;
  }
}

// A sheet of megabytes is read a slice of rows at a time: every row, a formula and a rich
// text among them, reads and is written back as it was.
TEST_F(SheetRows, ALargeSheetReadsAndWritesEveryRow) {
  constexpr int kRows = 40'000;
  const QString path = dir.file(QStringLiteral("large.xlsx"));
  ASSERT_TRUE(xlsx_test::WriteWorkbook(path, [&](lxw_workbook* book) {
    lxw_worksheet* sheet = xlsx_test::AddSheet(book, QStringLiteral("Данные"));
    lxw_format* border = workbook_add_format(book);
    format_set_border(border, LXW_BORDER_THIN);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (int r = 0; r < kRows; ++r) {
      xlsx_test::WriteText(sheet, r + 1, 1, QStringLiteral("строка <%1> & \"%1\"").arg(r + 1));
      worksheet_write_number(sheet, lxw_row_t(r), 1, r + 1, nullptr);
      worksheet_write_blank(sheet, lxw_row_t(r), 2, border);
    }
    worksheet_write_formula(sheet, kRows / 2, 4, "=B1*2", nullptr);
    lxw_rich_string_tuple first = {bold, const_cast<char*>("жирный ")};
    lxw_rich_string_tuple second = {nullptr, const_cast<char*>("простой")};
    lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
    worksheet_write_rich_string(sheet, kRows / 2 + 1, 4, runs, nullptr);
  }));
  {
    xlsx::Workbook book(path);
    xlsx::Sheet& sheet = book.ActiveSheet();
    EXPECT_EQ(sheet.LastUsedCell(), (xlsx::CellRef{kRows, 5}));
    for (int r : {1, 2, 9'999, 10'000, 10'001, 20'001, kRows})
      EXPECT_EQ(sheet.Text(r, 1), QStringLiteral("строка <%1> & \"%1\"").arg(r)) << r;
    EXPECT_EQ(sheet.Text(kRows, 2), QString::number(kRows));
    EXPECT_EQ(sheet.Text(kRows / 2 + 2, 5), QStringLiteral("жирный простой"));
    sheet.SetText(kRows - 1, 2, QStringLiteral("  своё  "));
    book.Save();
  }
  const QJsonObject read = xlsx_test::ReadWithOpenpyxl(path);
  ASSERT_FALSE(read.isEmpty());
  const QJsonObject s = read[QStringLiteral("sheets")].toArray().at(0).toObject();
  EXPECT_EQ(s[QStringLiteral("max_row")].toInt(), kRows);
  const QJsonObject cells = s[QStringLiteral("cells")].toObject();
  EXPECT_EQ(cells.size(), 2 * kRows + 2);
  EXPECT_EQ(cells[QStringLiteral("A12345")].toString(), QStringLiteral("строка <12345> & \"12345\""));
  EXPECT_EQ(cells[QStringLiteral("B12345")].toInt(), 12345);
  EXPECT_EQ(cells[QStringLiteral("B39999")].toString(), QStringLiteral("  своё  "));
  EXPECT_EQ(cells[QStringLiteral("E20001")].toString(), QStringLiteral("=B1*2"));
  EXPECT_EQ(cells[QStringLiteral("E20002")].toString(), QStringLiteral("жирный простой"));
}

}  // namespace
