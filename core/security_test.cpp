#include "core/security.h"

#include <QMap>
#include <gtest/gtest.h>

#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

namespace {

// Stands in for the USERS table.
class UsersTable : public UserRightsSource {
 public:
  std::optional<qint64> SharesOf(const QString& name) override {
    asked.append(name);
    if (!rows.contains(name)) return std::nullopt;
    return rows.value(name);
  }
  QMap<QString, qint64> rows;
  QStringList asked;
};

TEST(SecurityMgr, HasRightForEveryBitAndNothingOutside) {
  TSecurityMgr mgr;
  EXPECT_FALSE(mgr.HasRight(0));
  for (int bit = 0; bit < 16; ++bit) {
    mgr.SetRights(qint64(1) << bit);
    for (int right = 0; right < 16; ++right) EXPECT_EQ(mgr.HasRight(quint8(right)), right == bit) << bit << "/" << right;
  }
  mgr.SetRights(0xFFFF);
  for (int right = 16; right < 256; ++right) EXPECT_FALSE(mgr.HasRight(quint8(right))) << right;
  EXPECT_TRUE(mgr.HasRight(0));
  EXPECT_TRUE(mgr.HasRight(14));
  EXPECT_TRUE(mgr.HasRight(15));
}

TEST(SecurityMgr, ConversionsKeepTheLowest16Bits) {
  TSecurityMgr mgr;
  mgr.SetRights(0x12345);  // above 65535: only its lowest 16 bits count
  EXPECT_EQ(mgr.Rights, 0x2345);
  EXPECT_EQ(mgr.IntToRights(0x1FFFF), 0xFFFF);
  EXPECT_EQ(mgr.IntToRights(-1), 0xFFFF);
  EXPECT_EQ(mgr.RightsToInt(0xFFFF), 65535);
  EXPECT_EQ(mgr.RightsToInt(mgr.IntToRights(0x0206)), 0x0206);
}

TEST(SecurityMgr, LoadsTheStoredRightsOfTheUpperCasedName) {
  UsersTable users;
  users.rows[QString::fromUtf8("ИВАНОВ")] = (1 << urDocEdit) | (1 << urSign) | 0x70000;
  TSecurityMgr mgr;
  mgr.LoadRights(users, QString::fromUtf8("Иванов"));
  EXPECT_EQ(users.asked, QStringList({QString::fromUtf8("ИВАНОВ")}));
  EXPECT_TRUE(mgr.HasRight(urDocEdit));
  EXPECT_TRUE(mgr.HasRight(urSign));
  EXPECT_FALSE(mgr.HasRight(urAdmin));
  // A user without a row keeps no rights from the one before.
  mgr.LoadRights(users, "stranger");
  EXPECT_EQ(mgr.Rights, 0);
}

// The rights as the users window stores them, read back from a fresh database.
TEST(SecurityMgr, LoadsRightsStoredInTheDatabase) {
  testsupport::TestDatabase tdb;
  db::Transaction t(tdb.database());
  auto store = [&](const QString& name, qint64 shares) {
    db::Statement call(t, QStringLiteral("EXECUTE PROCEDURE SP_USER_RIGHTS :USERNAME, :SHARES, :OWNERID"));
    call.param(QStringLiteral("USERNAME")).setString(name);
    call.param(QStringLiteral("SHARES")).setInt(shares);
    call.param(QStringLiteral("OWNERID")).setNull();
    call.execute();
  };
  store(QString::fromUtf8("Петров"), (1 << urMailIn) | (1 << urExport) | (1 << 15));
  store(QStringLiteral("big"), 0x10000 | (1 << urAdmin));
  t.commit();

  db::Transaction read(tdb.database());
  DbUserRightsSource users(read);
  TSecurityMgr mgr;
  mgr.LoadRights(users, QString::fromUtf8("петров"));
  EXPECT_EQ(mgr.Rights, (1 << urMailIn) | (1 << urExport) | (1 << 15));
  for (int right = 0; right < 16; ++right)
    EXPECT_EQ(mgr.HasRight(quint8(right)), right == urMailIn || right == urExport || right == 15) << right;
  EXPECT_FALSE(mgr.HasRight(16));
  mgr.LoadRights(users, QStringLiteral("BIG"));
  EXPECT_EQ(mgr.Rights, 1 << urAdmin);
  mgr.LoadRights(users, QStringLiteral("nobody"));
  EXPECT_EQ(mgr.Rights, 0);

  db::Statement names(read, QStringLiteral("select count(*) from SHARING"));
  names.open();
  ASSERT_TRUE(names.fetch());
  EXPECT_EQ(names.field(0).asInt(), 13);
}

}  // namespace
