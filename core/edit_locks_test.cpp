#include "core/edit_locks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "core/dm_test_helpers.h"
#include "db/error.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

using dmtest::Count;
using dmtest::Exec;

namespace {

// One workstation: its own attachment as its own user, with the role the program uses,
// which sees no other attachment; the holders are asked after as the server administrator.
struct Workstation {
  Workstation(const QString& connection, const QString& user, const QString& computer)
      : database(connection), lockTransaction(database, EditLocks::TransactionParams()), locks(database, lockTransaction) {
    database.setUser(user);
    database.setPassword(QStringLiteral("pw"));
    database.setRole(QStringLiteral("ORVANE_USER"));
    database.open();
    locks.SetComputerName(computer);
    locks.SetMonitorLogin([] { return EditLocks::MonitorLogin{testsupport::ServerUser(), testsupport::ServerPassword()}; });
  }
  db::Database database;
  db::Transaction lockTransaction;
  EditLocks locks;
};

// Two users on the private server, each on a workstation of their own.
class EditLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVANE_REQUIRE_SERVER();
    tdb = std::make_unique<testsupport::TestDatabase>(testsupport::DbMode::Server);
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    userA = QStringLiteral("LOCKA_") + tag;
    userB = QStringLiteral("LOCKB_") + tag;
    for (const QString& u : {userA, userB}) Exec(tdb->database(), QStringLiteral("CREATE USER %1 PASSWORD 'pw'").arg(u));
    a = std::make_unique<Workstation>(tdb->connectionString(), userA, QStringLiteral("COMP-A"));
    b = std::make_unique<Workstation>(tdb->connectionString(), userB, QStringLiteral("COMP-B"));
  }
  void TearDown() override {
    a.reset();
    b.reset();
    if (tdb)
      for (const QString& u : {userA, userB}) {
        try {
          Exec(tdb->database(), QStringLiteral("DROP USER %1").arg(u));
        } catch (const db::Error&) {
        }
      }
  }
  qint64 LockRows() { return Count(tdb->database(), "SELECT count(*) FROM DOCLOCKS"); }

  std::unique_ptr<testsupport::TestDatabase> tdb;
  QString userA, userB;
  std::unique_ptr<Workstation> a, b;
};

TEST_F(EditLocksTest, AnotherUserSeesTheLockAndWhoHoldsIt) {
  ASSERT_TRUE(a->locks.UseLocks());
  EXPECT_NE(a->locks.AttachmentId(), b->locks.AttachmentId());
  EXPECT_TRUE(a->locks.LockDoc(7, 1));
  EXPECT_TRUE(a->locks.IsDocLockedByMe(7, 1));
  EXPECT_FALSE(a->locks.IsDocLockedByOther(7, 1));
  EXPECT_TRUE(b->locks.IsDocLockedByOther(7, 1));
  EXPECT_FALSE(b->locks.IsDocLockedByMe(7, 1));
  EXPECT_FALSE(b->locks.IsDocLockedByOther(7, 31)) << "another kind of document";

  testsupport::MessageBoxAnswerer answerer;
  b->locks.WarnDocLocked(7, 1);
  ASSERT_EQ(answerer.asked().size(), 1);
  const QString text = answerer.asked()[0].text;
  const QRegularExpression expected(QStringLiteral(
      "^\\r\\nВНИМАНИЕ !!!! \\r\\nДокумент заблокирован другим пользователем для изменения:\\r\\n"
      "\\tКомпьютер: COMP-A\\r\\n\\tПользователь: %1\\r\\n"
      "\\tДата и время начала блокировки: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d  $")
                                          .arg(userA));
  EXPECT_TRUE(expected.match(text).hasMatch()) << text.toStdString();
  EXPECT_EQ(answerer.asked()[0].flags, mb::OK | mb::ICONWARNING);

  // B's clean-up keeps A's live lock, and B cannot take it.
  b->locks.DeleteStaleLocks();
  EXPECT_EQ(LockRows(), 1);
  EXPECT_FALSE(b->locks.LockDoc(7, 1));
  EXPECT_EQ(LockRows(), 1);

  EXPECT_TRUE(a->locks.UnlockDoc(7, 1));
  EXPECT_FALSE(b->locks.IsDocLockedByOther(7, 1));
  EXPECT_TRUE(b->locks.LockDoc(7, 1));
}

TEST_F(EditLocksTest, ALockOfAGoneAttachmentNoLongerCountsAndIsRemoved) {
  ASSERT_TRUE(a->locks.LockDoc(7, 1));
  a->database.close();  // switched off without unlocking
  EXPECT_EQ(LockRows(), 1);
  testsupport::MessageBoxAnswerer answerer;
  b->locks.WarnDocLocked(7, 1);
  EXPECT_TRUE(answerer.asked().isEmpty()) << "a vanished lock shows nothing";
  EXPECT_FALSE(b->locks.IsDocLockedByOther(7, 1));
  EXPECT_EQ(LockRows(), 0);
  EXPECT_TRUE(b->locks.LockDoc(7, 1));
}

// A row of an attachment newer than any the server shows was written a moment ago by one
// that has just attached; an old one (of a database restored from a copy, whose attachments
// are numbered anew) belongs to nobody.
TEST_F(EditLocksTest, ARowOfANewerAttachmentCountsOnlyWhileItIsFresh) {
  const qint64 newer = b->locks.AttachmentId() + 1000000;
  Exec(tdb->database(), QStringLiteral("INSERT INTO DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE, DATE_LOCK) "
                                       "VALUES ('NEW', 'NEW', %1, 7, 1, CURRENT_TIMESTAMP)")
                            .arg(newer));
  Exec(tdb->database(), QStringLiteral("INSERT INTO DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE, DATE_LOCK) "
                                       "VALUES ('OLD', 'OLD', %1, 8, 1, DATEADD(-2 HOUR TO CURRENT_TIMESTAMP))")
                            .arg(newer + 1));
  EXPECT_TRUE(a->locks.IsDocLockedByOther(7, 1));
  EXPECT_FALSE(a->locks.LockDoc(7, 1));
  EXPECT_FALSE(a->locks.IsDocLockedByOther(8, 1));
  EXPECT_TRUE(a->locks.LockDoc(8, 1));
  EXPECT_EQ(Count(tdb->database(), "SELECT count(*) FROM DOCLOCKS WHERE HOSTNAME = 'OLD'"), 0);
}

TEST_F(EditLocksTest, OneLockPerKindOfDocument) {
  ASSERT_TRUE(a->locks.LockDoc(7, 1));
  ASSERT_TRUE(a->locks.LockDoc(9, 31));
  ASSERT_TRUE(a->locks.LockDoc(8, 1));  // releases 7
  EXPECT_FALSE(b->locks.IsDocLockedByOther(7, 1));
  EXPECT_TRUE(b->locks.IsDocLockedByOther(8, 1));
  EXPECT_TRUE(b->locks.IsDocLockedByOther(9, 31));
  EXPECT_EQ(LockRows(), 2);
}

TEST_F(EditLocksTest, AfterAReconnectLocksCarryTheLiveAttachment) {
  const qint64 before = a->locks.AttachmentId();
  a->database.close();
  a->database.open();
  a->locks.ForgetAttachment();
  ASSERT_TRUE(a->locks.LockDoc(7, 1));
  EXPECT_NE(a->locks.AttachmentId(), before);
  EXPECT_TRUE(b->locks.IsDocLockedByOther(7, 1)) << "not taken for a stale lock";
}

TEST_F(EditLocksTest, TwoWorkstationsRacingForOneDocumentGiveItToExactlyOne) {
  for (int doc = 100; doc < 110; ++doc) {
    std::atomic<int> ready{0};
    bool gotA = false, gotB = false;
    auto race = [&](Workstation& w, bool& got) {
      w.locks.AttachmentId();  // both start from the insert, not from the first read
      ++ready;
      while (ready < 2) std::this_thread::yield();
      got = w.locks.LockDoc(doc, 1);
    };
    std::thread ta(race, std::ref(*a), std::ref(gotA));
    std::thread tb(race, std::ref(*b), std::ref(gotB));
    ta.join();
    tb.join();
    EXPECT_NE(gotA, gotB) << "document " << doc;
    EXPECT_EQ(Count(tdb->database(), QStringLiteral("SELECT count(*) FROM DOCLOCKS WHERE DOC_ID = %1").arg(doc)), 1);
  }
}

TEST_F(EditLocksTest, ALockBeingTakenElsewhereIsWaitedFor) {
  // B is between its insert and its commit when A asks for the same document.
  db::Transaction pending(b->database);
  {
    db::Statement s(pending, QStringLiteral("INSERT INTO DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) "
                                            "VALUES ('COMP-B', :U, current_connection, 7, 1)"));
    s.param(QStringLiteral("U")).setString(userB);
    s.execute();
  }
  a->locks.AttachmentId();
  bool got = true;
  std::thread t([&] { got = a->locks.LockDoc(7, 1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pending.commit();
  t.join();
  EXPECT_FALSE(got);
  EXPECT_EQ(LockRows(), 1);
}

TEST_F(EditLocksTest, ARowThatAnotherWorkstationIsRemovingCountsAsGoneAndLockingNeverThrows) {
  qint64 gone = 0;
  {
    auto d = tdb->newAttachment();
    d->open();
    gone = dmtest::Scalar(*d, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
  }
  for (int doc : {7, 8})
    Exec(tdb->database(), QStringLiteral("INSERT INTO DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) "
                                         "VALUES ('GONE', 'GONE', %1, %2, 1)")
                              .arg(gone)
                              .arg(doc));
  // B is removing the rows of the gone attachment when A opens the documents.
  db::Transaction removing(b->database);
  {
    db::Statement s(removing, QStringLiteral("DELETE FROM DOCLOCKS WHERE ATTACH_ID = :A"));
    s.param(QStringLiteral("A")).setInt(gone);
    s.execute();
  }
  QStringList errors;
  a->locks.SetErrorLog([&errors](const QString& text) { errors << text; });
  bool other = true, got = false;
  std::thread t([&] {
    other = a->locks.IsDocLockedByOther(7, 1);
    got = a->locks.LockDoc(7, 1);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  removing.rollback();  // B gave up: the rows are back, still of a gone attachment
  t.join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(got);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  EXPECT_TRUE(b->locks.IsDocLockedByOther(7, 1));

  // A database error is answered as another's lock, logged, and leaves no row behind.
  Exec(tdb->database(), "CREATE EXCEPTION EXC_LOCK_TEST 'refused'");
  Exec(tdb->database(), "CREATE TRIGGER DOCLOCKS_REFUSE FOR DOCLOCKS BEFORE INSERT AS BEGIN "
                        "IF (NEW.DOC_ID = 9) THEN EXCEPTION EXC_LOCK_TEST; END");
  EXPECT_FALSE(a->locks.LockDoc(9, 31));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QLatin1String("refused"))) << errors[0].toStdString();
  EXPECT_EQ(Count(tdb->database(), "SELECT count(*) FROM DOCLOCKS WHERE DOC_ID = 9"), 0);
}

TEST_F(EditLocksTest, TheRoleAloneSeesNoOtherAttachment) {
  // Without the administrator's view every other holder would look gone.
  EXPECT_EQ(Count(a->database, "SELECT count(*) FROM MON$ATTACHMENTS"), 1);
  ASSERT_TRUE(a->locks.LockDoc(7, 1));
  EXPECT_TRUE(b->locks.IsDocLockedByOther(7, 1));
  b->locks.DeleteStaleLocks();
  EXPECT_EQ(LockRows(), 1);
}

// Lines of a probe's output up to the one it answers with.
QString Answer(QProcess& p) {
  QElapsedTimer waited;
  waited.start();
  QString errors;
  while (waited.elapsed() < 30000) {
    if (!p.canReadLine() && !p.waitForReadyRead(100)) {
      if (p.state() == QProcess::NotRunning) break;
      continue;
    }
    while (p.canReadLine()) {
      const QString line = QString::fromUtf8(p.readLine()).trimmed();
      if (line.startsWith(QLatin1String("error "))) {
        errors += line + u'\n';
        continue;
      }
      return errors + line;
    }
  }
  return errors + QStringLiteral("no answer: ") + QString::fromUtf8(p.readAllStandardError());
}

// Two programs open one document in the same instant, round after round, with the rows of
// gone attachments (a killed session's, and the last round's holder's) removed by both at
// once: each round has exactly one holder and neither sees an error.
TEST_F(EditLocksTest, TwoProgramsOpeningOneDocumentAtOnceGiveItToExactlyOne) {
  QList<qint64> gone;
  for (int i = 0; i < 3; ++i) {
    auto d = tdb->newAttachment();
    d->open();
    gone << dmtest::Scalar(*d, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").toLongLong();
  }
  const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/core_test_probe");
  QProcess pa, pb;
  QProcess* probes[] = {&pa, &pb};
  const QString users[] = {userA, userB};
  for (int i = 0; i < 2; ++i) {
    probes[i]->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probes[i]->start(probe, {QStringLiteral("lock-rounds"), tdb->connectionString(), users[i], QStringLiteral("pw"),
                             testsupport::ServerPassword()});
    ASSERT_TRUE(probes[i]->waitForStarted());
  }
  for (QProcess* p : probes) ASSERT_EQ(Answer(*p), QStringLiteral("ready"));

  QElapsedTimer elapsed;
  elapsed.start();
  int rounds = 0;
  for (int doc = 1000; elapsed.elapsed() < 4000 || rounds < 8; ++doc, ++rounds) {
    // Killed sessions held many documents, this one among them: removing their rows takes
    // long enough for both programs to be at it at once.
    Exec(tdb->database(), QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000) DO BEGIN "
                                         "INSERT INTO DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) "
                                         "VALUES ('GONE', 'GONE', IIF(MOD(:I, 2) = 0, %1, %2), IIF(:I = 0, %3, 5000 + :I), 1); "
                                         "I = I + 1; END END")
                              .arg(gone[0])
                              .arg(gone[1])
                              .arg(doc));
    const QByteArray command = "lock " + QByteArray::number(doc) + '\n';
    pa.write(command);
    pb.write(command);
    pa.waitForBytesWritten();
    pb.waitForBytesWritten();
    const QString answers[] = {Answer(pa), Answer(pb)};
    const int holders = int(answers[0] == QLatin1String("mine")) + int(answers[1] == QLatin1String("mine"));
    ASSERT_EQ(holders, 1) << "document " << doc << ": " << answers[0].toStdString() << " / " << answers[1].toStdString();
    for (const QString& answer : answers)
      ASSERT_TRUE(answer == QLatin1String("mine") || answer == QLatin1String("another")) << answer.toStdString();
    EXPECT_EQ(Count(tdb->database(), QStringLiteral("SELECT count(*) FROM DOCLOCKS WHERE DOC_ID = %1 AND HOSTNAME = 'PROBE'").arg(doc)), 1);
    // Both programs end without unlocking and attach anew: the holder's row is left behind.
    for (QProcess* p : probes) p->write("reattach\n");
    for (QProcess* p : probes) ASSERT_EQ(Answer(*p), QStringLiteral("ready"));
  }
  for (QProcess* p : probes) {
    p->write("quit\n");
    p->waitForFinished(5000);
  }
  EXPECT_GE(rounds, 8);
}

TEST(EditLocksWithoutTable, EveryAnswerSaysUnlockedAndNothingIsWritten) {
  testsupport::TestDatabase tdb;
  db::Database& d = tdb.database();
  dmtest::DropOptionalTable(d, QStringLiteral("DOCLOCKS"));
  db::Transaction t(d, EditLocks::TransactionParams());
  EditLocks locks(d, t);
  EXPECT_FALSE(locks.UseLocks());
  EXPECT_FALSE(locks.IsDocLockedByOther(7, 1));
  EXPECT_TRUE(locks.IsDocLockedByMe(7, 1));
  EXPECT_TRUE(locks.LockDoc(7, 1));
  EXPECT_TRUE(locks.UnlockDoc(7, 1));
  QStringList lines{QStringLiteral("old")};
  EXPECT_TRUE(locks.GetDocLockInfo(7, 1, lines));
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_FALSE(t.active());
  // Telling it the table exists is believed; untested again, it looks once more.
  locks.SetUseLocks(true);
  EXPECT_TRUE(locks.UseLocks());
  locks.SetUseLocks(false);
  EXPECT_FALSE(locks.UseLocks());
}

}  // namespace
