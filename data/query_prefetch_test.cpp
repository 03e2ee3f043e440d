#include "data/query_prefetch.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <mutex>

#include "data/query.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

using namespace data;

namespace {

class QueryPrefetchTest : public ::testing::Test {
 protected:
  testsupport::TestDatabase tdb;
  db::Database& dbase = tdb.database();
  db::Transaction read{dbase, {"read_committed", "rec_version", "nowait", "read"}};
  Query model;

  void SetUp() override {
    exec("insert into FW_DOC (ID, NUM) values (1, 'D1')");
    exec("insert into FW_DOC (ID, NUM) values (2, 'D2')");
    exec("insert into FW_DOC_LINE (ID, DOC_ID, NAME, QTY) values (1, 1, 'one', 1)");
    exec("insert into FW_DOC_LINE (ID, DOC_ID, NAME, QTY) values (2, 1, 'two', 2)");
    exec("insert into FW_DOC_LINE (ID, DOC_ID, NAME, QTY) values (3, 2, 'three', 3)");
    model.Transaction = &read;
    model.SetSQL(QStringLiteral("select NAME from FW_DOC_LINE where DOC_ID = :DOC and QTY >= :LEAST order by ID"));
  }
  void exec(const char* sql) {
    db::Transaction t(dbase);
    db::Statement s(t, QString::fromLatin1(sql));
    s.execute();
    t.commit();
  }
  static QString names(Query& q) {
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) out << q.FieldByName(QStringLiteral("NAME")).AsString();
    return out.join(u',');
  }
};

}  // namespace

// Each run gives its own rows, also when the ring is shorter than the runs and while the
// caller's thread fails and succeeds with statements of its own on the same attachment.
TEST_F(QueryPrefetchTest, RunsComeInOrderWhileTheCallerUsesTheAttachment) {
  const struct {
    int doc, least;
    const char* rows;
  } runs[] = {{1, 0, "one,two"}, {2, 0, "three"}, {1, 2, "two"}, {3, 0, ""}, {2, 4, ""}, {1, 1, "one,two"}};
  std::vector<std::vector<QVariant>> values;
  for (const auto& r : runs) values.push_back({r.doc, r.least});
  QueryPrefetch prefetch(model, {QStringLiteral("DOC"), QStringLiteral("LEAST")}, values, 2);
  ASSERT_EQ(prefetch.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    db::Transaction own(dbase);
    EXPECT_THROW(db::Statement(own, QStringLiteral("select NOSUCH from FW_DOC")), db::Error);
    db::Statement count(own, QStringLiteral("select count(*) from FW_DOC_LINE"));
    count.open();
    ASSERT_TRUE(count.fetch());
    EXPECT_EQ(count.field(0).asInt(), 3);
    EXPECT_EQ(names(prefetch.Take(i)), QString::fromLatin1(runs[i].rows));
  }
  EXPECT_THROW(prefetch.Take(5), DataError) << "a run is taken once";
  EXPECT_FALSE(model.Active()) << "the model itself is never opened";
}

// A run that fails raises its error where it is taken, after the runs before it; the runs
// after it are not made. Leaving before the end stops the worker and keeps the attachment fit.
TEST_F(QueryPrefetchTest, AFailedRunRaisesWhereItIsTakenAndStoppingEarlyIsClean) {
  {
    QueryPrefetch prefetch(model, {QStringLiteral("DOC"), QStringLiteral("LEAST")},
                           {{1, 0}, {2, 0}, {QStringLiteral("no number"), 0}, {1, 0}}, 3);
    EXPECT_EQ(names(prefetch.Take(0)), QStringLiteral("one,two"));
    EXPECT_EQ(names(prefetch.Take(1)), QStringLiteral("three"));
    EXPECT_ANY_THROW(prefetch.Take(2));
    EXPECT_ANY_THROW(prefetch.Take(3));
  }
  {
    std::vector<std::vector<QVariant>> many(200, {1, 0});
    QueryPrefetch prefetch(model, {QStringLiteral("DOC"), QStringLiteral("LEAST")}, many);
    EXPECT_EQ(names(prefetch.Take(0)), QStringLiteral("one,two"));
  }
  {
    // A parameter the runs leave alone keeps the model's value.
    model.ParamByName(QStringLiteral("LEAST")).SetValue(2);
    QueryPrefetch prefetch(model, {QStringLiteral("DOC")}, {{1}, {2}});
    EXPECT_EQ(names(prefetch.Take(0)), QStringLiteral("two"));
    EXPECT_EQ(names(prefetch.Take(1)), QStringLiteral("three"));
  }
  exec("insert into FW_DOC_LINE (ID, DOC_ID, NAME, QTY) values (4, 2, 'four', 4)");
  model.GetParams().ParamByName(QStringLiteral("DOC")).SetValue(2);
  model.GetParams().ParamByName(QStringLiteral("LEAST")).SetValue(0);
  model.Open();
  EXPECT_EQ(names(model), QStringLiteral("three,four"));
  EXPECT_THROW([&] { QueryPrefetch unknown(model, {QStringLiteral("NOSUCH")}, {{1}}); }(), DataError);
}

// The attachment's trace hook hears the runs, on the worker's thread.
TEST_F(QueryPrefetchTest, TheTraceHookHearsTheRuns) {
  QStringList heard;
  int elsewhere = 0;
  std::mutex guard;
  dbase.setTraceHook([&](const QString& sql) {
    std::lock_guard lock(guard);
    heard << sql;
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++elsewhere;
  });
  {
    QueryPrefetch prefetch(model, {QStringLiteral("DOC"), QStringLiteral("LEAST")}, {{1, 0}, {2, 0}});
    prefetch.Take(0);
    prefetch.Take(1);
  }
  dbase.setTraceHook({});
  EXPECT_EQ(heard.filter(QStringLiteral("FW_DOC_LINE")).size(), 2);
  EXPECT_EQ(elsewhere, 2);
}
