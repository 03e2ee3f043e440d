// "Поиск поставщика" over the demo beneficiaries: the filter it leaves on the shared list,
// where it stands for a document, what OK writes, and how accounts and bank codes show.
#include <gtest/gtest.h>

#include <memory>

#include "common/codec.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/ui/provider_find.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

const QString kProviders = QStringLiteral("([FB] = 'PR_B  ')");

class ProviderFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    // A provider whose bank code has eight characters and whose second account holds a blank.
    db::Database& d = tdb.database();
    dmtest::Exec(d, "INSERT INTO PROVIDERS (PROVIDERCODE, NAME, UNNCODE, STATE) VALUES (1901, 'ЧУП \"Короткий код\"', '190100001', 0)");
    dmtest::Exec(d, "INSERT INTO PROVIDERSACCOUNT (ID, PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, ACCOUNTSTATE) "
                    "VALUES (1901, 1901, '15300174', 'BY55AKBB30120000000000001901', 0)");
    dmtest::Exec(d, "INSERT INTO PROVIDERSACCOUNT (ID, PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, ACCOUNTSTATE) "
                    "VALUES (1902, 1901, '153001749', 'BY56 AKBB 3012', 0)");
    d.close();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    grids = std::make_unique<TDMMnuGrdEh>();
    // A document header with the provider's and the actual beneficiary's fields.
    for (const char* f : {"BANKCODEPROVIDER", "ACCOUNTPROVIDER", "UNPPROVIDER", "NAMEPROVIDER", "FBENEF_UNN"})
      header.AddFieldDef(QLatin1String(f), data::FieldType::String, 255);
    header.CreateTable();
    header.Open();
    header.Append();
    header.FieldByName("NAMEPROVIDER").SetAsString("Введено вручную");
    header.Post();
    header.AfterPost = [this](data::DataSet&) { ++posts; };
  }
  void TearDown() override {
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  // The dialog shown without a modal loop, as a caller sets it up.
  TFormPtr<TfrmProviderFind> Shown(const QString& filter, data::DataSet* dataSet = nullptr) {
    auto w = CreateForm<TfrmProviderFind>();
    w->BenefFilter = filter;
    w->DataSet = dataSet;
    w->BankCodeField = "BANKCODEPROVIDER";
    w->AccountField = "ACCOUNTPROVIDER";
    w->UnpField = "UNPPROVIDER";
    w->NameField = "NAMEPROVIDER";
    w->show();
    return w;
  }
  void SetHeader(const QString& bank, const QString& account) {
    header.Edit();
    header.FieldByName("BANKCODEPROVIDER").SetAsString(bank);
    header.FieldByName("ACCOUNTPROVIDER").SetAsString(account);
    header.Post();
    posts = 0;
  }
  data::MemTable& List() { return dm->MtVBenef; }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
  data::MemTable header;
  int posts = 0;
};

TEST_F(ProviderFindTest, TheSameFilterIsLeftAloneAndAnotherOneFiltersAgain) {
  auto first = Shown(kProviders);
  EXPECT_EQ(first->windowTitle(), "Поиск поставщика");
  EXPECT_EQ(first->dbgMain->DataSet(), &List());
  EXPECT_TRUE(List().Filtered());
  EXPECT_EQ(List().Filter(), kProviders) << "as it stands";
  const int providers = List().RecordCount();
  ASSERT_GE(providers, 3);
  first->btnCancel->click();
  EXPECT_TRUE(List().Filtered()) << "the filter stays on the list";
  List().SetRecNo(3);

  auto same = Shown(kProviders);
  EXPECT_EQ(List().RecNo(), 3) << "not filtered again";
  same->btnCancel->click();

  auto other = Shown("([FB] = 'RB_FB ')");
  EXPECT_EQ(List().Filter(), "([FB] = 'RB_FB ')");
  EXPECT_EQ(List().RecNo(), 1);
  EXPECT_NE(List().RecordCount(), providers);
  other->btnCancel->click();
}

TEST_F(ProviderFindTest, ADocumentStandsOnItsBanksFirstRowWhenItsAccountIsNotListed) {
  // The first provider row of the bank as the list holds it.
  dm->VBenefItem->Reopen();
  List().SetFilter(kProviders);
  List().SetFiltered(true);
  ASSERT_TRUE(List().Locate("BANKCODE", "153001749"));
  const QString firstAccount = List().FieldByName("ACCOUNT").AsString();
  List().Last();
  int bankRows = 0;
  for (List().First(); !List().Eof(); List().Next()) bankRows += List().FieldByName("BANKCODE").AsString() == "153001749";
  ASSERT_GE(bankRows, 2) << "the bank needs more than one row for the test to tell";
  List().Last();

  SetHeader("153001749", "BY00NOTLISTED");
  auto w = Shown(kProviders, &header);
  EXPECT_EQ(List().FieldByName("ACCOUNT").AsString(), firstAccount);
  w->btnCancel->click();

  SetHeader("153001749", "BY56 AKBB 3012");
  auto exact = Shown(kProviders, &header);
  EXPECT_EQ(List().FieldByName("UNN").AsString(), "190100001") << "bank code and account";
  exact->btnCancel->click();

  List().Last();
  const QString last = List().FieldByName("ACCOUNT").AsString();
  SetHeader("999999999", "BY48AKBB30120000000000000001");
  auto none = Shown(kProviders, &header);
  EXPECT_EQ(List().FieldByName("ACCOUNT").AsString(), last) << "an unknown bank moves nothing";
  none->btnCancel->click();
}

TEST_F(ProviderFindTest, OkWritesTheNamedFieldsOnlyPostsAndEditsAgain) {
  auto w = Shown(kProviders, &header);
  w->NameField.clear();
  w->UnpField = "FBENEF_UNN";
  ASSERT_TRUE(List().Locate("UNN", "190100001"));
  ASSERT_TRUE(List().Locate("UNN;BANKCODE", QVariantList{"190100001", "15300174"}));
  w->btnOK->click();
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(header.FieldByName("BANKCODEPROVIDER").AsString(), "15300174");
  EXPECT_EQ(header.FieldByName("ACCOUNTPROVIDER").AsString(), "BY55AKBB30120000000000001901");
  EXPECT_EQ(header.FieldByName("FBENEF_UNN").AsString(), "190100001");
  EXPECT_TRUE(header.FieldByName("UNPPROVIDER").IsNull());
  EXPECT_EQ(header.FieldByName("NAMEPROVIDER").AsString(), "Введено вручную") << "no name field: not written";
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(header.State(), data::DataSetState::Edit);
  header.Post();

  // An empty list: OK writes nothing and leaves the beneficiary entered.
  posts = 0;
  auto empty = Shown("([FB] = 'NONE__')", &header);
  empty->btnOK->click();
  EXPECT_EQ(empty->result(), QDialog::Accepted);
  EXPECT_EQ(header.FieldByName("BANKCODEPROVIDER").AsString(), "15300174");
  EXPECT_EQ(posts, 0);
  EXPECT_EQ(header.State(), data::DataSetState::Browse);

  // A caller that reads the row itself: OK only closes.
  auto reader = Shown(kProviders, &header);
  reader->WriteOnOk = false;
  List().Last();
  reader->btnOK->click();
  EXPECT_EQ(reader->result(), QDialog::Accepted);
  EXPECT_EQ(posts, 0);
}

TEST_F(ProviderFindTest, AccountsShowInFoursAndBankCodesInThreesWhileTheDialogIsShown) {
  auto w = Shown(kProviders);
  ASSERT_TRUE(List().Locate("ACCOUNT", "BY55AKBB30120000000000001901"));
  EXPECT_EQ(List().FieldByName("ACCOUNT").DisplayText(), "BY55 AKBB 3012 0000 0000 0000 1901");
  EXPECT_EQ(List().FieldByName("BANKCODE").DisplayText(), "153 001 74");
  ASSERT_TRUE(List().Locate("ACCOUNT", "BY56 AKBB 3012"));
  EXPECT_EQ(List().FieldByName("ACCOUNT").DisplayText(), "BY56 AKBB 3012") << "a value holding a blank, as stored";
  EXPECT_EQ(List().FieldByName("NAME").DisplayText(), "ЧУП \"Короткий код\"");
  w->btnCancel->click();
  EXPECT_EQ(List().FieldByName("BANKCODE").DisplayText(), "153001749") << "only while shown";
}

TEST_F(ProviderFindTest, RowsAreBlueOddRowsLighterAndTitlesSortDescendingFirst) {
  auto w = Shown(kProviders);
  TColumnEh* name = TDMMnuGrdEh::FindColumn(w->dbgMain, "NAME");
  ASSERT_TRUE(name);
  TColCellParamsEh odd, even;
  odd.Row = 0;
  even.Row = 1;
  name->OnGetCellParams(*name, false, odd);
  name->OnGetCellParams(*name, false, even);
  EXPECT_EQ(odd.Foreground, QColor(Qt::blue));
  EXPECT_EQ(odd.Background, TfrmProviderFind::RowBackground(1, w->dbgMain->palette().color(QPalette::Base)));
  EXPECT_FALSE(even.Background.isValid());
  EXPECT_EQ(TfrmProviderFind::RowBackground(1, Qt::white), QColor(0xF9, 0xF9, 0xF9));

  auto names = [&] {
    QStringList out;
    for (List().First(); !List().Eof(); List().Next()) out << List().FieldByName("NAME").AsString();
    return out;
  };
  w->SortByColumn(*name);
  QStringList got = names(), sorted = got;
  std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
  EXPECT_EQ(got, sorted) << "a new column sorts descending";
  EXPECT_EQ(name->Title.SortMarker, smUpEh);
  w->SortByColumn(*name);
  got = names();
  sorted = got;
  std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return AnsiCompareText(a, b) < 0; });
  EXPECT_EQ(got, sorted) << "then ascending, letter case not counting";
  EXPECT_EQ(name->Title.SortMarker, smDownEh);
  w->btnCancel->click();
}

TEST_F(ProviderFindTest, ExecuteWritesTheProvidersFieldsAndHidesNothing) {
  data::MemTable providers;
  for (const char* f : {"BankCodeProvider", "AccountProvider", "UnnProvider", "NAME"})
    providers.AddFieldDef(QLatin1String(f), data::FieldType::String, 100);
  providers.CreateTable();
  providers.Open();
  providers.Append();
  providers.Post();
  testsupport::ModalAnswerer modal;
  bool columnsShown = false;
  modal.then([&](QWidget* shown) {
    auto* w = qobject_cast<TfrmProviderFind*>(shown);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->BenefFilter, kProviders);
    EXPECT_EQ(w->Mode, 1);
    columnsShown = TDMMnuGrdEh::FindColumn(w->dbgMain, "ACCOUNT")->Visible();
    List().Locate("UNN", "190100001");
    w->btnOK->click();
  });
  EXPECT_TRUE(TfrmProviderFind::Execute(&providers, 1));
  EXPECT_TRUE(columnsShown);
  EXPECT_EQ(providers.FieldByName("UnnProvider").AsString(), "190100001");
  EXPECT_FALSE(providers.FieldByName("BankCodeProvider").IsNull());
  EXPECT_TRUE(providers.FieldByName("NAME").IsNull()) << "no name field is given";

  auto hidden = CreateForm<TfrmProviderFind>();
  hidden->KeepAccountColumns = false;
  hidden->show();
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(hidden->dbgMain, "ACCOUNT")->Visible());
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(hidden->dbgMain, "BANKCODE")->Visible());
  hidden->btnCancel->click();
}

}  // namespace
