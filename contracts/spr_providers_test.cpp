// The contracts module's pick dialog over the payment purpose codes ("statpurp") of the demo
// database: closing by a double click, the font track bar, the row OK leaves, the column key,
// the colours of the module's lists and the title sort.
#include <gtest/gtest.h>

#include <QFile>
#include <QTableView>
#include <QTest>

#include "common/program_folder.h"
#include "contracts/dm_contracts_add_info.h"
#include "contracts/spr_providers.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

class SprProvidersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    module = std::make_unique<TDMContractsAddInfo>(*dm);
    grids = std::make_unique<TDMMnuGrdEh>();
    module->ItemStatPurp->Open();
  }
  void TearDown() override {
    grids.reset();
    module.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  // The dialog as the payment register window opens it for the purpose codes.
  TFormPtr<TfrmContractsAddInfo_Spr_Providers> OverStatPurp() {
    auto w = CreateForm<TfrmContractsAddInfo_Spr_Providers>();
    w->ApplyFontOnShow = false;
    w->GridSettingsKey = QStringLiteral("_statpurp_");
    w->Grd->Columns.Clear();
    w->SetDataSource(&module->DStatpurp);
    w->show();
    return w;
  }
  void DoubleClick(TfrmContractsAddInfo_Spr_Providers& w) {
    QTest::mouseDClick(w.Grd->view()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  }
  data::MemTable& StatPurp() { return module->MtStatPurp; }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  data::MemTable providers;  // outlives the module, whose item may hold it
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMContractsAddInfo> module;
  std::unique_ptr<TDMMnuGrdEh> grids;
};

TEST_F(SprProvidersTest, ADoubleClickOnAnEmptyListCancelsAndOnARowChoosesIt) {
  StatPurp().SetFilter("[KODKNP] = 'нет такого'");
  StatPurp().SetFiltered(true);
  auto empty = OverStatPurp();
  EXPECT_EQ(empty->windowTitle(), "Поиск поставщика");
  DoubleClick(*empty);
  EXPECT_FALSE(empty->isVisible());
  EXPECT_EQ(empty->result(), QDialog::Rejected);

  StatPurp().SetFiltered(false);
  ASSERT_GE(StatPurp().RecordCount(), 2);
  auto rows = OverStatPurp();
  DoubleClick(*rows);
  EXPECT_EQ(rows->result(), QDialog::Accepted);
}

TEST_F(SprProvidersTest, OkLeavesTheListOnTheChosenRow) {
  auto w = OverStatPurp();
  EXPECT_EQ(w->BtnOk->text(), "Ок");
  EXPECT_TRUE(w->PanelMemo->isHidden());
  StatPurp().Last();
  const QString chosen = StatPurp().FieldByName("KODKNP").AsString();
  w->DBMemo->SetDataSource(&module->DStatpurp);
  w->DBMemo->SetDataField("FNAIMKNP");
  EXPECT_EQ(w->DBMemo->toPlainText(), StatPurp().FieldByName("FNAIMKNP").AsString());
  EXPECT_TRUE(w->DBMemo->isReadOnly());
  w->BtnOk->click();
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(StatPurp().FieldByName("KODKNP").AsString(), chosen);
}

TEST_F(SprProvidersTest, TheTrackBarGivesThreeSizes) {
  auto w = OverStatPurp();
  const int sizes[] = {8, 8, 9, 9, 11, 11};
  for (int position = 0; position <= 5; ++position) {
    SCOPED_TRACE(position);
    EXPECT_EQ(TfrmContractsAddInfo_Spr_Providers::FontSizeOfPosition(position), sizes[position]);
  }
  w->TrBar->setValue(3);
  EXPECT_EQ(w->Grd->font().pointSize(), 9);
  EXPECT_EQ(w->BtnOk->font().pointSize(), 9);
  w->BtnCancel->click();
  auto again = OverStatPurp();
  EXPECT_EQ(again->TrBar->value(), 3) << "kept with the placement";
}

TEST_F(SprProvidersTest, TheColumnsAreKeptUnderTheWindowsNameAndTheCallersKey) {
  QFile columns(ColumnsIniPath);
  ASSERT_TRUE(columns.open(QIODevice::WriteOnly));
  columns.close();
  auto w = OverStatPurp();
  w->BtnCancel->click();
  EXPECT_TRUE(IniFile(ColumnsIniPath).SectionExists("frmContractsAddInfo_Spr_Providers_statpurp__Grd"));
}

TEST_F(SprProvidersTest, TheModulesListsShowTheirSortAndTheCheckedProvidersInBlue) {
  // A provider list of the module's own with the checked column.
  providers.AddFieldDef("NAME", data::FieldType::String, 40);
  providers.AddFieldDef("ISCHECKOSTREL", data::FieldType::String, 6);
  providers.CreateTable();
  providers.Open();
  for (const char* row : {"б:  Да ", "А:Нет", "в:Да"}) {
    const QStringList parts = QString::fromUtf8(row).split(':');
    providers.Append();
    providers.FieldByName("NAME").SetAsString(parts[0]);
    providers.FieldByName("ISCHECKOSTREL").SetAsString(parts[1]);
    providers.Post();
  }
  TSIBSQLItem* item = module->IBList.Items.Add();
  item->Name = item->DisplayName = "Spr_Providers";
  item->SetMemTable(&providers);
  module->DSpr_Providers.SetDataSet(&providers);
  auto w = CreateForm<TfrmContractsAddInfo_Spr_Providers>();
  w->show();
  ASSERT_EQ(w->DataSet(), &providers) << "the module's provider directory by default";
  TColumnEh* name = TDMMnuGrdEh::FindColumn(w->Grd, "NAME");
  ASSERT_TRUE(name);

  module->SortGridByColumn(w->Grd, name);
  EXPECT_EQ(name->Title.SortMarker, smUpEh);
  providers.First();
  EXPECT_EQ(providers.FieldByName("NAME").AsString(), "А") << "ascending, letter case not counting";
  module->SortGridByColumn(w->Grd, name);
  EXPECT_EQ(name->Title.SortMarker, smDownEh);
  providers.First();
  EXPECT_EQ(providers.FieldByName("NAME").AsString(), "в");

  TColCellParamsEh checked, unchecked;
  checked.Row = 1;    // "б", "  Да "
  unchecked.Row = 2;  // "А"
  name->OnGetCellParams(*name, false, checked);
  name->OnGetCellParams(*name, false, unchecked);
  EXPECT_EQ(checked.Foreground, QColor(Qt::blue));
  EXPECT_EQ(unchecked.Foreground, QColor(Qt::black));
  EXPECT_TRUE(checked.Background.isValid()) << "the sorted column";
  TColumnEh* flag = TDMMnuGrdEh::FindColumn(w->Grd, "ISCHECKOSTREL");
  TColCellParamsEh other;
  other.Row = 1;
  flag->OnGetCellParams(*flag, false, other);
  EXPECT_FALSE(other.Background.isValid());

  // Another list is drawn as it is, and its titles do not sort it.
  data::MemTable plain;
  plain.AddFieldDef("ISCHECKOSTREL", data::FieldType::String, 6);
  plain.CreateTable();
  plain.Open();
  plain.Append();
  plain.FieldByName("ISCHECKOSTREL").SetAsString("Да");
  plain.Post();
  data::DataSource plainSource(&plain);
  w->SetDataSource(&plainSource);
  TColCellParamsEh drawn;
  drawn.Row = 0;
  flag->OnGetCellParams(*flag, false, drawn);
  EXPECT_FALSE(drawn.Foreground.isValid());
  w->BtnCancel->click();
  w->SetDataSource(nullptr);
}

}  // namespace
