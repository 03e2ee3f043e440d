#include "core/workstations.h"

#include <gtest/gtest.h>

#include "core/dm_rules.h"
#include "core/dm_test_helpers.h"
#include "tools/testsupport/test_database.h"

using dmtest::Count;
using dmtest::Exec;
using dmtest::Scalar;

namespace {

class WorkstationsTest : public ::testing::Test {
 protected:
  WorkstationsTest() {
    ws.SetErrorLog([this](const QString& text) { errors << text; });
    id.FinId = 90100;
    id.AppVers = QStringLiteral("1");
    id.FbVers = QStringLiteral("3.0.11");
    id.DbGuid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    id.ComputerName = QStringLiteral("COMP-A");
    id.WinVer = OsVersionText();
    id.Caption = QStringLiteral("Orvane - ГУ \"Учреждение\" (O'Neil)");
    id.Unn = QStringLiteral("190000001");
  }

  testsupport::TestDatabase tdb;
  db::Database& db = tdb.database();
  db::Transaction write{db};
  Workstations ws{write};
  WorkstationIdentity id;
  QStringList errors;
};

TEST_F(WorkstationsTest, TheSameWorkstationTouchesItsRowAndANewBuildAddsOne) {
  ASSERT_TRUE(ws.UseWorkSt());
  ws.UpdateWorkstation(id);
  ASSERT_EQ(Count(db, "SELECT count(*) FROM WORKSTATIONS"), 1);
  EXPECT_EQ(Scalar(db, "SELECT CAPTION FROM WORKSTATIONS").toString(), Workstations::StoredForm(id).Caption);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM WORKSTATIONS WHERE TASK = 24000 AND DATE_UPDAPP = LASTDATEON"), 1);
  Exec(db, "UPDATE WORKSTATIONS SET LASTDATEON = '2000-01-01'");

  ws.UpdateWorkstation(id);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM WORKSTATIONS"), 1);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM WORKSTATIONS WHERE LASTDATEON > '2001-01-01'"), 1);

  id.AppVers = QStringLiteral("2");
  ws.UpdateWorkstation(id);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM WORKSTATIONS"), 2);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_FALSE(write.active());
}

TEST_F(WorkstationsTest, ErrorsGoToTheLog) {
  id.WinVer = QString(60, QLatin1Char('9'));  // longer than the column
  ws.UpdateWorkstation(id);
  EXPECT_EQ(errors.size(), 1);
  EXPECT_FALSE(write.active());
  EXPECT_EQ(Count(db, "SELECT count(*) FROM WORKSTATIONS"), 0);
}

TEST_F(WorkstationsTest, WithoutTheTableNothingIsWritten) {
  dmtest::DropOptionalTable(db, QStringLiteral("WORKSTATIONS"));
  EXPECT_FALSE(ws.UseWorkSt());
  ws.UpdateWorkstation(id);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WorkstationsTest, DbGuidIsCreatedRepairedAndKept) {
  const QString created = ws.DBGUID();
  EXPECT_TRUE(dmrules::IsBracedGuid(created));
  EXPECT_EQ(Scalar(db, "SELECT PARAMVALUE FROM DBSETTINGS WHERE PARAMNAME = 'DBGUID'").toString(), created);
  EXPECT_EQ(ws.DBGUID(), created);

  Exec(db, "UPDATE DBSETTINGS SET PARAMVALUE = '6F9619FF-8B86-D011-B42D-00C04FC964FF' WHERE PARAMNAME = 'DBGUID'");
  ws.ForgetDBGUID();
  const QString repaired = ws.DBGUID();
  EXPECT_TRUE(dmrules::IsBracedGuid(repaired));
  EXPECT_NE(repaired, created);
  EXPECT_EQ(Scalar(db, "SELECT PARAMVALUE FROM DBSETTINGS WHERE PARAMNAME = 'DBGUID'").toString(), repaired);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM DBSETTINGS WHERE PARAMNAME = 'DBGUID'"), 1);

  ws.ForgetDBGUID();
  EXPECT_EQ(ws.DBGUID(), repaired) << "a well-formed value is kept";
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WorkstationsTest, DbGuidWithoutSettingsTableIsEmptyAndLogged) {
  dmtest::DropOptionalTable(db, QStringLiteral("DBSETTINGS"));
  EXPECT_EQ(ws.DBGUID(), QString());
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[1].startsWith(QStringLiteral("DBSETTINGS: ")));
  EXPECT_FALSE(write.active());
}

}  // namespace
