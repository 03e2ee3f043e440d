// "Справочник групп" over the test database: the groups of the document's organisation, sorted by
// group, and what ОК and Отмена leave in the caller's data set.
#include "reference/ui/vbs_group_find.h"

#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>
#include <memory>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "data/memtable.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

class VbsGroupFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    db::Database& d = tdb.database();
    // Groups of an organisation, listed out of their order; another organisation's and
    // another data set's group.
    for (const char* sql : {"INSERT INTO VBSGROUP (SETID, ORGANIZATION, VBSGRP, CPB, ISDOHOD) VALUES (2, 6401, 9, 12345, 1)",
                            "INSERT INTO VBSGROUP (SETID, ORGANIZATION, VBSGRP, CPB, ISDOHOD) VALUES (2, 6401, 7, 1234, 0)",
                            "INSERT INTO VBSGROUP (SETID, ORGANIZATION, VBSGRP, CPB, ISDOHOD) VALUES (2, 6402, 8, 5555, 0)",
                            "INSERT INTO VBSGROUP (SETID, ORGANIZATION, VBSGRP, CPB, ISDOHOD) VALUES (3, 6401, 6, 6666, 0)"})
      dmtest::Exec(d, sql);
    d.close();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    grids = std::make_unique<TDMMnuGrdEh>();
    // The payment document's memory table as a caller holds it.
    doc.AddFieldDef(QStringLiteral("SETID"), data::FieldType::Integer);
    doc.AddFieldDef(QStringLiteral("ORGANIZATION"), data::FieldType::Integer);
    doc.AddFieldDef(QStringLiteral("VBSGRP"), data::FieldType::Integer);
    doc.AddFieldDef(QStringLiteral("ASSIGNMENTSYMBOL"), data::FieldType::String, 5);
    doc.CreateTable();
    doc.Open();
    doc.Append();
    doc.FieldByName(QStringLiteral("SETID")).SetAsInteger(2);
    doc.FieldByName(QStringLiteral("ORGANIZATION")).SetAsInteger(6401);
    doc.FieldByName(QStringLiteral("VBSGRP")).SetAsInteger(1);
    doc.FieldByName(QStringLiteral("ASSIGNMENTSYMBOL")).SetAsString(QStringLiteral("10101"));
    doc.Post();
  }
  void TearDown() override {
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  void SetOrganisation(int organisation) {
    doc.Edit();
    doc.FieldByName(QStringLiteral("ORGANIZATION")).SetAsInteger(organisation);
    doc.Post();
  }
  QString Symbol() { return doc.FieldByName(QStringLiteral("ASSIGNMENTSYMBOL")).AsString(); }
  int Group() { return doc.FieldByName(QStringLiteral("VBSGRP")).AsInteger(); }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
  data::MemTable doc;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(VbsGroupFindTest, TheGroupsOfTheOrganisationSortedByGroup) {
  EXPECT_EQ(TfrmVbsGroupFind::AssignmentSymbolOf(1234), QStringLiteral("01234"));
  EXPECT_EQ(TfrmVbsGroupFind::AssignmentSymbolOf(12345), QStringLiteral("12345"));
  EXPECT_EQ(TfrmVbsGroupFind::AssignmentSymbolOf(123), QStringLiteral("123"));
  EXPECT_EQ(TfrmVbsGroupFind::AssignmentSymbolOf(QVariant()), QString());

  auto w = CreateForm<TfrmVbsGroupFind>();
  w->DataSet = &doc;
  w->show();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Справочник групп"));
  QStringList groups, titles;
  for (w->ibqVbsGroup.First(); !w->ibqVbsGroup.Eof(); w->ibqVbsGroup.Next())
    groups << w->ibqVbsGroup.FieldByName(QStringLiteral("VBSGRP")).AsString();
  EXPECT_EQ(groups, (QStringList{"7", "9"})) << "the organisation's groups of the data set, by group";
  for (const auto& c : w->dbgVbsGroup->Columns) {
    titles << c->TitleCaption();
    EXPECT_EQ(c->Title.Alignment, data::Alignment::Center);
  }
  EXPECT_EQ(titles, (QStringList{"Код группы", "Код платежа", "Доходы "}));
  EXPECT_EQ(w->dbgVbsGroup->Columns[0]->Title.SortMarker, smDownEh);
  EXPECT_TRUE(w->btnOK->isDefault());
  EXPECT_EQ(w->btnOK->text(), QStringLiteral("ОК"));
  EXPECT_EQ(w->btnCancel->text(), QStringLiteral("Отмена"));
  w->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference-windows")) + QStringLiteral("/vbs_group_find.png"));
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(VbsGroupFindTest, OkWritesTheChosenGroupAndLeavesTheDocumentInEdit) {
  struct Case {
    const char* name;
    int downs;
    int group;
    const char* symbol;
  } cases[] = {{"four digits get a leading zero", 0, 7, "01234"}, {"five digits stay", 1, 9, "12345"}};
  for (const Case& c : cases) {
    testsupport::ModalAnswerer modal;
    modal.then([&](QWidget* shown) {
      auto* w = static_cast<TfrmVbsGroupFind*>(shown);
      w->dbgVbsGroup->setFocus();
      for (int i = 0; i < c.downs; ++i) QTest::keyClick(w->dbgVbsGroup->view(), Qt::Key_Down);
      QTest::keyClick(w->btnOK, Qt::Key_Space);
    });
    EXPECT_TRUE(TfrmVbsGroupFind::Execute(&doc)) << c.name;
    EXPECT_EQ(modal.answered(), 1);
    EXPECT_TRUE(doc.Editing()) << c.name << ": posting is the caller's";
    EXPECT_EQ(Group(), c.group) << c.name;
    EXPECT_EQ(Symbol(), QLatin1String(c.symbol)) << c.name;
    doc.Cancel();
  }
}

TEST_F(VbsGroupFindTest, CancelOrAnOrganisationWithoutGroupsWritesNothing) {
  {
    testsupport::ModalAnswerer modal;
    modal.then([](QWidget* shown) { static_cast<TfrmVbsGroupFind*>(shown)->btnCancel->click(); });
    EXPECT_FALSE(TfrmVbsGroupFind::Execute(&doc));
  }
  EXPECT_FALSE(doc.Editing());
  EXPECT_EQ(Group(), 1);
  EXPECT_EQ(Symbol(), QStringLiteral("10101"));

  SetOrganisation(6499);
  testsupport::ModalAnswerer modal;
  bool empty = false;
  modal.then([&](QWidget* shown) {
    auto* w = static_cast<TfrmVbsGroupFind*>(shown);
    empty = w->ibqVbsGroup.Active() && w->ibqVbsGroup.IsEmpty();
    w->btnOK->click();
  });
  EXPECT_TRUE(TfrmVbsGroupFind::Execute(&doc));
  EXPECT_TRUE(empty);
  EXPECT_FALSE(doc.Editing()) << "nothing to write";
  EXPECT_EQ(Group(), 1);
  EXPECT_EQ(Symbol(), QStringLiteral("10101"));
  EXPECT_TRUE(boxes.asked().isEmpty());
}

}  // namespace
