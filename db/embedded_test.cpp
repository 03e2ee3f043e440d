#include "db/embedded.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "tools/testsupport/testsupport.h"

namespace {

// orvane-schema in a process of its own, with only the given Firebird root and lock folder.
int runSchemaTool(const QString& root, const QString& lock, const QStringList& args, QString* output) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FIREBIRD"), root);
  env.insert(QStringLiteral("FIREBIRD_LOCK"), lock);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(testsupport::BinDir() + QStringLiteral("/orvane-schema"), args);
  if (!p.waitForFinished(60000)) return -1;
  *output = QString::fromLocal8Bit(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(Embedded, LaidOutRootCreatesTheSchemaAndAFailedRunLeavesNoFile) {
  testsupport::TempDir dir;
  const QString root = dir.file(QStringLiteral("root"));
  const QString lock = dir.file(QStringLiteral("lock"));
  QDir().mkpath(lock);
  ASSERT_EQ(db::LayOutFirebirdRoot(root, {QStringLiteral("ServerMode = SuperClassic")}), QString());
  const QFileInfo intl(root + QStringLiteral("/intl/libfbintl.so"));
  EXPECT_TRUE(intl.isFile() && !intl.isSymLink());  // a linked one leaves WIN1251 undefined
  EXPECT_TRUE(QFileInfo(root + QStringLiteral("/plugins")).isSymLink());
  // Laying it out again (every start does) keeps it usable.
  ASSERT_EQ(db::LayOutFirebirdRoot(root, {QStringLiteral("ServerMode = SuperClassic")}), QString());

  QString out;
  const QString target = dir.file(QStringLiteral("demo.fdb"));
  const QString schema = testsupport::SourceDir() + QStringLiteral("/schema");
  EXPECT_EQ(runSchemaTool(root, lock, {QStringLiteral("create"), target, schema, QStringLiteral("--demo")}, &out), 0) << out.toStdString();
  EXPECT_TRUE(QFileInfo::exists(target));
  EXPECT_EQ(runSchemaTool(root, lock, {QStringLiteral("create"), target, schema}, &out), 1);
  EXPECT_TRUE(out.contains(QStringLiteral("exists already"))) << out.toStdString();

  QDir().mkpath(dir.file(QStringLiteral("bad")));
  dir.write(QStringLiteral("bad/10-bad.sql"), "create table T (A integer);\ncreate table T (A integer);\n");
  const QString failed = dir.file(QStringLiteral("failed.fdb"));
  EXPECT_EQ(runSchemaTool(root, lock, {QStringLiteral("create"), failed, dir.file(QStringLiteral("bad"))}, &out), 1);
  EXPECT_TRUE(out.contains(QStringLiteral("10-bad.sql, line 2"))) << out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(failed));
  EXPECT_FALSE(QFileInfo::exists(failed + QStringLiteral(".new")));
}

}  // namespace
