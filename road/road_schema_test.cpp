// The reference selections of the outgoing packet, without the test overlay: each finance
// body's packet carries that body's included documents only, so a run over several bodies
// sends none of them twice.
#include <gtest/gtest.h>

#include "core/dm_test_helpers.h"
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
      EXPECT_EQ(dmtest::Scalar(d, sql).toString(), QLatin1String(c.ids)) << proc << " " << c.finId;
    }
  }
}

}  // namespace
