#include <gtest/gtest.h>

#include "core/ui/org_picker.h"
#include "core/ui/sel_domen.h"
#include "core/ui/ui_test_helpers.h"
#include "core/ui/unp_list.h"

namespace {

using dmtest::Exec;

class PickersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::Database& d = f.tdb.database();
    // A second owner, whose number is no number, and a second organisation of the demo owner.
    Exec(d,
         "INSERT INTO BO (FINID, ORGANIZATION, NAME, UNN, BUDGET, TREASURYCODE) VALUES "
         "(90100, 1002, 'Второе учреждение', '190000001', 1, 1300)");
    Exec(d,
         "INSERT INTO BO (FINID, ORGANIZATION, NAME, UNN, BUDGET, TREASURYCODE) VALUES "
         "(90100, 0, 'Без кода', '190000001', 1, 1300)");
    Exec(d,
         "INSERT INTO BO (FINID, ORGANIZATION, NAME, UNN, BUDGET, TREASURYCODE) VALUES "
         "(90100, 2001, 'Чужое учреждение', '190000002', 1, 1300)");
    Exec(d,
         "INSERT INTO BO (FINID, ORGANIZATION, NAME, UNN, BUDGET, TREASURYCODE) VALUES "
         "(90200, 3001, 'Другой бюджет', '190000001', 2, 1300)");
    Exec(d,
         "INSERT INTO MAINOPTIONS (UNN, BUDGET, TREASURYCODE, ORGANIZATION, NAME) VALUES "
         "('A12345678', 1, 1300, 1, 'Владелец без числа')");
    f.Connect();
  }
  // Moves the picker's list to the owner and answers with the button.
  static void Choose(TfrmUnpList& w, const QString& unn, bool tick, QPushButton* button) {
    w.dsMain.GetDataSet()->Locate("UNN", unn);
    if (tick) w.ChBDef->setChecked(true);
    button->click();
  }
  uitest::ModuleFixture f{testsupport::DbMode::Embedded};
};

TEST_F(PickersTest, TickingTheDefaultAndCancellingChangesOnlyTheModule) {
  f.dm->DefaultUnp = 0;
  int unp = 0, def = 0;
  QString name;
  testsupport::ModalAnswerer cancel;
  uitest::Then<TfrmUnpList>(cancel, [](TfrmUnpList& w) { Choose(w, "190000001", true, w.btnCancel); });
  EXPECT_FALSE(SelectOwnerUnp(unp, def, name));
  EXPECT_EQ(f.dm->DefaultUnp, 190000001) << "at once";
  EXPECT_FALSE(AppIni->ValueExists("DOP", "DefUnp")) << "the settings file stays";
  EXPECT_FALSE(f.dm->ibqUnpList.Active());
}

TEST_F(PickersTest, ConfirmingADefaultWritesItUnderTheDatabasesListKey) {
  AppIni->WriteString("ListBases", "Ostrel", "1");
  f.dm->IBDB.setDatabaseName("LOCALHOST:Ostrel");  // the name only: the connection is open
  int unp = 0, def = 0;
  QString name;
  bool tickedFor190 = false;
  f.dm->DefaultUnp = 190000001;
  testsupport::ModalAnswerer pick;
  uitest::Then<TfrmUnpList>(pick, [&](TfrmUnpList& w) {
    EXPECT_EQ(w.windowTitle(), "Выберите УНП");
    EXPECT_EQ(w.dbgMain->Columns[0]->Title.Caption, "УНП");
    w.dsMain.GetDataSet()->Locate("UNN", "190000001");
    tickedFor190 = w.ChBDef->isChecked();  // the current row is the default owner
    w.btnOK->click();
  });
  EXPECT_TRUE(SelectOwnerUnp(unp, def, name));
  EXPECT_TRUE(tickedFor190);
  EXPECT_EQ(unp, 190000001);
  EXPECT_EQ(def, 190000001);
  EXPECT_EQ(name, "ГУ \"Демонстрационное учреждение\"");
  EXPECT_EQ(AppIni->ReadString("DOP", "DefUnp", ""), "190000001");
  EXPECT_EQ(AppIni->ReadString("ListBases", "Ostrel", ""), "190000001");
}

TEST_F(PickersTest, ANonNumericOwnerLeavesTheUnpAlone) {
  int unp = 777, def = 0;
  QString name;
  testsupport::ModalAnswerer ok;
  uitest::Then<TfrmUnpList>(ok, [](TfrmUnpList& w) { Choose(w, "A12345678", false, w.btnOK); });
  EXPECT_TRUE(SelectOwnerUnp(unp, def, name));
  EXPECT_EQ(unp, 777);
  EXPECT_EQ(name, "Владелец без числа");
  EXPECT_EQ(def, -1) << "no default ticked";
}

TEST_F(PickersTest, TheDefaultOwnersRowIsHighlighted) {
  f.dm->DefaultUnp = 190000001;
  EXPECT_EQ(TfrmUnpList::RowBackground("190000001", 2, false, 0xFFFFFF), 0x00EBF4EBu);
  EXPECT_FALSE(TfrmUnpList::RowBackground("190000001", 2, true, 0xFFFFFF).has_value()) << "selected and focused";
  EXPECT_TRUE(TfrmUnpList::RowBackground("190000002", 1, false, 0xFFFFFF).has_value()) << "odd rows are tinted";
  EXPECT_FALSE(TfrmUnpList::RowBackground("190000002", 2, false, 0xFFFFFF).has_value());
}

TEST_F(PickersTest, AUsersDefaultUnpComesFromTheOrganisationsRegister) {
  int unp = 0;
  bool boxShown = true;
  testsupport::ModalAnswerer ok;
  uitest::Then<TfrmUnpList>(ok, [&](TfrmUnpList& w) {
    boxShown = !w.ChBDef->isHidden();
    w.dsMain.GetDataSet()->Locate("UNN", "190000002");
    w.btnOK->click();
  });
  EXPECT_TRUE(PickUserUnp(unp));
  EXPECT_EQ(unp, 190000002);
  EXPECT_FALSE(boxShown) << "the program's default is not chosen here";
  EXPECT_FALSE(f.dm->ibqUnpList2.Active());
}

TEST_F(PickersTest, TheOrganisationPickerListsTheRowsBudgetAndUnpOnly) {
  data::MemTable row;
  row.AddFieldDef("Budget", data::FieldType::Integer);
  row.AddFieldDef("UNN", data::FieldType::String, 12);
  row.AddFieldDef("Organization", data::FieldType::Integer);
  row.CreateTable();
  row.Open();
  row.Append();
  row.FieldByName("Budget").SetAsInteger(1);
  row.FieldByName("UNN").SetAsString("190000001");
  row.FieldByName("Organization").SetAsInteger(1002);
  row.Post();
  QList<int> listed;
  int current = 0;
  {
    testsupport::ModalAnswerer choose;
    uitest::Then<TfrmOrg>(choose, [&](TfrmOrg& w) {
      EXPECT_EQ(w.windowTitle(), "Выбор организации");
      current = w.ibqOrg.FieldByName("ORGANIZATION").AsInteger();
      for (w.ibqOrg.First(); !w.ibqOrg.Eof(); w.ibqOrg.Next())
        listed << w.ibqOrg.FieldByName("ORGANIZATION").AsInteger();
      w.ibqOrg.Locate("ORGANIZATION", 1001);
      w.btnOK->click();
    });
    EXPECT_TRUE(SelectOrganization(&row));
  }
  EXPECT_EQ(listed, (QList<int>{0, 1001, 1002}));
  EXPECT_EQ(current, 1002) << "the row's own organisation is current";
  EXPECT_EQ(row.State(), data::DataSetState::Edit);
  EXPECT_EQ(row.FieldByName("Organization").AsInteger(), 1001);
  row.Post();

  testsupport::ModalAnswerer zero;
  uitest::Then<TfrmOrg>(zero, [](TfrmOrg& w) {
    w.ibqOrg.Locate("ORGANIZATION", 0);
    w.btnOK->click();
  });
  EXPECT_TRUE(SelectOrganization(&row));
  EXPECT_EQ(row.State(), data::DataSetState::Browse) << "a code of 0 changes nothing";
  EXPECT_EQ(row.FieldByName("Organization").AsInteger(), 1001);
}

TEST_F(PickersTest, TheDomainPickerListsOnlyDomainsWithoutFolders) {
  {
    TfrmSelDomen closed;
    EXPECT_FALSE(closed.QrDomens.Active()) << "without the folder rows nothing is listed";
  }
  f.dm->ibqMailPath.Open();
  f.dm->ibqMailPath.Locate("DOMENCODE", 11000);
  TfrmSelDomen w;
  EXPECT_EQ(w.Condition(), "DomenCode not in (11000, 24000, 25000)");
  EXPECT_EQ(f.dm->ibqMailPath.FieldByName("DOMENCODE").AsInteger(), 11000) << "the folder rows keep their place";
  ASSERT_TRUE(w.QrDomens.Active());
  QList<int> codes;
  for (w.QrDomens.First(); !w.QrDomens.Eof(); w.QrDomens.Next())
    codes << w.QrDomens.FieldByName("DOMENCODE").AsInteger();
  EXPECT_FALSE(codes.contains(24000));
  EXPECT_FALSE(codes.contains(11000));
  EXPECT_TRUE(codes.contains(22000));
  EXPECT_FALSE(w.QrDomens.FieldByName("ID").Visible());
  w.QrDomens.Locate("DOMENCODE", 22000);
  EXPECT_EQ(w.DomenCode(), 22000);
}

}  // namespace
