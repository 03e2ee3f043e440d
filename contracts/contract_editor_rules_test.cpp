// The contract-terms editor's rules without its window, on the module's memory tables over a
// demo database: the states of Save and Check, the enabling of "Сохранить(F2)", the empty rows
// removed before a save, the provider picker's row and what it fills, the totals and the
// payment-terms list.
#include <gtest/gtest.h>

#include <QFile>

#include "common/codec.h"
#include "contracts/contract_editor_rules.h"
#include "contracts/contracts_test_helpers.h"
#include "data/field.h"

using namespace contract_editor;

namespace {

TEST(ContractEditorRules, SaveAndCheckStatesAndTheSaveButton) {
  const struct {
    int state;
    bool passed;
    int saved, checked;
  } cases[] = {
      {-1, true, 0, 0},  {-2, true, 0, 0},   {-3, true, 0, -3}, {0, true, 0, 0},
      {1, true, 1, 1},   {-3, false, -1, -1}, {0, false, -1, -1}, {-1, false, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.state).arg(c.passed).toStdString());
    EXPECT_EQ(StateAfterSave(c.state, c.passed), c.saved);
    EXPECT_EQ(StateAfterCheck(c.state, c.passed), c.checked);
  }
  EXPECT_FALSE(SaveEnabled(false, false, 0));
  EXPECT_FALSE(SaveEnabled(false, false, -3));
  EXPECT_TRUE(SaveEnabled(false, false, -1));
  EXPECT_TRUE(SaveEnabled(true, false, 0));
  EXPECT_TRUE(SaveEnabled(false, true, 9));
}

TEST(ContractEditorRules, ThePaymentTermsListKeepsTwentyEntriesNewestFirstEachOnce) {
  testsupport::TempDir dir;
  TPaymentTermsList list;
  EXPECT_FALSE(list.Add(QStringLiteral("   ")));
  for (int i = 1; i <= 25; ++i) EXPECT_TRUE(list.Add(QStringLiteral(" Срок %1 ").arg(i)));
  EXPECT_FALSE(list.Add(QStringLiteral("Срок 25")));
  ASSERT_EQ(list.Items.size(), 20);
  EXPECT_EQ(list.Items.first(), QStringLiteral("Срок 25"));
  EXPECT_EQ(list.Items.last(), QStringLiteral("Срок 6"));
  const QString file = dir.file(QStringLiteral("list.txt"));
  list.Save(file);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith(win1251::fromUnicode(QStringLiteral("Срок 25\r\nСрок 24\r\n"))));
  TPaymentTermsList next;
  next.Load(file);
  EXPECT_EQ(next.Items, list.Items);
  next.Load(dir.file(QStringLiteral("missing.txt")));
  EXPECT_TRUE(next.Items.isEmpty());
}

class ContractEditorRows : public ContractsFixture {
 protected:
  void SetUp() override {
    ContractsFixture::SetUp();
    dm->IBDB.open();
  }
};

TEST_F(ContractEditorRows, EmptyRowsGoBeforeASaveAndTheTotalsSumTheRest) {
  TDMContractsAddInfo m(*dm);
  m.LastContractId = QStringLiteral("1001");
  m.ItemContr->Reopen();
  data::MemTable& scores = m.MtContrItems;
  ASSERT_EQ(scores.RecordCount(), 1);
  // A row with only a sum and a category, and one with a single code.
  m.ItemContrItems->Append();
  scores.Edit();
  for (const char* code : {"CHAPTER", "SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM", "SUBPROGRAM", "ARTICLE",
                           "SUBARTICLE", "ITEM"})
    scores.FieldByName(QLatin1String(code)).Clear();
  scores.FieldByName(QStringLiteral("TOTALSUM")).SetAsFloat(5);
  scores.FieldByName(QStringLiteral("DCATEGORY")).SetAsInteger(2);
  scores.Post();
  EXPECT_EQ(GridTotal(scores, QStringLiteral("TOTALSUM")), QStringLiteral("1 005,00"));
  scores.Edit();
  EXPECT_TRUE(GridTotal(scores, QStringLiteral("TOTALSUM")).isEmpty()) << "while a row is edited";
  scores.Post();
  EXPECT_EQ(RemoveEmptyScoreRows(scores), 1);
  EXPECT_EQ(scores.RecordCount(), 1);

  data::MemTable& pay = m.MtContrPay;
  m.ItemContrPay->Append();
  pay.Edit();
  pay.FieldByName(QStringLiteral("TYPE_PAY")).SetAsInteger(0);
  pay.Post();
  m.ItemContrPay->Append();
  pay.Edit();
  pay.FieldByName(QStringLiteral("TYPE_PAY")).SetAsInteger(0);
  pay.FieldByName(QStringLiteral("SUM_PAY")).SetAsFloat(1);
  pay.Post();
  EXPECT_EQ(RemoveEmptyPayRows(pay), 1);
  EXPECT_EQ(pay.RecordCount(), 3);
  EXPECT_EQ(GridTotal(pay, QStringLiteral("SUM_PAY")), QStringLiteral("1 001,00"));
  m.ItemContr->Close(false);
  EXPECT_TRUE(GridTotal(pay, QStringLiteral("SUM_PAY")).isEmpty());
}

TEST_F(ContractEditorRows, TheProviderPickerOpensOnTheUnpElseTheAccountElseTheBankCode) {
  TDMContractsAddInfo m(*dm);
  m.ItemSprProviders->Reopen();
  data::MemTable& p = m.MtSpr_Providers;
  ASSERT_GT(p.RecordCount(), 2);
  p.Last();
  const QString unp = p.FieldByName(QStringLiteral("UNNCODE")).AsString();
  const QString account = p.FieldByName(QStringLiteral("ACCOUNTPROVIDER")).AsString();
  const QString bank = p.FieldByName(QStringLiteral("BANKCODEPROVIDER")).AsString();
  auto at = [&p] { return p.FieldByName(QStringLiteral("ACCOUNTPROVIDER")).AsString(); };
  ASSERT_TRUE(LocateProvider(p, unp, QStringLiteral("x"), QStringLiteral("x")));
  EXPECT_EQ(p.FieldByName(QStringLiteral("UNNCODE")).AsString(), unp);
  ASSERT_TRUE(LocateProvider(p, QStringLiteral("nobody"), account.toLower(), QStringLiteral("x")));
  EXPECT_EQ(at(), account);
  ASSERT_TRUE(LocateProvider(p, QString(), QString(), bank));
  EXPECT_EQ(p.FieldByName(QStringLiteral("BANKCODEPROVIDER")).AsString(), bank);
  ASSERT_TRUE(LocateProvider(p, QStringLiteral("nobody"), QString(), QString()));
  EXPECT_EQ(p.RecNo(), 1);

  p.Last();
  m.NewContract();
  ApplyProvider(p, m.MtContr);
  EXPECT_FALSE(m.MtContr.Editing());
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("PROVIDER_UNP")).AsString(), unp);
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("PROVIDER_ACCOUNT")).AsString(), account);
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("PROVIDER_BANKCODE")).AsString(), bank);
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("PROVIDER_TITLE")).AsString(),
            p.FieldByName(QStringLiteral("NAME")).AsString().trimmed());
  EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("PROVIDER_BANKNAME")).AsString(),
            p.FieldByName(QStringLiteral("BANK_NAME")).AsString().trimmed());
}

}  // namespace
