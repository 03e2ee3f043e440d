#include "core/ui/edoc_access.h"

#include <gtest/gtest.h>

#include <QTreeWidgetItemIterator>

#include "core/shared_sql.h"
#include "core/ui/ui_test_helpers.h"

namespace {

using dmtest::Count;
using dmtest::Exec;

// Kinds of e-documents of the tests' own, beside the demo's.
void AddKinds(db::Database& d) {
  int id = 9100;
  auto kind = [&](int code, const char* name, int from, int to, int expense) {
    Exec(d, QStringLiteral("INSERT INTO EDOCTYPE (EDOCCODE, EDOCNAME) VALUES (%1, '%2')")
                .arg(code)
                .arg(QString::fromUtf8(name)));
    Exec(d, QStringLiteral("INSERT INTO EDOCDETAIL (ID, EDOCCODE, ISEXPENSE) VALUES (%1, %2, %3)")
                .arg(++id)
                .arg(code)
                .arg(expense));
    Exec(d, QStringLiteral("INSERT INTO EDOCCARD (EDOCCODE, DOMENCODEFROM, DOMENCODETO) VALUES (%1, %2, %3)")
                .arg(code)
                .arg(from)
                .arg(to));
  };
  kind(9001, "Заявка", 24000, 11000, 1);
  kind(9002, "Отчет бухгалтерии", 11000, 24000, 0);
  kind(9003, "Письмо", 25000, 11000, 1);
  // A second detail and a second card of another receiver of one kind: it is listed once,
  // under its first card's receiver.
  Exec(d, QStringLiteral("INSERT INTO EDOCDETAIL (ID, EDOCCODE, ISEXPENSE) VALUES (%1, 9001, 1)").arg(++id));
  Exec(d, QStringLiteral("INSERT INTO EDOCCARD (EDOCCODE, DOMENCODEFROM, DOMENCODETO) VALUES (9001, 24000, 22000)"));
}

class EDocAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddKinds(f.tdb.database());
    Exec(f.tdb.database(), "INSERT INTO USERTOEDOC (USERNAME, EDOCCODE) VALUES ('CLERK', 9002)");
    f.Connect();
  }
  QTreeWidgetItem* Kind(TfrmAdminEDoc& w, int code) {
    for (QTreeWidgetItemIterator it(w.ctvFuncRights); *it; ++it)
      if (TfrmAdminEDoc::EDocCodeOf(*it) == code) return *it;
    return nullptr;
  }
  uitest::ModuleFixture f{testsupport::DbMode::Embedded};
};

TEST_F(EDocAccessTest, TheTreeGroupsKindsByExpenseAndTheOtherPartysDomain) {
  TfrmAdminEDoc w("clerk");
  w.LoadTree();
  EXPECT_EQ(w.UserName(), "CLERK");
  QTreeWidgetItem* root = w.ctvFuncRights->topLevelItem(0);
  ASSERT_EQ(root->text(0), "Все");
  ASSERT_EQ(root->childCount(), 2);
  QTreeWidgetItem* expense = root->child(0);
  EXPECT_EQ(expense->text(0), "Расходные");
  EXPECT_EQ(root->child(1)->text(0), "Доходные");
  QTreeWidgetItem* claim = Kind(w, 9001);
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->text(0), "Заявка");
  EXPECT_EQ(claim->parent()->text(0), "Бухгалтерия") << "the receiving domain of what the treasury sends";
  EXPECT_EQ(claim->parent()->parent(), expense);
  EXPECT_EQ(Kind(w, 9003)->parent(), claim->parent()) << "one node per domain";
  EXPECT_EQ(Kind(w, 9002)->parent()->text(0), "Бухгалтерия") << "the sending domain of what the treasury receives";
  EXPECT_EQ(Kind(w, 9002)->parent()->parent(), root->child(1));
  EXPECT_TRUE(w.ctvFuncRights->IsChecked(Kind(w, 9002)));
  EXPECT_FALSE(w.ctvFuncRights->IsChecked(claim));
  EXPECT_FALSE(w.ctvFuncRights->AllowCollapse());
  int kinds9001 = 0;
  for (QTreeWidgetItemIterator it(w.ctvFuncRights); *it; ++it) kinds9001 += TfrmAdminEDoc::EDocCodeOf(*it) == 9001;
  EXPECT_EQ(kinds9001, 1) << "a kind with two details is listed once";
}

TEST_F(EDocAccessTest, SavingCallsTheProcedureOncePerKind) {
  QStringList calls;
  f.dm->IBDB.setTraceHook([&](const QString& sql) {
    if (sql.contains("SP_USERTOEDOC")) calls << sql;
  });
  int leaves = 0;
  bool saveEnabledAtFirst = true;
  testsupport::ModalAnswerer answer;
  uitest::Then<TfrmAdminEDoc>(answer, [&](TfrmAdminEDoc& w) {
    EXPECT_EQ(w.windowTitle(), "Доступ к ЭД [пользователь: CLERK]");
    saveEnabledAtFirst = w.btnSave->isEnabled();
    for (QTreeWidgetItemIterator it(w.ctvFuncRights); *it; ++it)
      if ((*it)->childCount() == 0 && TfrmAdminEDoc::EDocCodeOf(*it) != 0) ++leaves;
    w.ctvFuncRights->setCurrentItem(Kind(w, 9002));
    w.ctvFuncRights->ToggleSelected();  // cleared
    w.ctvFuncRights->setCurrentItem(Kind(w, 9001));
    w.ctvFuncRights->ToggleSelected();  // ticked
    w.btnSave->click();
  });
  EXPECT_TRUE(ShowEDocAccess("clerk"));
  EXPECT_FALSE(saveEnabledAtFirst);
  EXPECT_EQ(calls.size(), leaves);
  EXPECT_EQ(Count(f.Other(), "select count(*) from USERTOEDOC where USERNAME = 'CLERK' and EDOCCODE = 9001"), 1);
  EXPECT_EQ(Count(f.Other(), "select count(*) from USERTOEDOC where USERNAME = 'CLERK' and EDOCCODE = 9002"), 0);
  EXPECT_EQ(Count(f.Other(), "select count(*) from USERTOEDOC where USERNAME = 'CLERK' and EDOCCODE = 9003"), 0);
}

}  // namespace
