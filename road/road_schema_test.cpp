// The reference selections of the outgoing packet, without the test overlay: each finance
// body's packet carries that body's included documents only, so a run over several bodies
// sends none of them twice; the payment orders a packet carries are marked sent with its
// number in the send's transaction, and only a packet formed again carries them once more.
#include <gtest/gtest.h>

#include "core/dm_test_helpers.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

namespace {

TEST(RoadSchema, EachFinanceBodysPacketSelectsItsOwnIncludedDocuments) {
  testsupport::TestDatabase tdb(testsupport::DbMode::Embedded, /*demo=*/true, /*overlay=*/false);
  db::Database& d = tdb.database();
  dmtest::Exec(d, "update PAYMENTDOC set STATEDOCCODE = 0");
  dmtest::Exec(d, "update NOTICE set STATEDOCCODE = 0");
  for (const auto& [id, finId] : {std::pair{70001, 90100}, {70002, 90100}, {70003, 90300}}) {
    dmtest::Exec(d, QStringLiteral("insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, DOCNUMBER, DOCDATE, ALLSUMM, STATEDOCCODE) "
                                   "values (%1, 2, %2, 190000001, %1, current_date, 5, 1)").arg(id).arg(finId));
    dmtest::Exec(d, QStringLiteral("insert into NOTICE (ID, SETID, FINID, OWNERID, DOCNUMBER, STATEDOCCODE) "
                                   "values (%1, 2, %2, 190000001, %1, 1)").arg(id).arg(finId));
  }
  const struct {
    int finId;
    const char* ids;
  } cases[] = {{90100, "70001,70002"}, {90300, "70003"}, {-1, "70001,70002,70003"}, {90400, ""}};
  for (const auto& c : cases) {
    for (const char* proc : {"MAIL_SELECTPAYDOCS_FB(2, %1, 1, 190000001, 1)", "MAIL_SELECTNOTICES(2, %1, 190000001, 1, 1)"}) {
      const QString sql = QStringLiteral("select coalesce(list(ID, ','), '') from (select ID from %1 order by ID)")
                              .arg(QString::fromLatin1(proc).arg(c.finId));
      // The send's transaction, given up: nothing stays marked.
      db::Transaction t(d);
      db::Statement s(t, sql);
      s.open();
      EXPECT_EQ(s.fetch() ? s.field(0).asString() : QString(), QLatin1String(c.ids)) << proc << " " << c.finId;
      s.close();
      t.rollback();
    }
  }
  // Committed, the packet's orders are sent with its number; the next packet carries none of
  // them, the packet formed again (mode 2) all of them.
  const auto select = [&d](int mode, int packet) {
    db::Transaction t(d);
    db::Statement s(t, QStringLiteral("select coalesce(list(ID, ','), '') from (select ID from "
                                      "MAIL_SELECTPAYDOCS_FB(2, 90100, %1, 190000001, %2) order by ID)").arg(packet).arg(mode));
    s.open();
    const QString ids = s.fetch() ? s.field(0).asString() : QString();
    s.close();
    t.commit();
    return ids;
  };
  EXPECT_EQ(select(1, 7), QStringLiteral("70001,70002"));
  EXPECT_EQ(dmtest::Scalar(d, "select list(STATEDOCCODE || '/' || POSTRELNUMBER, ',') from PAYMENTDOC where ID in (70001, 70002)")
                .toString(), QStringLiteral("2/7,2/7"));
  EXPECT_EQ(select(1, 8), QString());
  EXPECT_EQ(select(2, 9), QStringLiteral("70001,70002"));
  EXPECT_EQ(dmtest::Scalar(d, "select count(*) from PAYMENTDOC where ID in (70001, 70002) and STATEDOCCODE = 2").toInt(), 2);
}

}  // namespace
