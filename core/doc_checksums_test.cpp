#include "core/doc_checksums.h"

#include <gtest/gtest.h>

#include "core/dm_test_helpers.h"
#include "tools/testsupport/test_database.h"

using dmtest::Exec;
using dmtest::Scalar;

namespace {

class DocChecksumsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Exec(db, "INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, DOCNUMBER, DOCDATE, ALLSUMM, ASSIGNMENT, "
             "STATEDOCCODE, STATEDATE, USERNAME) VALUES (7, 2, 90100, 190000001, 15, '2026-03-01', 120.50, "
             "'За O''Neil \"услуги\"', 0, NULL, 'ANNA')");
    Exec(db, "INSERT INTO PAYMENTDOCSCORES (ID, MASTERID, CHAPTER, ARTICLE, TOTALSUM) VALUES (70, 7, 10, 1, 100)");
    Exec(db, "INSERT INTO PAYMENTDOCSCORES (ID, MASTERID, CHAPTER, ARTICLE, TOTALSUM) VALUES (71, 7, 10, 2, 20.50)");
  }
  QString StoredCrc(const char* table, int id) {
    return Scalar(db, QStringLiteral("SELECT CRC FROM %1 WHERE ID = %2").arg(QLatin1String(table)).arg(id)).toString();
  }

  testsupport::TestDatabase tdb;
  db::Database& db = tdb.database();
  db::Transaction sql{db};
  db::Transaction sign{db};
  DocChecksums sums{db, sql, sign};
};

TEST_F(DocChecksumsTest, StateAndUserChangesKeepTheControlNumberAndTheSumDoesNot) {
  ASSERT_TRUE(sums.UpdateDocCRC(7));
  const QString crc = StoredCrc("PAYMENTDOC", 7);
  EXPECT_NE(crc, QStringLiteral("0"));
  EXPECT_NE(StoredCrc("PAYMENTDOCSCORES", 70), QStringLiteral("0"));
  EXPECT_NE(StoredCrc("PAYMENTDOCSCORES", 70), StoredCrc("PAYMENTDOCSCORES", 71));
  EXPECT_TRUE(sums.CheckDocCRC(7));

  Exec(db, "UPDATE PAYMENTDOC SET STATEDOCCODE = 3, STATEDATE = CURRENT_TIMESTAMP, USERNAME = 'BORIS', "
           "USERCODE = 4, CRYPTDATA = x'0102' WHERE ID = 7");
  EXPECT_TRUE(sums.CheckDocCRC(7));
  EXPECT_EQ(StoredCrc("PAYMENTDOC", 7), crc);

  Exec(db, "UPDATE PAYMENTDOC SET ALLSUMM = 120.51 WHERE ID = 7");
  EXPECT_FALSE(sums.CheckDocCRC(7));
  EXPECT_FALSE(sql.active());
  EXPECT_FALSE(sign.active());
}

TEST_F(DocChecksumsTest, ALineChecksumFollowsItsLine) {
  ASSERT_TRUE(sums.UpdateDocCRC(7));
  const QString line = StoredCrc("PAYMENTDOCSCORES", 70);
  Exec(db, "UPDATE PAYMENTDOCSCORES SET TOTALSUM = 99 WHERE ID = 70");
  EXPECT_TRUE(sums.CheckDocCRC(7)) << "the document itself is unchanged";
  EXPECT_NE(StoredCrc("PAYMENTDOCSCORES", 70), line) << "lines are stored anew after a good check";
  EXPECT_TRUE(sums.UpdateScoresCRC(12345)) << "a document without lines";
}

TEST_F(DocChecksumsTest, OnlyAStoredZeroPassesWithoutAChecksumAndAMissingDocumentFails) {
  EXPECT_EQ(StoredCrc("PAYMENTDOC", 7), QStringLiteral("0"));
  EXPECT_TRUE(sums.CheckDocCRC(7));
  const struct { const char* stored; bool passes; } cases[] = {
      {"NULL", false}, {"''", false}, {"' '", false}, {"'0'", true}, {"'12345'", false},
  };
  for (const auto& c : cases) {
    Exec(db, QStringLiteral("UPDATE PAYMENTDOC SET CRC = %1 WHERE ID = 7").arg(QLatin1String(c.stored)));
    EXPECT_EQ(sums.CheckDocCRC(7), c.passes) << c.stored;
    EXPECT_FALSE(sign.active()) << c.stored;
  }
  EXPECT_FALSE(sums.CheckDocCRC(8));
  EXPECT_FALSE(sums.UpdateDocCRC(8));
}

TEST_F(DocChecksumsTest, ADatabaseWithoutChecksumsPassesEverything) {
  Exec(db, "ALTER TABLE PAYMENTDOC DROP CRC");
  EXPECT_TRUE(sums.UpdateDocCRC(7));
  EXPECT_TRUE(sums.CheckDocCRC(7));
  EXPECT_TRUE(sums.CheckDocCRC(8));
}

}  // namespace
