// The organisations register over the demo's organisations: the owner's and budget's rows in
// chapter order, the current organisation's accounts and details, and the accounts grid's font
// reaching the details.
#include "reference/book_bo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/window_openers.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/reference_windows.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

class BookBOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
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
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    DMMnuGrdEh = &grids;
    AddOrganisations();
  }
  void TearDown() override {
    DMMnuGrdEh = nullptr;
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  // The register's own organisations: another of budget 1, one of budget 6 of the same owner, one
  // without a UNP and a closed one (state 2); accounts of the first: main, other, another kind.
  void AddOrganisations() {
    const char* const rows[] = {
        "INSERT INTO BO (ID, FINID, ORGANIZATION, NAME, UNN, BUDGET, TREASURYCODE, STATEDOCCODE, ADRESS, MANAGER, ACCOUNTANT) VALUES (7701, 90100, 7701, 'ГУО \"Средняя школа № 7\"', '190000001', 1, 1300, 0, 'г. Минск, ул. Школьная, 7', 'Иванова И.И.', 'Козлова К.К.')",
        "INSERT INTO BOCHAPTER (ID, BOID, CHAPTER, FREEZE) VALUES (7701, 7701, 11, 0)",
        "INSERT INTO BO (ID, FINID, ORGANIZATION, NAME, UNN, BUDGET, TREASURYCODE, STATEDOCCODE) VALUES (7702, 10101, 7702, 'Городское учреждение культуры', '190000001', 6, 1300, 1)",
        "INSERT INTO BOCHAPTER (ID, BOID, CHAPTER, FREEZE) VALUES (7702, 7702, 12, 0)",
        "INSERT INTO BO (ID, FINID, ORGANIZATION, NAME, UNN, BUDGET, TREASURYCODE, STATEDOCCODE, ADRESS) VALUES (7703, 90100, 7703, 'Учреждение без УНП', '', 1, 1300, 0, 'г. Минск')",
        "INSERT INTO BOCHAPTER (ID, BOID, CHAPTER, FREEZE) VALUES (7703, 7703, 9, 0)",
        "INSERT INTO BO (ID, FINID, ORGANIZATION, NAME, UNN, BUDGET, TREASURYCODE, STATEDOCCODE) VALUES (7704, 90100, 7704, 'Закрытое учреждение', '190000001', 1, 1300, 2)",
        "INSERT INTO BOCHAPTER (ID, BOID, CHAPTER, FREEZE) VALUES (7704, 7704, 13, 0)",
        "INSERT INTO BOACCOUNTS (ID, BOID, BANKCODEORG, ACCOUNTORG, CURRENCYCODE, ASSIGNMENT, KIND, STARTDATE) VALUES (7701, 7701, '153001749', 'BY11AKBB36020000000000007701', 933, 'Расходы', 0, '2020-01-01')",
        "INSERT INTO BOACCOUNTS (ID, BOID, BANKCODEORG, ACCOUNTORG, CURRENCYCODE, ASSIGNMENT, KIND, STARTDATE) VALUES (7702, 7701, '153001749', 'BY22AKBB36020000000000007702', 933, 'Основной счет', 1, '2020-01-01')",
        "INSERT INTO BOACCOUNTS (ID, BOID, BANKCODEORG, ACCOUNTORG, CURRENCYCODE, ASSIGNMENT, KIND, STARTDATE) VALUES (7703, 7701, '153001749', 'BY33AKBB36020000000000007703', 933, 'Депозитный', 2, '2020-01-01')",
    };
    for (const char* sql : rows) dmtest::Exec(dm->IBDB, QString::fromUtf8(sql));
  }
  TFormPtr<TfrmBookBO> Open() {
    auto w = CreateForm<TfrmBookBO>();
    w->resize(900, 560);
    w->show();
    QApplication::processEvents();
    return w;
  }
  static QStringList Column(data::DataSet& ds, const char* field) {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QLatin1String(field)).AsString().trimmed();
    return out;
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  TDMMnuGrdEh grids;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(BookBOTest, TheOwnersOrganisationsOfTheBudgetInChapterOrderWithTheirAccounts) {
  // An organisation of another owner is left out; one without a UNP is there for every owner.
  dmtest::Exec(dm->IBDB, QStringLiteral("insert into BO (ID, FINID, ORGANIZATION, NAME, UNN, BUDGET, STATEDOCCODE) values "
                                        "(7790, 90100, 7790, 'Чужое учреждение', '190000099', 1, 0)"));
  auto w = Open();
  for (const auto& b : boxes.asked()) ADD_FAILURE() << b.text.toStdString();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Реестр организаций"));
  EXPECT_EQ(w->minimumSize(), QSize(597, 442));
  EXPECT_EQ(Column(w->ibqBO, "ORGANIZATION"), (QStringList{"7703", "1001", "7701"})) << "chapters 9, 10, 11; budget 6 and state 2 out";
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("CHAPTER"))->Title.SortMarker, smDownEh);
  EXPECT_EQ(w->dbgMain->Columns[0]->FieldName(), QStringLiteral("BUDGET"));
  for (const char* hidden : {"ADRESS", "MANAGER", "ID", "STATEDOCCODE"})
    EXPECT_FALSE(w->ibqBO.FieldByName(QLatin1String(hidden)).Visible()) << hidden;

  ASSERT_TRUE(w->ibqBO.Locate(QStringLiteral("ORGANIZATION"), 7701));
  EXPECT_EQ(w->edAdress->text(), QStringLiteral("г. Минск, ул. Школьная, 7"));
  EXPECT_EQ(w->edManager->text(), QStringLiteral("Иванова И.И."));
  EXPECT_EQ(w->edAccountant->text(), QStringLiteral("Козлова К.К."));
  EXPECT_EQ(Column(w->ibqAccounts, "ID"), (QStringList{"7702", "7701"})) << "the main account first, kind 2 out";
  TColumnEh* kind = TDMMnuGrdEh::FindColumn(w->dbgAccounts, QStringLiteral("KIND"));
  ASSERT_TRUE(kind);
  EXPECT_TRUE(kind->Checkboxes);
  EXPECT_EQ(kind->TitleCaption(), QStringLiteral("Основной"));
  TColumnEh* account = TDMMnuGrdEh::FindColumn(w->dbgAccounts, QStringLiteral("ACCOUNTORG"));
  EXPECT_EQ(account->DisplayText(0), QStringLiteral("BY22 AKBB 3602 0000 0000 0000 7702"));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgAccounts, QStringLiteral("BANKCODEORG"))->DisplayText(0), QStringLiteral("153 001 749"));
  for (int row : {0, 1}) {
    TColCellParamsEh params;
    params.Row = row;
    account->OnGetCellParams(*account, false, params);
    EXPECT_EQ(params.Foreground == QColor(0, 128, 0), row == 0) << row;
  }
  ASSERT_TRUE(w->ibqBO.Locate(QStringLiteral("ORGANIZATION"), 7703));
  EXPECT_TRUE(w->edManager->text().isEmpty());
  EXPECT_TRUE(w->ibqAccounts.IsEmpty());
  w->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference-windows")) + QStringLiteral("/book_bo.png"));

  // Another budget of the same owner shows its own organisation.
  dm->SelectBudget(6);
  auto other = Open();
  EXPECT_EQ(Column(other->ibqBO, "ORGANIZATION"), QStringList{"7702"});
}

TEST_F(BookBOTest, TheSharedMenusFontOnTheAccountsReachesTheDetailsAndComesBack) {
  {
    auto w = Open();
    ASSERT_TRUE(w->ibqBO.Locate(QStringLiteral("ORGANIZATION"), 7701));
    // Entering the accounts grid, then its menu's "Крупный".
    w->dbgAccounts->OnEnter(*w->dbgAccounts);
    grids.PopMnuGrdPopup(w->dbgAccounts);
    ASSERT_EQ(grids.CurrentGrid, w->dbgAccounts);
    grids.NFontLarge->trigger();
    EXPECT_GT(w->dbgAccounts->font().pointSize(), 8);
    EXPECT_EQ(w->edManager->font().pointSize(), w->dbgAccounts->font().pointSize());
    w->close();
  }
  auto again = Open();
  EXPECT_EQ(again->dbgAccounts->font().pointSize(), again->edManager->font().pointSize());
  EXPECT_GT(again->dbgAccounts->font().pointSize(), 8) << "the accounts grid's size was kept";
  EXPECT_EQ(again->dbgMain->font().pointSize(), 8);
}

TEST_F(BookBOTest, AReceivedRegisterBringsTheDetailsItCarriesAndNoOthers) {
  dmtest::Exec(dm->IBDB, QStringLiteral("execute procedure MAIL_LOADBO(2, 90100, 7790, 'Получено с реквизитами', '190000001', 1, "
                                        "1300, 1, 190000001, 22000, 'г. Брест, ул. Новая, 3', 'Новиков Н.Н.', null, null, null, null, "
                                        "null, null, null)"));
  dmtest::Exec(dm->IBDB, QStringLiteral("execute procedure MAIL_LOADBO(2, 90100, 7791, 'Получено без реквизитов', '190000001', 1, "
                                        "1300, 1, 190000001, 22000, null, null, null, null, null, null, null, null, null)"));
  // A register received again without the details leaves them empty.
  dmtest::Exec(dm->IBDB, QStringLiteral("execute procedure MAIL_LOADBO(2, 90100, 7701, 'ГУО \"Средняя школа № 7\"', '190000001', "
                                        "1, 1300, 1, 190000001, 22000, null, null, null, null, null, null, null, null, null)"));
  auto w = Open();
  ASSERT_TRUE(w->ibqBO.Locate(QStringLiteral("ORGANIZATION"), 7790));
  EXPECT_EQ(w->edAdress->text(), QStringLiteral("г. Брест, ул. Новая, 3"));
  EXPECT_EQ(w->edManager->text(), QStringLiteral("Новиков Н.Н."));
  EXPECT_TRUE(w->edAccountant->text().isEmpty());
  for (int organisation : {7791, 7701}) {
    ASSERT_TRUE(w->ibqBO.Locate(QStringLiteral("ORGANIZATION"), organisation)) << organisation;
    EXPECT_TRUE(w->edAdress->text().isEmpty()) << organisation;
    EXPECT_TRUE(w->edManager->text().isEmpty()) << organisation;
  }
}

TEST_F(BookBOTest, ActivationAppliesTheRowNumbersAndTheTotalsAgain) {
  auto w = Open();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QApplication::processEvents();
  ASSERT_FALSE(w->isActiveWindow());
  // The switches changed while another window was active.
  w->acNumRecord->setChecked(true);
  w->acTotal->setChecked(false);
  ASSERT_FALSE(w->dbgMain->OptionsEh() & dghShowRecNo);
  QApplication::setActiveWindow(w.get());
  QApplication::processEvents();
  ASSERT_TRUE(w->isActiveWindow());
  EXPECT_TRUE(w->dbgMain->OptionsEh() & dghShowRecNo);
  EXPECT_EQ(w->dbgMain->FooterRowCount(), 0);
}

TEST_F(BookBOTest, TheOpenerShowsTheRegister) {
  RegisterReferenceWindows();
  testsupport::ModalAnswerer modal;
  QString title;
  modal.then([&](QWidget* window) {
    title = window->windowTitle();
    window->close();
  });
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmBookBO")));
  EXPECT_EQ(title, QStringLiteral("Реестр организаций"));
  TWindowOpeners::Instance().Unregister(QStringLiteral("TfrmBookBO"));
}

}  // namespace
