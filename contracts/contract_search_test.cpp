// The contract search of the contracts data module against a demo database: the conditions
// the criteria make (their log texts and the rows they find), the two searches and the
// criteria file.
#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <functional>

#include "contracts/contracts_test_helpers.h"
#include "contracts/dm_contracts_add_info.h"
#include "data/field.h"
#include "tools/testsupport/modal_answerer.h"

using dmtest::Exec;

namespace {

class ContractSearch : public ContractsFixture {
 protected:
  void SetUp() override {
    ContractsFixture::SetUp();
    dm->IBDB.open();
  }
  // A contract of the demo owner with a price, a provider and classification rows of the
  // given chapter.
  void AddContract(int id, double price, const QString& provider, int chapter, int rows = 1) {
    Exec(Other(), QStringLiteral("INSERT INTO ORVANE_CONTR (ID, CONTR_GUID, STATECODE, FINID, OWNERID, UNK, SETID, "
                                 "CONTRACT_NUM, CONTRACT_PRICE, PROVIDER_TITLE) VALUES (%1, '{G%1}', 0, 90100, 190000001, "
                                 "1001, 2, 'N%1', %2, '%3')")
                      .arg(id)
                      .arg(price, 0, 'f', 2)
                      .arg(QString(provider).replace(QLatin1Char('\''), QStringLiteral("''"))));
    for (int r = 0; r < rows; ++r)
      Exec(Other(), QStringLiteral("INSERT INTO ORVANE_CONTRACTITEMS (ID, MASTER_ID, FINYEAR, CHAPTER, TOTALSUM, FINID, UNK) "
                                   "VALUES (%1, %2, 2026, %3, 1, 90100, 1001)")
                        .arg(id * 10 + r)
                        .arg(id)
                        .arg(chapter));
  }
  static data::Field& Criterion(TDMContractsAddInfo& m, const char* name) {
    if (!m.MtSearch.Editing()) m.MtSearch.Edit();
    return m.MtSearch.FieldByName(QString::fromUtf8(name));
  }
  // Searches the contracts as if the criteria were typed into the window (which shows the
  // criteria of the file) and it was closed with "Найти".
  static QStringList FoundContracts(TDMContractsAddInfo& m, bool currentSet = true,
                                    const std::function<void()>& typing = {}) {
    m.ShowSearchWindow = [currentSet, typing](bool, bool& set) {
      if (typing) typing();
      set = currentSet;
      return true;
    };
    EXPECT_EQ(m.SearchContracts(), 0);
    return Column(m.MtContrView, QStringLiteral("ID"));
  }
};

TEST_F(ContractSearch, EmptyCriteriaGiveTheSetBudgetAndOwnerWithTheirLogText) {
  TDMContractsAddInfo m(*dm);
  EXPECT_EQ(FoundContracts(m), QStringList({"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1009", "74001"}));
  EXPECT_EQ(m.ContractCondition.Text, QStringLiteral(" (c.SetId = 2) and  (c.FINID = 90100) and (c.OWNERID = 190000001)"));
  // Without the current-year box the other data set's contract comes too.
  EXPECT_TRUE(FoundContracts(m, false).contains(QStringLiteral("1008")));
  EXPECT_EQ(m.ContractCondition.Text, QStringLiteral(" (c.FINID = 90100) and (c.OWNERID = 190000001)"));
}

TEST_F(ContractSearch, EachCriterionFindsItsRowsAndLogsAsTyped) {
  AddContract(2001, 1500.5, QStringLiteral("ООО Ромашка"), 12, 2);
  AddContract(2002, 1500.0, QStringLiteral("O'Neil"), 10);
  AddContract(2003, 100.0, QStringLiteral("ОАО \"Василёк\""), 12);
  struct Case {
    const char* column;
    QVariant value;
    QString logged;
    QStringList ids;
  } cases[] = {
      {"c.CONTRACT_PRICE>=", 1500.5, "(c.CONTRACT_PRICE>='1500.5')", {"2001"}},
      {"UPPER(c.PROVIDER_TITLE) LIKE", QStringLiteral("ромашка"), "(UPPER(c.PROVIDER_TITLE) LIKE'%ромашка%')", {"2001"}},
      {"UPPER(c.PROVIDER_TITLE) LIKE", QStringLiteral("O'Neil"), "(UPPER(c.PROVIDER_TITLE) LIKE'%O'Neil%')", {"2002"}},
      {"UPPER(c.CONTRACT_NUM) like", QStringLiteral("N200"), "(UPPER(c.CONTRACT_NUM) like'%N200%')", {"2001", "2002", "2003"}},
      // Two classification rows of chapter 12 list their contract once.
      {"ci.CHAPTER=", 12, "(ci.CHAPTER='12')", {"2001", "2003"}},
  };
  TDMContractsAddInfo m(*dm);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(FoundContracts(m, true,
                             [&] {
                               m.ClearSearchCriteria();
                               Criterion(m, c.column).SetValue(c.value);
                             }),
              c.ids);
    EXPECT_EQ(m.ContractCondition.Text, c.logged + QStringLiteral(" and  (c.SetId = 2) and  (c.FINID = 90100) and (c.OWNERID = 190000001)"));
  }
  // The criteria row keeps what was typed.
  EXPECT_EQ(m.MtSearch.FieldByName(QStringLiteral("ci.CHAPTER=")).AsInteger(), 12);
}

TEST_F(ContractSearch, TheAgreementSearchEmptiesTheContractsAndMakesItsFirstRowCurrent) {
  TDMContractsAddInfo m(*dm);
  m.OpenContractList();
  m.ShowSearchWindow = [](bool agreements, bool&) {
    EXPECT_TRUE(agreements);
    return true;
  };
  EXPECT_EQ(m.SearchAgreements(), 0);
  EXPECT_TRUE(m.MtContrView.IsEmpty());
  EXPECT_EQ(m.ContractCondition.Text, QStringLiteral(" c.ID = -1"));
  EXPECT_EQ(Column(m.MtContrViewDop, QStringLiteral("ID")), QStringList({"1010", "74002", "74003", "74004"}));
  EXPECT_TRUE(m.AgreementCondition.Text.endsWith(
      QStringLiteral(" (c.OWNERID = 190000001) and ((C.PARENTCONTRGUID IS NOT NULL) AND (C.PARENTCONTRGUID <>  ''))")));
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("ID")).AsString(), QStringLiteral("1010"));
}

TEST_F(ContractSearch, CancelKeepsTheConditionsAndStillWritesTheCriteria) {
  TDMContractsAddInfo m(*dm);
  FoundContracts(m, true, [&m] { Criterion(m, "UPPER(c.CONTRACT_NUM) like").SetAsString(QStringLiteral("2")); });
  EXPECT_EQ(Column(m.MtContrView, QStringLiteral("ID")), QStringList({"1002"}));
  const QString before = m.ContractCondition.Text;
  m.MtContrView.Locate(QStringLiteral("ID"), 1002);
  m.ShowSearchWindow = [&m](bool, bool&) {
    m.MtSearch.FieldByName(QStringLiteral("UPPER(c.CONTRACT_NUM) like")).SetAsString(QStringLiteral("9"));
    return false;
  };
  EXPECT_EQ(m.SearchContracts(), -1);
  EXPECT_EQ(m.ContractCondition.Text, before);
  TDMContractsAddInfo again(*dm);
  ASSERT_TRUE(again.LoadSearchCriteria());
  EXPECT_EQ(again.MtSearch.FieldByName(QStringLiteral("UPPER(c.CONTRACT_NUM) like")).AsString(), QStringLiteral("9"));
}

TEST_F(ContractSearch, TheCriteriaFileRoundTripsEveryColumnType) {
  {
    TDMContractsAddInfo m(*dm);
    m.LoadSearchCriteria();
    Criterion(m, "UPPER(c.PROVIDER_TITLE) LIKE").SetAsString(QStringLiteral("ООО \"Ромашка\""));
    Criterion(m, "c.CONTRACT_DATE>=").SetValue(QDate(2026, 3, 1));
    Criterion(m, "c.CONTRACT_PRICE<=").SetAsFloat(99.25);
    Criterion(m, "ci.FINID=").SetAsInteger(90100);
    ASSERT_TRUE(m.SaveSearchCriteria());
  }
  TDMContractsAddInfo m(*dm);
  ASSERT_TRUE(m.LoadSearchCriteria());
  EXPECT_EQ(m.MtSearch.RecordCount(), 1);
  EXPECT_EQ(m.MtSearch.FieldByName(QStringLiteral("UPPER(c.PROVIDER_TITLE) LIKE")).AsString(), QStringLiteral("ООО \"Ромашка\""));
  EXPECT_EQ(m.MtSearch.FieldByName(QStringLiteral("c.CONTRACT_DATE>=")).AsDate(), QDate(2026, 3, 1));
  EXPECT_DOUBLE_EQ(m.MtSearch.FieldByName(QStringLiteral("c.CONTRACT_PRICE<=")).AsFloat(), 99.25);
  EXPECT_EQ(m.MtSearch.FieldByName(QStringLiteral("ci.FINID=")).AsInteger(), 90100);
  EXPECT_TRUE(m.MtSearch.Editing());
}

TEST_F(ContractSearch, ADamagedFileIsReportedAndTheSearchStartsEmpty) {
  TDMContractsAddInfo m(*dm);
  QFile f(m.ContractSearchFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\x01\x02 not a table\n\"\"\"");
  f.close();
  QString shown;
  testsupport::ModalAnswerer modal;
  modal.then([&shown](QWidget* w) {
    shown = static_cast<QMessageBox*>(w)->text();
    static_cast<QDialog*>(w)->accept();
  });
  ASSERT_TRUE(m.LoadSearchCriteria());
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_TRUE(shown.contains(m.ContractSearchFile)) << shown.toStdString();
  EXPECT_EQ(m.MtSearch.RecordCount(), 1);
  EXPECT_TRUE(m.MtSearch.FieldByName(QStringLiteral("UPPER(c.CONTRACT_NUM) like")).IsNull());
  // Closing writes a readable file again.
  ASSERT_TRUE(m.SaveSearchCriteria());
  EXPECT_TRUE(m.LoadSearchCriteria());
  EXPECT_EQ(modal.answered(), 1);
}

TEST_F(ContractSearch, AColumnTheItemDoesNotDefineAddsNothing) {
  {
    data::MemTable foreign;
    foreign.AddFieldDef(QStringLiteral("1=1) or (1"), data::FieldType::String, 20);
    foreign.AddFieldDef(QStringLiteral("ci.CHAPTER="), data::FieldType::Integer);
    foreign.CreateTable();
    foreign.Open();
    foreign.Append();
    foreign.FieldByName(QStringLiteral("1=1) or (1")).SetAsString(QStringLiteral("x"));
    foreign.FieldByName(QStringLiteral("ci.CHAPTER=")).SetAsInteger(10);
    foreign.Post();
    ASSERT_TRUE(foreign.SaveToFile(dir.file(QStringLiteral("orvane.srch"))));
  }
  TDMContractsAddInfo m(*dm);
  ASSERT_TRUE(m.LoadSearchCriteria());
  const TContractCondition c = m.BuildSearchCondition(false);
  EXPECT_EQ(c.Text, QStringLiteral("(ci.CHAPTER='10') and  (c.FINID = 90100) and (c.OWNERID = 190000001)"));
  EXPECT_FALSE(c.Fragment.contains(QStringLiteral("or (1")));
}

TEST(ContractSearchLines, TheFirstBareOneEqualsOneTakesTheCondition) {
  QStringList sql = {QStringLiteral("select * from ORVANE_CONTR c where 1=1"), QStringLiteral("  1=1 "),
                     QStringLiteral("1=1")};
  EXPECT_FALSE(TDMContractsAddInfo::ApplySearchCondition(sql, QString(), false));
  ASSERT_TRUE(TDMContractsAddInfo::ApplySearchCondition(sql, QStringLiteral("(c.ID = 1)"), true));
  EXPECT_EQ(sql[0], QStringLiteral("select * from ORVANE_CONTR c where 1=1"));
  EXPECT_EQ(sql[1], QStringLiteral("  (c.ID = 1) and ((C.PARENTCONTRGUID IS NOT NULL) AND (C.PARENTCONTRGUID <>  '')) "));
  EXPECT_EQ(sql[2], QStringLiteral("1=1"));
  QStringList none = {QStringLiteral("where x = 1")};
  EXPECT_FALSE(TDMContractsAddInfo::ApplySearchCondition(none, QStringLiteral("(c.ID = 1)"), false));
}

}  // namespace
