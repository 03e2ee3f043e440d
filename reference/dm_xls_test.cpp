// The spreadsheet module over workbooks written by libxlsxwriter: the working folder and its
// numbered copies, the placeholder search and its block, and the module's lifecycle.
#include "reference/dm_xls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include "common/sheet_editor_test_helpers.h"
#include "core/report_modules.h"
#include "reference/dm_exp_xls.h"
#include "reference/reference_windows.h"
#include "reference/ui/form_progress.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString workFolder() { return TempSubFolder(QStringLiteral("ORVANETEMP")); }

void touch(const QString& path, const QByteArray& bytes = "x") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class DmXlsModule : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(workFolder()).removeRecursively();
    QDir().mkpath(workFolder());
  }
  // Placeholders in a 4 by 4 block at B2, one just below it and one just right of it, one
  // twice in a cell and one in small letters.
  QString book() const {
    const QString path = dir.file(QStringLiteral("Form.xlsx"));
    EXPECT_TRUE(xlsx_test::WriteWorkbook(path, [](lxw_workbook* b) {
      lxw_worksheet* s = xlsx_test::AddSheet(b, QStringLiteral("Лист1"));
      xlsx_test::WriteText(s, 2, 2, QStringLiteral("$A"));
      xlsx_test::WriteText(s, 5, 2, QStringLiteral("  $a и $A  "));
      xlsx_test::WriteText(s, 3, 5, QStringLiteral("Сумма: $A, ещё $A"));
      xlsx_test::WriteText(s, 6, 2, QStringLiteral("$A под блоком"));
      xlsx_test::WriteText(s, 2, 6, QStringLiteral("$A правее блока"));
      xlsx_test::WriteText(s, 4, 3, QStringLiteral("$name"));
    }));
    return path;
  }
  testsupport::TempDir dir;
};

TEST_F(DmXlsModule, UniqueTempNameTakesTheFirstFreeNumberInTheWorkingFolder) {
  touch(workFolder() + QStringLiteral("RepAccBO0.xlsx"));
  touch(workFolder() + QStringLiteral("RepAccBO1.xlsx"));
  EXPECT_EQ(UniqueTempName(dir.file(QStringLiteral("RepAccBO.xlsx"))), workFolder() + QStringLiteral("RepAccBO2.xlsx"));
  EXPECT_EQ(UniqueTempName(QStringLiteral("/elsewhere/PP.xlsx")), workFolder() + QStringLiteral("PP0.xlsx"));
  EXPECT_TRUE(workFolder().endsWith(QStringLiteral("/ORVANETEMP/")));
}

TEST_F(DmXlsModule, DeleteOldCopiesKeepsWhatTheSpreadsheetProgramHoldsOpen) {
  for (const char* name : {"PP0.xlsx", "PP1.xlsx", "RepAccBO.xlsx", "note.txt", "PP.xls", ".~lock.PP1.xlsx#"})
    touch(workFolder() + QLatin1String(name));
  DeleteOldCopies();
  QStringList left = QDir(workFolder()).entryList(QDir::Files | QDir::Hidden);
  left.sort();
  EXPECT_EQ(left, (QStringList{QStringLiteral(".~lock.PP1.xlsx#"), QStringLiteral("PP.xls"), QStringLiteral("PP1.xlsx"),
                               QStringLiteral("note.txt")}));
}

TEST_F(DmXlsModule, OpenExcelCopyOfAMissingFileGivesNothing) {
  QString copy = QStringLiteral("unchanged");
  EXPECT_EQ(OpenExcelCopy(dir.file(QStringLiteral("none.xlsx")), copy), nullptr);
  EXPECT_EQ(copy, QStringLiteral("unchanged"));
  EXPECT_TRUE(QDir(workFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

  TDmXls module;
  EXPECT_FALSE(module.OpenWorkbook(dir.file(QStringLiteral("none.xlsx"))));
  EXPECT_EQ(module.Excel, nullptr);
}

TEST_F(DmXlsModule, WhatIsNoWorkbookRaises) {
  dir.write(QStringLiteral("text.xlsx"), "просто текст");
  QString copy;
  EXPECT_THROW(OpenExcelCopy(dir.file(QStringLiteral("text.xlsx")), copy), PackageError);
}

TEST_F(DmXlsModule, ReplaceTextScansItsBlockColumnByColumn) {
  QString copy;
  std::unique_ptr<TDmXls> module = OpenExcelCopy(book(), copy);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(copy, workFolder() + QStringLiteral("Form0.xlsx"));
  xlsx::Sheet& sheet = module->Excel->ActiveSheet();

  // First only: the first cell of the first column, B2; nothing else changes.
  EXPECT_TRUE(module->ReplaceText(2, 3, 2, 3, QStringLiteral("$A"), QStringLiteral("1"), true));
  EXPECT_EQ(sheet.Text(2, 2), QStringLiteral("1"));
  EXPECT_EQ(sheet.Text(5, 2), QStringLiteral("  $a и $A  "));
  EXPECT_EQ(sheet.Text(3, 5), QStringLiteral("Сумма: $A, ещё $A"));

  // The whole block: both occurrences in E3, the small-letter one counts and keeps its text;
  // the cells below and right of the block stay.
  EXPECT_TRUE(module->ReplaceText(2, 3, 2, 3, QStringLiteral("$A"), QStringLiteral("2"), false));
  EXPECT_EQ(sheet.Text(5, 2), QStringLiteral("  $a и 2  "));
  EXPECT_EQ(sheet.Text(3, 5), QStringLiteral("Сумма: 2, ещё 2"));
  EXPECT_EQ(sheet.Text(6, 2), QStringLiteral("$A под блоком"));
  EXPECT_EQ(sheet.Text(2, 6), QStringLiteral("$A правее блока"));
  EXPECT_TRUE(module->ReplaceText(2, 3, 2, 3, QStringLiteral("$NAME"), QStringLiteral("x"), true))
      << "found in another case";
  EXPECT_EQ(sheet.Text(4, 3), QStringLiteral("$name"));
  EXPECT_FALSE(module->ReplaceText(2, 3, 2, 3, QStringLiteral("$NONE"), QStringLiteral("x"), true));

  EXPECT_TRUE(module->SetRange(QStringLiteral("B2"), QString()));
  EXPECT_EQ(sheet.Text(2, 2), QString());
  EXPECT_FALSE(module->SetRange(QStringLiteral("нет"), QString()));
  EXPECT_TRUE(module->SetRowHeight(3, 18.1));
  module->SaveWorkbook();
  const QJsonObject read = xlsx_test::ReadWithOpenpyxl(copy);
  const QJsonObject cells = read[QStringLiteral("sheets")].toArray().at(0).toObject()[QStringLiteral("cells")].toObject();
  EXPECT_EQ(cells[QStringLiteral("E3")].toString(), QStringLiteral("Сумма: 2, ещё 2"));
  EXPECT_FALSE(cells.contains(QStringLiteral("B2")));
}

TEST_F(DmXlsModule, ClosedAndQuitTheModuleHasNothingLeftToDo) {
  QString copy;
  std::unique_ptr<TDmXls> module = OpenExcelCopy(book(), copy);
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->CloseWorkbook());
  EXPECT_FALSE(module->CloseWorkbook());
  EXPECT_THROW(module->SaveWorkbook(), xlsx::SheetError);
  EXPECT_FALSE(module->SetRowHeight(1, 5)) << "a closed workbook is told by the result";
  EXPECT_TRUE(module->QuitExcel());
  EXPECT_EQ(module->Excel, nullptr);
  EXPECT_FALSE(module->QuitExcel());
  module.reset();
  QFile f(copy);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().isEmpty()) << "the copy stays as it was";
}

}  // namespace

namespace {

TEST(ReportModules, TheStartUpMakesTheSpreadsheetModulesAndTheProgressWindow) {
  testsupport::EnsureApplication();
  RegisterReferenceWindows();
  std::vector<ReportModule> made = MakeReportModules();
  QStringList names;
  for (const ReportModule& m : made) names << m.name;
  EXPECT_EQ(names, (QStringList{QStringLiteral("DmXls"), QStringLiteral("DmExpXls"), QStringLiteral("FormProgress")}));
  EXPECT_FALSE(DmXls.isNull());
  EXPECT_EQ(DmXls->Excel, nullptr) << "it never opens a workbook";
  EXPECT_FALSE(FormProgress.isNull());
  while (!made.empty()) made.pop_back();
  EXPECT_TRUE(DmXls.isNull());
  EXPECT_TRUE(DmExpXls.isNull());
  EXPECT_TRUE(FormProgress.isNull());
}

}  // namespace
