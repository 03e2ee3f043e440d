#include "core/received_messages.h"

#include <gtest/gtest.h>

#include "core/dm_test_helpers.h"
#include "tools/testsupport/test_database.h"

using dmtest::Count;
using dmtest::Exec;

namespace {

class ReceivedMessagesTest : public ::testing::Test {
 protected:
  testsupport::TestDatabase tdb;
  db::Database& db = tdb.database();
  db::Transaction rmess{db};
  db::Transaction write{db};
  ReceivedMessages messages{rmess, write};
};

TEST_F(ReceivedMessagesTest, AMessageStaysNewForEachUserOnEachComputerUntilReadThere) {
  ASSERT_TRUE(messages.UseRMess());
  Exec(db, "INSERT INTO MESS_RMAIL (ID, UNN, GUID, DATE_CREATE) VALUES (1, '190000001', '{G1}', CURRENT_TIMESTAMP)");
  Exec(db, "INSERT INTO MESS_RMAIL (ID, UNN, GUID, DATE_CREATE) VALUES (2, '190000001', '{G2}', CURRENT_TIMESTAMP)");
  Exec(db, "INSERT INTO MESS_RMAIL (ID, UNN, GUID, DATE_CREATE) VALUES (3, '200000002', '{G3}', CURRENT_TIMESTAMP)");
  Exec(db, "INSERT INTO MESS_USERS_READ (MESS_RMAIL_ID, USER_NAME, COMPUTER_NAME) VALUES (2, 'ANNA', 'COMP1')");

  const QString owner = QStringLiteral("190000001");
  EXPECT_EQ(messages.PollNewMessages(owner, QStringLiteral("ANNA"), QStringLiteral("COMP1")), QList<int>{1});
  EXPECT_EQ(messages.PollNewMessages(owner, QStringLiteral("ANNA"), QStringLiteral("COMP2")), (QList<int>{2, 1}));
  EXPECT_EQ(messages.PollNewMessages(owner, QStringLiteral("BORIS"), QStringLiteral("COMP1")), (QList<int>{2, 1}));
  EXPECT_EQ(messages.PollNewMessages(QStringLiteral("1' or '1'='1"), QStringLiteral("ANNA"), QStringLiteral("COMP1")),
            QList<int>{});
  EXPECT_FALSE(rmess.active());
}

TEST_F(ReceivedMessagesTest, MessagesOlderThanThirtyDaysAreDeletedWithTheirRows) {
  Exec(db, "INSERT INTO MESS_RMAIL (ID, UNN, DATE_CREATE) VALUES (1, '1', CURRENT_TIMESTAMP - 31)");
  Exec(db, "INSERT INTO MESS_RMAIL (ID, UNN, DATE_CREATE) VALUES (2, '1', CURRENT_TIMESTAMP - 29)");
  Exec(db, "INSERT INTO MESS_RDATA (MESS_RMAIL_ID, CAPTION) VALUES (1, 'old')");
  Exec(db, "INSERT INTO MESS_USERS_READ (MESS_RMAIL_ID, USER_NAME) VALUES (1, 'ANNA')");
  messages.DeleteOldMessages();
  EXPECT_EQ(Count(db, "SELECT LIST(ID) FROM MESS_RMAIL"), 2);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM MESS_RDATA"), 0);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM MESS_USERS_READ"), 0);
  EXPECT_FALSE(rmess.active());
}

TEST_F(ReceivedMessagesTest, WithoutTheTableMessagesAreNotUsed) {
  dmtest::DropOptionalTable(db, QStringLiteral("MESS_RMAIL"));
  EXPECT_FALSE(messages.UseRMess());
  messages.SetUseRMess(false);
  EXPECT_FALSE(messages.UseRMess());
}

}  // namespace
