// The embedded engine's own configuration (a program started outside ./dev) has a security
// database of its own with the SYSDBA account, so that the administrator's test and the
// built-in account find users to list.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "tools/testsupport/testsupport.h"

namespace {

QString runProbe(const testsupport::TempDir& home, const QString& password, const QString& database) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("FIREBIRD"));
  env.remove(QStringLiteral("FIREBIRD_LOCK"));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home.file(QStringLiteral("cache")));
  p.setProcessEnvironment(env);
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/core_test_probe"),
          {QStringLiteral("embedded-security"), password, database});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

TEST(EmbeddedSecurity, TheOwnConfigurationMakesItsSecurityDatabaseWithSysdbaOnce) {
  testsupport::TempDir home;
  const QString out = runProbe(home, QStringLiteral("s3cret"), home.file(QStringLiteral("a.fdb")));
  const QString security = home.file(QStringLiteral("cache/orvane/firebird/security3.fdb"));
  EXPECT_TRUE(out.contains(QStringLiteral("security ") + security)) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("user SYSDBA"))) << out.toStdString();
  EXPECT_TRUE(QFileInfo::exists(security));
  const QDateTime made = QFileInfo(security).birthTime();
  // A second program finds it and keeps it.
  const QString again = runProbe(home, QStringLiteral("other"), home.file(QStringLiteral("b.fdb")));
  EXPECT_TRUE(again.contains(QStringLiteral("user SYSDBA"))) << again.toStdString();
  EXPECT_EQ(again.count(QStringLiteral("user ")), 1);
  EXPECT_EQ(QFileInfo(security).birthTime(), made);
}

}  // namespace
