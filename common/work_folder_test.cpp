// The shared working folder and the viewer's table names.
#include "common/work_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "tools/testsupport/testsupport.h"

namespace {

TEST(WorkFolder, IsTheUsersOwnCacheFolder) {
  const testsupport::TempDir dir;
  const QByteArray previous = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file(QStringLiteral("deep/cache"))));
  const QString folder = GetWorkFolder();
  qputenv("XDG_CACHE_HOME", previous);
  EXPECT_EQ(folder, dir.file(QStringLiteral("deep/cache/Brinly/")));
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(WorkFolder, TableBaseOfTheViewer) {
  const struct {
    const char* name;
    const char* base;
  } cases[] = {
      {"report01.dbf", "report"}, {"abcde.dbf", "abcde_"}, {"abcd.dbf", "abcd__"}, {"abc.dbf", "abc___"},
      {"ab.dbf", "ab.dbf"},       {"a.dbf", "a.dbf"},      {"abcdef.dbf", "abcdef"}, {"ab.c.dbf", "ab.c__"},
  };
  for (const auto& c : cases) EXPECT_EQ(DbfBaseName(QString::fromLatin1(c.name)), QString::fromLatin1(c.base)) << c.name;
  EXPECT_EQ(DbfBaseName(QStringLiteral("счет.dbf")), QStringLiteral("счет__"));
}

}  // namespace
