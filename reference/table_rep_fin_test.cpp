// "Отчет о фин. и остатках (таблица)" over the demo financing of two organisations: the filter
// file made on first use, filter lines read and written, a hostile filter file, the column sets
// in the columns file, the actions' enabling and the default filter.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/table_rep_fin.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

class TableRepFinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path() + u'/');
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    tdb.database().close();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    grids = std::make_unique<TDMMnuGrdEh>();
  }
  void TearDown() override {
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  // The window as the statement driver hands it over: parameters set, query open, shown.
  TFormPtr<TFormTableRepFin> Shown(int organization = 1001) {
    auto w = CreateForm<TFormTableRepFin>();
    data::Query& q = w->ibqRepFin;
    for (const char* p : {"CHAPTER", "SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM", "SUBPROGRAM", "ARTICLE",
                          "SUBARTICLE", "ITEM", "MODE"})
      q.ParamByName(QLatin1String(p)).SetAsInteger(-1);
    q.ParamByName("SetID").SetAsInteger(2);
    q.ParamByName("FinID").SetAsInteger(90100);
    q.ParamByName("ORGANIZATION").SetAsInteger(organization);
    q.ParamByName("EDATE").SetValue(QDate(2024, 12, 31));
    q.ParamByName("OwnerId").SetAsInteger(190000001);
    q.Open();
    w->show();
    w->UpdateActions();
    return w;
  }
  TColumnEh* Column(TFormTableRepFin& w, const char* name) { return TDMMnuGrdEh::FindColumn(w.dbgMain, QLatin1String(name)); }
  QByteArray FileBytes(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
};

TEST_F(TableRepFinTest, TheFirstRunWritesTheDefaultFilterAndShowsParagraphTotals) {
  auto w = Shown();
  EXPECT_EQ(w->windowTitle(), "Отчет о фин. и остатках (таблица)");
  const QString own = w->OwnFilterFile();
  EXPECT_EQ(own, dir.path() + QStringLiteral("/FormTableRepFin.flt"));
  EXPECT_EQ(FileBytes(own), QByteArray("PARAGRAPH=<>null\r\nPROGRAM==null\r\n"));
  ASSERT_TRUE(Column(*w, "PARAGRAPH") && Column(*w, "PROGRAM"));
  EXPECT_EQ(Column(*w, "PROGRAM")->STFilter.ExpressionStr, "=null");
  EXPECT_EQ(Column(*w, "PARAGRAPH")->STFilter.ExpressionStr, "<>null");
  data::Query& q = w->ibqRepFin;
  ASSERT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), 1) << "the paragraph's total of the organisation";
  for (q.First(); !q.Eof(); q.Next()) {
    EXPECT_FALSE(q.FieldByName("PARAGRAPH").IsNull());
    EXPECT_TRUE(q.FieldByName("PROGRAM").IsNull());
    EXPECT_EQ(q.FieldByName("ALLYEAR").AsString(), "2000");
    EXPECT_EQ(q.FieldByName("TotalAll").AsString(), "365") << "cash expense less restored plus corrected";
  }
  EXPECT_EQ(q.ParamByName("ORGANIZATION").Value.toInt(), 1001) << "the parameters survive the filter";
  EXPECT_TRUE(w->acExportExcel->isEnabled());
  w->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/table_rep_fin.png"));

  // Lines of a chosen file: "= =" reads as "==", a field that is no column changes nothing.
  const QString chosen = dir.file(QStringLiteral("mine.flt"));
  QFile f(chosen);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ARTICLE= =5\nNOSUCHFIELD=1\n");
  f.close();
  w->LoadFilterFromFile(chosen);
  EXPECT_EQ(Column(*w, "ARTICLE")->STFilter.ExpressionStr, "=5");
  EXPECT_EQ(Column(*w, "PARAGRAPH")->STFilter.ExpressionStr, "<>null");

  // "Снять фильтр" shows every row; saving then writes an empty file.
  w->acClearFilter->trigger();
  EXPECT_GT(q.RecordCount(), 3);
  w->SaveFilterToFile(chosen);
  EXPECT_EQ(FileBytes(chosen), QByteArray());

  // Closing keeps the filter in the window's own file.
  Column(*w, "ITEM")->STFilter.ExpressionStr = "=3";
  w->close();
  EXPECT_EQ(FileBytes(own), QByteArray("ITEM==3\r\n"));
}

TEST_F(TableRepFinTest, AHostileFilterFileIsOnlyEverAValue) {
  QFile f(dir.file(QStringLiteral("FormTableRepFin.flt")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ORGNAME=x'; drop table RP_FINLINE; --\r\nCHPNAME=~o'neil\r\n");
  f.close();
  testsupport::MessageBoxAnswerer boxes;
  auto w = Shown();
  EXPECT_EQ(Column(*w, "ORGNAME")->STFilter.ExpressionStr, "x'; drop table RP_FINLINE; --");
  w->acFilter->trigger();
  EXPECT_TRUE(!w->ibqRepFin.Active() || w->ibqRepFin.IsEmpty());
  w->close();
  db::Database& d = tdb.database();
  d.open();
  EXPECT_EQ(dmtest::Count(d, "SELECT COUNT(*) FROM RP_FINLINE"), 3) << "the table is there, unchanged";
}

TEST_F(TableRepFinTest, ColumnSetsRewriteTheColumnsSection) {
  auto w = Shown();
  Column(*w, "ARTICLE")->STFilter.ExpressionStr = "=1";
  w->miAllFields->trigger();
  const IniFile ini(ColumnsIniPath);
  const QStringList all = ini.ReadSectionValues("FormTableRepFin_dbgMain");
  ASSERT_EQ(all.size(), 50);
  EXPECT_EQ(all.first(), "FINID=55, 'ФО', '',,R,0,V,");
  EXPECT_EQ(all.last(), "TotalAll=74, 'Касс. расх. за год', ',0.00',,R,17,V,");
  ASSERT_TRUE(Column(*w, "ARTICLE"));
  EXPECT_EQ(Column(*w, "ARTICLE")->STFilter.ExpressionStr, "=1") << "\"Все поля\" keeps the filters";
  EXPECT_TRUE(Column(*w, "ARTICLE")->Visible());

  w->miDefault->trigger();
  const QStringList defaults = IniFile(ColumnsIniPath).ReadSectionValues("FormTableRepFin_dbgMain");
  ASSERT_EQ(defaults.size(), 50);
  EXPECT_EQ(defaults.last(), "TotalAll=64, 'Касс. расх. за год', ',0.00',,R,7,V,");
  for (const auto& c : w->dbgMain->Columns) {
    if (c->FieldName() != "PARAGRAPH" && c->FieldName() != "PROGRAM") {
      EXPECT_TRUE(c->STFilter.ExpressionStr.isEmpty()) << c->FieldName().toStdString();
    }
  }
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, "ALLYEARR")) << "hidden in every set";

  // "Фильтр по умолчанию" writes the default file again.
  w->SaveFilterToFile(w->OwnFilterFile());
  QFile::remove(w->OwnFilterFile());
  w->SaveFilterToFile(w->OwnFilterFile());
  Column(*w, "FINID")->STFilter.ExpressionStr = "=1";
  w->SaveFilter();
  w->miDefaultFilter->trigger();
  EXPECT_EQ(FileBytes(w->OwnFilterFile()), QByteArray("PARAGRAPH=<>null\r\nPROGRAM==null\r\n"));
  EXPECT_TRUE(Column(*w, "FINID")->STFilter.ExpressionStr.isEmpty());
  w->close();
}

TEST_F(TableRepFinTest, AnEmptyQueryKeepsOnlyTheFilterActions) {
  auto w = Shown(4242);
  EXPECT_TRUE(w->ibqRepFin.IsEmpty());
  EXPECT_FALSE(w->acExportExcel->isEnabled());
  EXPECT_FALSE(w->acExportWord->isEnabled());
  for (QAction* a : {w->acFilter, w->acLoadFilter, w->acSaveFilter, w->acClearFilter}) EXPECT_TRUE(a->isEnabled());
  // A filter file that cannot be read says so.
  testsupport::FileDialogAnswerer files;
  testsupport::MessageBoxAnswerer boxes(mb::IDCANCEL);
  files.choose(dir.path());
  w->acLoadFilter->trigger();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked().first().text.startsWith("Ошибка загрузки фильтра: \r\n"));
  w->close();
}

}  // namespace
