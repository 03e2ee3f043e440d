// "Отбор документов" and "Укажите номер ПП" over the demo database: the editors' values as the
// browse windows' parameters, the kinds of funds by budget, the providers' look-up, and the
// search of a payment document by its number.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "framework/date_edit.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/all_docs_filter.h"
#include "reference/get_num.h"
#include "reference/ui/provider_find.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

class AllDocsFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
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
    SetPaymentDocOpener(nullptr);
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  void Budget(int budget) {
    dm->SelectBudget(budget);
    dm->Budget = budget;
  }
  // A browse query with every parameter of the dialog, MASKFS and UNN2.
  void BrowseQuery(data::Query& q) {
    QStringList names{"FinId",       "Organization", "DocNumber",  "DocCode",          "BDocDate",
                      "EDocDate",    "BBankDate",    "EBankDate",  "UnpProvider",      "BankCodeProvider",
                      "AccountProvider", "UserName", "Source",     "Chapter",          "Section",
                      "SubSection",  "DView",        "Paragraph",  "Program",          "SubProgram",
                      "Article",     "SubArticle",   "Item",       "Assignment1",      "MASKFS",
                      "UNN2"};
    QStringList conditions;
    for (const QString& n : names) conditions << QStringLiteral(":%1 is null").arg(n);
    q.SetSQL(QStringLiteral("select 1 from RDB$DATABASE where ") + conditions.join(QStringLiteral(" or ")));
  }
  QVariant Param(data::Query& q, const char* name) { return q.ParamByName(QLatin1String(name)).Value; }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
};

TEST_F(AllDocsFilterTest, EditorsGiveTheBrowseParameters) {
  Budget(1);
  auto f = CreateForm<TfrmAllDocsFilter>();
  EXPECT_EQ(f->windowTitle(), "Отбор документов");
  ASSERT_EQ(f->ParamNames.size(), 24);
  EXPECT_EQ(f->ParamNames.first(), "FinId");
  EXPECT_EQ(f->ParamNames.last(), "Assignment1");
  ASSERT_GE(f->cbDFinID->currentIndex(), 0) << "the current finance body is chosen";
  EXPECT_EQ(f->cbDFinID->currentText(), QString::number(dm->FinId));
  f->show();
  data::Query q;
  BrowseQuery(q);

  struct Case {
    const char* what;
    std::function<void()> set;
    const char* param;
    QVariant expected;
  };
  const Case cases[] = {
      {"Все", [&] { f->ChBAll->setChecked(true); }, "MASKFS", -1},
      {"Бюджет", [&] { f->ChBBudget->setChecked(true); }, "MASKFS", 1},
      {"empty account", [&] { f->edDAccountProvider->clear(); }, "AccountProvider", QStringLiteral("-1")},
      {"empty bank", [&] { f->edDBankCodeProvider->clear(); }, "BankCodeProvider", QStringLiteral("-1")},
      {"UNN2 always", [&] {}, "UNN2", QStringLiteral("-1")},
      {"empty number", [&] { f->edDDocNumber->clear(); }, "DocNumber", -1},
      {"typed number", [&] { QTest::keyClicks(f->edDDocNumber, "12a3"); }, "DocNumber", 123},
      {"bank in upper case", [&] { QTest::keyClicks(f->edDBankCodeProvider, "akbby2x"); }, "BankCodeProvider",
       QStringLiteral("AKBBY2X")},
      {"typed account", [&] { QTest::keyClicks(f->edDAccountProvider, "30-12"); }, "AccountProvider",
       QStringLiteral("3012")},
      {"no user", [&] { f->cbDUsers->setCurrentIndex(-1); }, "UserName", QString()},
      {"no source", [&] { f->cbDSource->setCurrentIndex(-1); }, "Source", -1},
      {"source 1", [&] { f->cbDSource->setCurrentIndex(f->cbDSource->findData(1)); }, "Source", 1},
      {"finance body", [&] {}, "FinId", dm->FinId},
      {"chapter", [&] { QTest::keyClicks(f->edDChapter, "10"); }, "Chapter", 10},
      {"assignment as text", [&] { f->edDAssignment1->setText("за 'ноябрь'"); }, "Assignment1",
       QStringLiteral("за 'ноябрь'")},
  };
  for (const Case& c : cases) {
    c.set();
    f->AssignParams(&q.GetParams());
    EXPECT_EQ(Param(q, c.param), c.expected) << c.what;
  }
  // Delete in "Вид:" drops the view as a condition.
  f->cbDDocCode->setCurrentIndex(0);
  f->AssignParams(&q.GetParams());
  EXPECT_EQ(Param(q, "DocCode"), f->cbDDocCode->itemData(0).toInt());
  f->cbDDocCode->setFocus();
  QTest::keyClick(f->cbDDocCode, Qt::Key_Delete);
  EXPECT_EQ(f->cbDDocCode->currentIndex(), -1);
  f->AssignParams(&q.GetParams());
  EXPECT_EQ(Param(q, "DocCode"), -1);
  // Enter moves on to the next editor.
  f->edDOrganization->setFocus();
  QTest::keyClick(f->edDOrganization, Qt::Key_Return);
  EXPECT_EQ(f->focusWidget(), f->edDDocNumber);

  f->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/all_docs_filter.png"));
  // "Очистить" empties the editors and chooses the current finance body again.
  f->cbDFinID->setCurrentIndex(-1);
  f->btnClear->click();
  EXPECT_TRUE(f->edDChapter->text().isEmpty());
  EXPECT_TRUE(f->edDAssignment1->text().isEmpty());
  EXPECT_TRUE(f->edDBankCodeProvider->text().isEmpty());
  EXPECT_EQ(f->cbDFinID->currentText(), QString::number(dm->FinId));
  f->close();
}

TEST_F(AllDocsFilterTest, KindsOfFundsFollowTheBudget) {
  struct Case {
    int budget;
    bool budgetFunds, go, bo;
  };
  for (const Case c : {Case{1, true, false, false}, Case{7, false, true, true}, Case{3, true, false, true}}) {
    Budget(c.budget);
    auto f = CreateForm<TfrmAllDocsFilter>();
    EXPECT_EQ(f->ChBBudget->isEnabled(), c.budgetFunds) << c.budget;
    EXPECT_EQ(f->ChBVBS_GO->isEnabled(), c.go) << c.budget;
    EXPECT_EQ(f->ChBVBS_BO->isEnabled(), c.bo) << c.budget;
    EXPECT_TRUE(f->ChBAll->isEnabled());
    if (c.go) {
      f->ChBVBS_GO->setChecked(true);
      EXPECT_EQ(f->GetFundMask(), 2);
      f->ChBVBS_BO->setChecked(true);
      EXPECT_EQ(f->GetFundMask(), 4);
    }
  }
}

TEST_F(AllDocsFilterTest, TheChosenProviderFillsTheBeneficiary) {
  Budget(1);
  auto f = CreateForm<TfrmAllDocsFilter>();
  f->show();
  testsupport::ModalAnswerer modal;
  QString unn, bank, account;
  modal.then([&](QWidget* shown) {
    auto* find = qobject_cast<TfrmProviderFind*>(shown);
    ASSERT_TRUE(find);
    data::DataSet* list = find->dbgMain->DataSet();
    ASSERT_TRUE(list && !list->IsEmpty());
    list->Last();
    unn = list->FieldByName("UNN").AsString();
    bank = list->FieldByName("BANKCODE").AsString();
    account = list->FieldByName("ACCOUNT").AsString();
    find->btnOK->click();
  });
  f->btnProviders->click();
  EXPECT_TRUE(modal.done());
  EXPECT_FALSE(account.isEmpty());
  EXPECT_EQ(f->edDUnpProvider->text(), unn);
  EXPECT_EQ(f->edDBankCodeProvider->text(), bank);
  EXPECT_EQ(f->edDAccountProvider->text(), account);
  // Cancel leaves the editors alone.
  f->edDAccountProvider->setText("1");
  modal.then([](QWidget* shown) { qobject_cast<TfrmProviderFind*>(shown)->btnCancel->click(); });
  f->btnProviders->click();
  EXPECT_EQ(f->edDAccountProvider->text(), "1");
  f->close();
}

TEST_F(AllDocsFilterTest, TheNumberOpensItsDocumentInTheRegisterOfItsFunds) {
  db::Database& d = tdb.database();
  d.open();
  // Three documents of one data set, owner, organisation and finance body, one per kind of funds,
  // and a document of another finance body.
  QVariantList row;
  for (const char* column : {"SETID", "FINID", "OWNERID", "ORGANIZATION"})
    row << dmtest::Scalar(d, QStringLiteral("SELECT FIRST 1 %1 FROM PAYMENTDOC ORDER BY ID").arg(QLatin1String(column)));
  const QString keys = QStringLiteral("SETID = %1 AND FINID = %2 AND OWNERID = %3 AND ORGANIZATION = %4")
                           .arg(row[0].toInt()).arg(row[1].toInt()).arg(row[2].toInt()).arg(row[3].toInt());
  QVariantList ids;
  for (int i = 0; i < 4; ++i)
    ids << dmtest::Scalar(d, QStringLiteral("SELECT FIRST 1 SKIP %1 ID FROM PAYMENTDOC WHERE %2 ORDER BY ID").arg(i).arg(keys));
  ASSERT_TRUE(ids[3].isValid()) << "four documents of one finance body";
  const int masks[] = {1, 2, 4, 1};
  const int numbers[] = {91001, 91002, 91004, 91001};
  for (int i = 0; i < 4; ++i)
    dmtest::Exec(d, QStringLiteral("UPDATE PAYMENTDOC SET MASKFS = %1, DOCNUMBER = %2 WHERE ID = %3")
                        .arg(masks[i]).arg(numbers[i]).arg(ids[i].toInt()));
  dmtest::Exec(d, QStringLiteral("UPDATE PAYMENTDOC SET DOCNUMBER = 91999 WHERE FINID <> %1").arg(row[1].toInt()));
  d.close();
  dm->SetId = row[0].toInt();
  dm->FinId = row[1].toInt();
  dm->OwnerUnp = QString::number(row[2].toInt());
  dm->Organization = row[3].toInt();

  struct Request {
    int mask;
    QString number;
    int id;
  };
  QList<Request> requests;
  SetPaymentDocOpener([&](int mask, const QString& number, int id) { requests.append({mask, number, id}); });
  testsupport::ModalAnswerer modal;
  auto search = [&](const char* typed) {
    modal.then([typed](QWidget* shown) {
      auto* dialog = qobject_cast<TFormGetNum*>(shown);
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->windowTitle(), "Укажите номер ПП");
      EXPECT_FALSE(dialog->BtnOk->isEnabled()) << "nothing typed yet";
      QTest::keyClicks(dialog->EdNumpp, QString::fromUtf8(typed));
      dialog->BtnOk->click();
    });
    FindPaymentDocByNumber();
  };
  search("91002");
  search("91004");
  search("91001");
  ASSERT_EQ(requests.size(), 3);
  EXPECT_EQ(requests[0].mask, 2);
  EXPECT_EQ(requests[0].number, "91002");
  EXPECT_EQ(requests[0].id, ids[1].toInt());
  EXPECT_EQ(requests[1].mask, 4);
  EXPECT_EQ(requests[2].mask, 1);
  EXPECT_TRUE(requests[2].id == ids[0].toInt() || requests[2].id == ids[3].toInt()) << "one of the two, once";
  requests.clear();
  for (const char* nothing : {"91777", "91999", "91'001", "9100%"}) search(nothing);
  EXPECT_TRUE(requests.isEmpty());
  // Cancel asks for nothing either.
  modal.then([](QWidget* shown) {
    auto* dialog = qobject_cast<TFormGetNum*>(shown);
    dialog->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/get_num.png"));
    dialog->Button2->click();
  });
  FindPaymentDocByNumber();
  EXPECT_TRUE(requests.isEmpty());
  EXPECT_TRUE(modal.done());
  EXPECT_EQ(modal.unexpected(), 0) << "no message";
  // Letters are swallowed, "%" and the apostrophe go through.
  auto dialog = CreateForm<TFormGetNum>();
  QTest::keyClicks(dialog->EdNumpp, "1a'%2");
  EXPECT_EQ(dialog->EdNumpp->text(), "1'%2");
  EXPECT_FALSE(LookUpPaymentDocByNumber("1'%2").has_value());
}

}  // namespace
