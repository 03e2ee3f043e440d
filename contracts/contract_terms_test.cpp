// The contract-terms records of the contracts module against a demo database: what the lists
// and the record open, the defaults of new rows, the current-record timer and the state step
// before an e-document.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "contracts/contracts_test_helpers.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/form_services.h"
#include "data/field.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/grid_find_dialog.h"

using dmtest::Count;
using dmtest::Exec;
using dmtest::Scalar;

namespace {

class CountingListener : public IContractsListener {
 public:
  int contracts = 0, agreements = 0, items = 0, pays = 0;
  void ContractOpened() override { ++contracts; }
  void AgreementsOpened() override { ++agreements; }
  void ContractItemsChanged() override { ++items; }
  void ContractPayOpened() override { ++pays; }
};

class ContractTerms : public ContractsFixture {
 protected:
  void SetUp() override {
    ContractsFixture::SetUp();
    dm->IBDB.open();
  }
  // A header of the demo owner's shape with the given key, GUID and parent.
  void AddContract(int id, const QString& guid, const QString& parent = {}, int setId = 2, qint64 owner = 190000001) {
    Exec(Other(), QStringLiteral("INSERT INTO ORVANE_CONTR (ID, CONTR_GUID, PARENTCONTRGUID, STATECODE, FINID, OWNERID, "
                                 "UNK, SETID, CONTRACT_NUM, CONTRACT_PRICE) VALUES (%1, '%2', %3, 0, 90100, %4, 1001, %5, "
                                 "'T%1', 10)")
                      .arg(id)
                      .arg(QString(guid).replace(QLatin1Char('\''), QStringLiteral("''")))
                      .arg(parent.isEmpty() ? QStringLiteral("NULL")
                                            : QLatin1Char('\'') + QString(parent).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                                  QLatin1Char('\''))
                      .arg(owner)
                      .arg(setId));
  }
  static QStringList Ids(data::DataSet& t) { return Column(t, QStringLiteral("ID")); }
};

TEST_F(ContractTerms, AnEmptyKeyOpensAnEmptyRecordAndAKeyItsRowsWithTheServersTexts) {
  TDMContractsAddInfo m(*dm);
  m.ItemContr->Open();
  EXPECT_TRUE(m.ItemContr->IsOpen(false));
  EXPECT_TRUE(m.MtContr.IsEmpty());
  EXPECT_TRUE(m.ItemContrItems->IsOpen(false) && m.MtContrItems.IsEmpty());
  EXPECT_TRUE(m.ItemContrPay->IsOpen(false) && m.MtContrPay.IsEmpty());
  EXPECT_TRUE(m.ItemContr->LastSQL.join(QLatin1Char(' ')).contains(QStringLiteral("(ID IS NULL )")));

  m.LastContractId = QStringLiteral("1009");
  m.ItemContr->Reopen();
  ASSERT_EQ(m.MtContr.RecordCount(), 1);
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("RESIDENT_TEXT")).AsString(), QStringLiteral("НЕТ"));
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("TYPE_DAYS_TEXT")).AsString(), QStringLiteral("рабоч."));
  EXPECT_TRUE(m.ItemContr->LastSQL.join(QLatin1Char(' ')).contains(QStringLiteral("(ID = 1009 )")));
  ASSERT_EQ(m.MtContrPay.RecordCount(), 2);
  ASSERT_TRUE(m.MtContrPay.Locate(QStringLiteral("TYPE_PAY"), 2));
  EXPECT_EQ(m.MtContrPay.FieldByName(QStringLiteral("TYPE_PAY_TEXT")).AsString(), QStringLiteral("Расчёт   "))
      << "the server pads the shorter branch to nine characters";
  ASSERT_TRUE(m.MtContrPay.Locate(QStringLiteral("TYPE_PAY"), 1));
  EXPECT_EQ(m.MtContrPay.FieldByName(QStringLiteral("TYPE_PAY_TEXT")).AsString(), QStringLiteral("Авансовый"));
  EXPECT_EQ(m.MtContrItems.RecordCount(), 1);
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("CONTRACT_PRICE")).DisplayLabel(), QStringLiteral("Сумма"));
}

TEST_F(ContractTerms, TheListsHoldTheCurrentSetsBudgetsAndOwnersContractsOnceAndTheirAgreements) {
  AddContract(2001, QStringLiteral("{G'1}"));                       // an apostrophe in its GUID
  AddContract(2002, QStringLiteral("{G2}"), QStringLiteral("{G'1}"));  // its agreement
  AddContract(2003, QStringLiteral("{G3}"), {}, 2, 190000002);       // another owner
  AddContract(2004, QStringLiteral("{G4}"), {}, 1);                  // another set
  TDMContractsAddInfo m(*dm);
  m.ItemContrView->Open();
  EXPECT_EQ(Ids(m.MtContrView), (QStringList{"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1009", "2001", "74001"}))
      << "each contract once, whatever its classification and payment rows";
  m.MtContrView.First();
  const QString logged = m.ItemContrView->LastSQL.join(QLatin1Char(' '));
  EXPECT_TRUE(logged.contains(QStringLiteral("(c.SETID = 2) and (c.FINID = 90100) and (c.OWNERID = 190000001)")))
      << logged.toStdString();
  EXPECT_EQ(m.LastContractId, QStringLiteral("1001"));

  m.ItemContrViewDop->Open();
  EXPECT_EQ(Ids(m.MtContrViewDop), QStringList{"1010"});
  ASSERT_TRUE(m.MtContrView.Locate(QStringLiteral("ID"), 2001));
  m.ItemContrViewDop->Reopen();
  EXPECT_EQ(Ids(m.MtContrViewDop), QStringList{"2002"});
  EXPECT_TRUE(m.ItemContrViewDop->LastSQL.join(QLatin1Char(' ')).contains(QStringLiteral("'{G''1}'")));

  // Without a current contract every agreement is listed.
  m.ItemContrView->Close(false);
  m.ItemContrViewDop->Reopen();
  EXPECT_EQ(Ids(m.MtContrViewDop), (QStringList{"1010", "2002", "74002", "74003", "74004"}));
}

TEST_F(ContractTerms, AnOwnerWhoseUnpBeginsWithLettersListsItsRowsStoredUnderZero) {
  dm->OwnerUnp = QStringLiteral("AB1234567");
  AddContract(2001, QStringLiteral("{G1}"), {}, 2, 0);
  TDMContractsAddInfo m(*dm);
  m.ItemContrView->Open();
  EXPECT_EQ(Ids(m.MtContrView), QStringList{"2001"});
  EXPECT_TRUE(m.ItemContrView->LastSQL.join(QLatin1Char(' ')).contains(QStringLiteral("(c.OWNERID = AB1234567)")));

  m.NewContract();
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("OWNERID")).AsInteger(), 0);
}

TEST_F(ContractTerms, AKeptListReopensWithItsLastTextAndValues) {
  TDMContractsAddInfo m(*dm);
  m.ItemContrView->Open();
  dm->SetId = 1;
  m.KeepViewSql = true;
  m.ItemContrView->Reopen();
  EXPECT_EQ(m.MtContrView.RecordCount(), 9) << "still the set of the last open";
  m.KeepViewSql = false;
  m.ItemContrView->Reopen();
  EXPECT_EQ(Ids(m.MtContrView), (QStringList{"1008", "74010", "74011", "74012"}));
}

TEST_F(ContractTerms, InvestmentObjectsOpenAndFillAComboBoxWithTheBlankFirstWhenAsked) {
  TDMContractsAddInfo m(*dm);
  QComboBox box;
  box.setProperty("DataField", QStringLiteral("OBJCODE"));
  m.FillComboItems(m.ItemInvest, &box, true, true);
  ASSERT_EQ(box.count(), 4);
  EXPECT_EQ(box.itemText(0), QString());
  EXPECT_EQ(box.itemText(1), QStringLiteral("100"));
  EXPECT_FALSE(m.ItemInvest->LastSQL.join(QLatin1Char(' ')).contains(QStringLiteral(":CURRUNK")));
  EXPECT_EQ(m.MtInvest.FieldByName(QStringLiteral("OBJCODE")).DisplayLabel(), QStringLiteral("Код объекта"));
  EXPECT_FALSE(m.MtInvest.FieldByName(QStringLiteral("SETID")).Visible());

  // A list that uses the organisation code binds it.
  m.ListCol.FindList(QStringLiteral("Invest"))->List[3] = QStringLiteral("and UNK = *CURRUNK --the organisation");
  Exec(Other(), QStringLiteral("UPDATE INVOBJECTS SET UNK = 7 WHERE OBJCODE = '300'"));
  m.FillComboItems(m.ItemInvest, &box, true, false);
  EXPECT_EQ(box.count(), 2);
  EXPECT_TRUE(m.ItemInvest->LastSQL.join(QLatin1Char(' ')).contains(QStringLiteral("UNK = 1001")));
}

TEST_F(ContractTerms, NewRowsGetTheWorkingContextAndANewHeaderIsStored) {
  TDMContractsAddInfo m(*dm);
  m.NewContract();
  data::MemTable& h = m.MtContr;
  EXPECT_EQ(h.FieldByName(QStringLiteral("STATECODE")).AsInteger(), -1);
  EXPECT_EQ(h.FieldByName(QStringLiteral("FINID")).AsInteger(), 90100);
  EXPECT_EQ(h.FieldByName(QStringLiteral("SETID")).AsInteger(), 2);
  EXPECT_EQ(h.FieldByName(QStringLiteral("UNK")).AsInteger(), 1001);
  EXPECT_EQ(h.FieldByName(QStringLiteral("OWNERID")).AsInteger(), 190000001);
  EXPECT_EQ(h.FieldByName(QStringLiteral("USER_NAME")).AsString(), dm->CurrentUserName());
  EXPECT_EQ(h.FieldByName(QStringLiteral("CONTRACT_PRICECURRENCYCODE")).AsInteger(), 933);
  EXPECT_EQ(h.FieldByName(QStringLiteral("ORVANE_LOADDATE")).AsDateTime().date(), clock.now().date());

  m.ItemContrItems->Append();
  data::MemTable& r = m.MtContrItems;
  EXPECT_EQ(r.FieldByName(QStringLiteral("FINYEAR")).AsInteger(), QDate::currentDate().year());
  EXPECT_EQ(r.FieldByName(QStringLiteral("OSTRELID")).AsInteger(), 1300);
  EXPECT_EQ(r.FieldByName(QStringLiteral("CURRENCYCODE")).AsInteger(), 933);
  EXPECT_EQ(r.FieldByName(QStringLiteral("DCATEGORY")).AsInteger(), 0);
  EXPECT_EQ(r.FieldByName(QStringLiteral("TOTALSUM")).AsFloat(), 0.0);
  EXPECT_EQ(r.FieldByName(QStringLiteral("UNK")).AsInteger(), 1001);

  if (!h.Editing()) h.Edit();
  h.FieldByName(QStringLiteral("CONTRACT_NUM")).SetAsString(QStringLiteral("N'1"));
  h.FieldByName(QStringLiteral("CONTRACT_EXECUTIONTERM")).SetAsDateTime(QDateTime(QDate(2030, 1, 1), QTime()));
  m.NormalizeTermFields();
  EXPECT_EQ(h.FieldByName(QStringLiteral("TYPE_DAYS")).AsInteger(), -1) << "a term date without days";
  EXPECT_TRUE(h.FieldByName(QStringLiteral("CONTRACT_EXECUTIONTERMDAYS")).IsNull());
  ASSERT_TRUE(m.IBList.SaveItem(m.ItemContr));
  EXPECT_EQ(Scalar(Other(), QStringLiteral("SELECT STATECODE FROM ORVANE_CONTR WHERE CONTRACT_NUM = 'N''1'")).toInt(), -1);
  EXPECT_EQ(Count(Other(), QStringLiteral("SELECT COUNT(*) FROM ORVANE_CONTRACTITEMS I JOIN ORVANE_CONTR C ON C.ID = "
                                          "I.MASTER_ID WHERE C.CONTRACT_NUM = 'N''1' AND I.OSTRELID = 1300")),
            1);

  // A set missing from Years gives the new row's year -1.
  dm->SetId = 77;
  m.ItemContrItems->Append();
  EXPECT_EQ(r.FieldByName(QStringLiteral("FINYEAR")).AsInteger(), -1);
  EXPECT_EQ(m.YearOfSet(1), QDate::currentDate().year() - 1);
}

TEST_F(ContractTerms, ANextYearExistsBelowTheNewestSetOnly) {
  TDMContractsAddInfo m(*dm);
  EXPECT_FALSE(m.NextYearExists());
  dm->SetId = 1;
  EXPECT_TRUE(m.NextYearExists());
}

TEST(ContractDates, OnlyRealDatesOfTenCharactersPass) {
  const std::pair<const char*, bool> cases[] = {
      {"29.02.2024", true}, {"31.04.2024", false}, {"1.1.2024", false},   {"29.02.2023", false},
      {"31.12.2024", true}, {"00.01.2024", false}, {"01.13.2024", false}, {"01-01-2024", false},
      {"", false},          {"3a.01.2024", false},
  };
  for (const auto& [text, ok] : cases) {
    QDate d;
    EXPECT_EQ(TDMContractsAddInfo::TryParseDate(QString::fromUtf8(text), d), ok) << text;
  }
  QDate d;
  ASSERT_TRUE(TDMContractsAddInfo::TryParseDate(QStringLiteral("29.02.2024"), d));
  EXPECT_EQ(d, QDate(2024, 2, 29));
}

TEST_F(ContractTerms, RowMovesReopenTheRecordOnce300MsAfterTheLast) {
  for (int id = 2001; id <= 2004; ++id) AddContract(id, QStringLiteral("{G%1}").arg(id));
  TDMContractsAddInfo m(*dm);
  CountingListener listener;
  m.Listener = &listener;
  m.ItemContrView->Open();
  m.DrivingItem = m.ItemContrView;
  m.SyncAgreements = true;
  m.MtContrView.First();
  for (int i = 0; i < 10; ++i) {
    clock.advanceMs(20);
    m.TimerShowTimer();
    m.MtContrView.Next();
  }
  EXPECT_EQ(listener.contracts, 0);
  EXPECT_TRUE(m.TimerShow.isActive());
  clock.advanceMs(299);
  m.TimerShowTimer();
  EXPECT_EQ(listener.contracts, 0);
  clock.advanceMs(1);
  m.TimerShowTimer();
  EXPECT_EQ(listener.contracts, 1);
  EXPECT_EQ(listener.agreements, 1);
  EXPECT_FALSE(m.TimerShow.isActive());
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("ID")).AsString(), m.MtContrView.FieldByName(QStringLiteral("ID")).AsString());
  clock.advanceMs(1000);
  m.TimerShowTimer();
  EXPECT_EQ(listener.contracts, 1) << "once";

  // A list that does not drive changes nothing.
  m.DrivingItem = m.ItemContrViewDop;
  m.MtContrView.First();
  EXPECT_FALSE(m.ShowDelay.Pending());
  m.SyncCurrentRecord();
  EXPECT_EQ(listener.contracts, 1);
}

TEST_F(ContractTerms, TheAgreementListStepsTheRecordAndAnEmptyContractListClosesBoth) {
  AddContract(2002, QStringLiteral("{G2}"), QStringLiteral("{C0D01001-0000-4000-8000-000000001001}"));
  TDMContractsAddInfo m(*dm);
  CountingListener listener;
  m.Listener = &listener;
  m.ItemContrView->Open();
  m.ItemContrViewDop->Open();
  ASSERT_EQ(m.MtContrViewDop.RecordCount(), 2);
  m.DrivingItem = m.ItemContrViewDop;
  m.SyncAgreements = true;
  m.MtContrViewDop.First();
  m.MtContrViewDop.Next();
  EXPECT_EQ(m.TimerMode, 2);
  EXPECT_EQ(m.LastContractId, QStringLiteral("2002"));
  const int agreements = listener.agreements;
  m.SyncCurrentRecord();
  EXPECT_EQ(listener.contracts, 1);
  EXPECT_EQ(listener.agreements, agreements) << "mode 2 reopens the record only";
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("ID")).AsInteger(), 2002);

  // Mode 1 over an empty contract list closes the agreements and the record.
  dm->SetId = 55;
  m.ItemContrView->Reopen();
  m.TimerMode = 1;
  m.ShowDelay.Restart();
  m.SyncCurrentRecord();
  EXPECT_FALSE(m.ItemContrViewDop->IsOpen(false));
  EXPECT_FALSE(m.ItemContr->IsOpen(false));
}

TEST_F(ContractTerms, RefreshAndOpenStandOnTheRememberedContract) {
  TDMContractsAddInfo m(*dm);
  m.RefreshContracts();
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("ID")).AsInteger(), 1001);
  EXPECT_FALSE(m.ShowDelay.Pending());
  EXPECT_TRUE(m.ItemContrViewDop->IsOpen(true));

  m.LastContractId = QStringLiteral("1005");
  m.ItemContr->Reopen();
  EXPECT_EQ(m.OpenContractList(), 0);
  EXPECT_EQ(m.MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1005);
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("ID")).AsInteger(), 1005);

  m.ListCol.ListCollection().removeIf([](const TStringsItem& l) { return l.DisplayName == QLatin1String("contrview"); });
  EXPECT_EQ(m.OpenContractList(), -1);
}

TEST_F(ContractTerms, TheStepBeforeAnEDocumentChecksOnlyReadyRecordsAndStoresAFailure) {
  TDMContractsAddInfo m(*dm);
  for (int id : {1003, 1004, 1005, 1006}) {
    m.LastContractId = QString::number(id);
    m.ItemContr->Reopen();
    const int state = m.MtContr.FieldByName(QStringLiteral("STATECODE")).AsInteger();
    EXPECT_EQ(m.CheckBeforeEDoc(), state) << id;
  }
  // The demo's agreement passes its checks.
  m.LastContractId = QStringLiteral("1010");
  m.ItemContr->Reopen();
  m.MtContr.Edit();
  m.MtContr.FieldByName(QStringLiteral("CONTRACT_EXECUTIONTERM")).Clear();
  m.MtContr.FieldByName(QStringLiteral("CONTRACT_EXECUTIONTERMDAYS")).SetAsInteger(10);
  m.MtContr.FieldByName(QStringLiteral("TYPE_DAYS")).SetAsInteger(1);
  m.MtContr.Post();
  EXPECT_EQ(m.CheckBeforeEDoc(), 0);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("SELECT CONTRACT_EXECUTIONTERMDAYS FROM ORVANE_CONTR WHERE ID = 1010")),
            QVariant()) << "a passing record stores nothing";

  // The non-resident contract has a price its classification does not reach.
  Exec(Other(), QStringLiteral("UPDATE ORVANE_CONTRACTITEMS SET TOTALSUM = 1 WHERE MASTER_ID = 1009"));
  m.LastContractId = QStringLiteral("1009");
  m.ItemContr->Reopen();
  m.LastContractId.clear();
  EXPECT_EQ(m.CheckBeforeEDoc(), -1);
  EXPECT_EQ(Scalar(Other(), QStringLiteral("SELECT STATECODE FROM ORVANE_CONTR WHERE ID = 1009")).toInt(), -1);
  EXPECT_EQ(m.LastContractId, QStringLiteral("1009"));
}

TEST_F(ContractTerms, PayTypeCodesFollowTheTextsOfChangedRowsOnly) {
  TDMContractsAddInfo m(*dm);
  m.LastContractId = QStringLiteral("1002");
  m.ItemContr->Reopen();
  data::MemTable& p = m.MtContrPay;
  ASSERT_EQ(p.RecordCount(), 2);
  const QStringList texts = {QStringLiteral("Авансовый"), QStringLiteral("Расчёт   "), QStringLiteral("Иное")};
  for (const QString& text : texts) {
    m.ItemContrPay->Append();
    p.Edit();
    p.FieldByName(QStringLiteral("TYPE_PAY_TEXT")).SetAsString(text);
    p.Post();
  }
  m.SyncPayTypeCodes();
  EXPECT_EQ(Column(p, QStringLiteral("TYPE_PAY")), (QStringList{"1", "2", "1", "2", "0"}));
}

TEST_F(ContractTerms, APaymentDateThatIsNoDateIsRefusedWithABalloonForThreeSeconds) {
  TDMContractsAddInfo m(*dm);
  QLineEdit editor;
  editor.show();
  EXPECT_TRUE(m.ValidatePayDateCell(&editor, QStringLiteral("28.02.2024")));
  EXPECT_TRUE(m.ValidatePayDateCell(&editor, QString()));
  EXPECT_FALSE(m.zAPI.Shown());
  QTest::keyClicks(&editor, QStringLiteral("31.02.2024"));
  EXPECT_FALSE(m.ValidatePayDateCell(&editor, editor.text()));
  EXPECT_TRUE(m.zAPI.Shown());
  EXPECT_EQ(m.zAPI.Title(), QStringLiteral("Ошибка"));
  EXPECT_EQ(m.zAPI.Prompt(), QStringList{QStringLiteral("Неверно указана дата: 31.02.2024")});
  clock.advanceMs(2999);
  m.zAPI.Tick();
  EXPECT_TRUE(m.zAPI.Shown());
  clock.advanceMs(1);
  m.zAPI.Tick();
  EXPECT_FALSE(m.zAPI.Shown());

  // The editor's payment grid gets the check on its date column when the payments open.
  struct Editor : IContractsListener {
    TDBGridEh grid;
    TDBGridEh* PayGrid() override { return &grid; }
  } editorWindow;
  editorWindow.grid.SetDataSource(&m.DSPay);
  m.Listener = &editorWindow;
  m.LastContractId = QStringLiteral("1002");
  m.ItemContr->Reopen();
  editorWindow.grid.Columns.RebuildColumns();
  m.ItemContr->Reopen();
  TColumnEh* date = TDMContractsAddInfo::FindGridColumn(&editorWindow.grid, QStringLiteral("DATE_PAY"));
  ASSERT_TRUE(date && date->OnUpdateData);
  EXPECT_FALSE(TDMContractsAddInfo::FindGridColumn(&editorWindow.grid, QStringLiteral("SUM_PAY"))->OnUpdateData);
  for (const auto& [text, refused] : {std::pair{"31.02.2024", true}, std::pair{"01.03.2024", false}}) {
    QString typed = QString::fromUtf8(text);
    QVariant value;
    bool useText = true, handled = false;
    date->OnUpdateData(*date, typed, value, useText, handled);
    EXPECT_EQ(handled, refused) << text;
  }
  m.Listener = nullptr;
}

TEST_F(ContractTerms, TheGridRoutinesFindResetFilterAndColour) {
  TDMContractsAddInfo m(*dm);
  m.ItemContrView->Open();
  TDBGridEh grid;
  grid.SetDataSource(&m.DSContrView);
  grid.Columns.RebuildColumns();
  TColumnEh* num = TDMContractsAddInfo::FindGridColumn(&grid, QStringLiteral(" contract_num "));
  ASSERT_TRUE(num);
  EXPECT_EQ(num->FieldName(), QStringLiteral("CONTRACT_NUM"));
  EXPECT_EQ(TDMContractsAddInfo::FindGridColumn(&grid, QStringLiteral("NOTHING")), nullptr);
  num->SetWidth(999);
  TDMContractsAddInfo::ResetGridColumns(&grid);
  EXPECT_NE(TDMContractsAddInfo::FindGridColumn(&grid, QStringLiteral("CONTRACT_NUM"))->Width(), 999);

  TDMContractsAddInfo::ShowGridFilterRow(&grid, true);
  EXPECT_TRUE(grid.STFilter.Visible());
  EXPECT_FALSE(grid.STFilter.Local());
  TDMContractsAddInfo::FindGridColumn(&grid, QStringLiteral("CONTRACT_NUM"))->STFilter.ExpressionStr = QStringLiteral("1");
  TDMContractsAddInfo::ShowGridFilterRow(&grid, false);
  EXPECT_FALSE(grid.STFilter.Visible());
  EXPECT_TRUE(TDMContractsAddInfo::FindGridColumn(&grid, QStringLiteral("CONTRACT_NUM"))->STFilter.ExpressionStr.isEmpty());

  QString asked;
  const auto oldShow = TGridFindDialog::ShowModal();
  TGridFindDialog::ShowModal() = [&asked](TGridFindDialog& d) {
    asked = d.EdText->text();
    return 0;
  };
  grid.SetSelectedIndex(grid.Columns.IndexOf(TDMContractsAddInfo::FindGridColumn(&grid, QStringLiteral("CONTRACT_NUM"))));
  TDMContractsAddInfo::ShowGridFindDialog(&grid);
  TGridFindDialog::ShowModal() = oldShow;
  EXPECT_EQ(asked, m.MtContrView.FieldByName(QStringLiteral("CONTRACT_NUM")).AsString());
  EXPECT_TRUE(grid.OptionsEh() & dghDialogFind);

  QWidget panel;
  auto* edit = new TDBEdit(&panel);
  auto* plain = new QLineEdit(&panel);
  TDMContractsAddInfo::SetPanelColor(&panel, QColor(255, 255, 200));
  EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(255, 255, 200));
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 200));
  EXPECT_NE(plain->palette().color(QPalette::Base), QColor(255, 255, 200));
}

}  // namespace
