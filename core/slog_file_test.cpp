#include "core/slog_file.h"

#include <QDir>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/format.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(TSlogFile, WritesTimedAndUntimedLinesInWindows1251) {
  testsupport::TempDir dir;
  ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(2, 4, 35)));
  TSlogFile log;
  log.SetClock(&clock);
  log.SetLogName(dir.file("sub/deeper/x.log"));  // missing folders are made
  log.UseTime = true;
  log.Add(QStringLiteral("Работа начата."));
  log.AddNoTime("plain");
  EXPECT_TRUE(log.UseTime);
  log.UseTime = false;
  log.AddTimed("timed");
  EXPECT_FALSE(log.UseTime);
  EXPECT_EQ(dir.read("sub/deeper/x.log"), win1251::fromUnicode(QStringLiteral("12.12.2026 02:04:35 - Работа начата.\r\n")) +
                                               "plain\r\n12.12.2026 02:04:35 - timed\r\n");
}

TEST(TSlogFile, DayNameComesFromTheHandlerBeforeEveryLine) {
  testsupport::TempDir dir;
  ManualClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
  TSlogFile log;
  log.MaskDateTime = "hh:mm:ss";
  log.SetClock(&clock);
  log.OnGetLogName = [&](TSlogFile*, QString& name) { name = dir.file(FormatDateTime("yyyymmdd", clock.now()) + ".log"); };
  log.AddTimed("before");
  clock.advanceMs(2000);
  log.AddTimed("after");
  EXPECT_EQ(dir.read("20261231.log"), "23:59:59 - before\r\n");
  EXPECT_EQ(dir.read("20270101.log"), "00:00:01 - after\r\n");
}

TEST(TSlogFile, NamesAndLimitsThatDropLines) {
  testsupport::TempDir dir;
  TSlogFile log;
  int added = 0;
  log.OnAddListLog = [&](TSlogFile*, const QString&) { ++added; };
  log.Add("no name at all");
  EXPECT_EQ(added, 0);

  log.SetLogName(dir.file("a.log"));
  log.OnGetLogName = [](TSlogFile*, QString&) {};  // leaves the name empty: the old one stays
  EXPECT_EQ(log.LogName(), dir.file("a.log"));

  log.LogSize = 1;
  dir.write("a.log", QByteArray(2047 - 3, 'x'));
  log.Add("1");  // 2044 + 3 bytes
  EXPECT_EQ(QFileInfo(dir.file("a.log")).size(), 2047);
  log.Add("2");  // 2047 div 1024 = 1: still taken
  EXPECT_EQ(QFileInfo(dir.file("a.log")).size(), 2050);
  log.Add("3");  // 2050 div 1024 = 2 > 1: dropped
  EXPECT_EQ(QFileInfo(dir.file("a.log")).size(), 2050);
  EXPECT_EQ(added, 2);
  log.LogSize = 0;
  log.Add("4");
  EXPECT_EQ(added, 3);
}

TEST(TSlogFile, MirrorIsCutBackAfterFiftyExtraLines) {
  testsupport::TempDir dir;
  QStringList mirror;
  TSlogFile log;
  log.SetLogName(dir.file("a.log"));
  log.ListLog = &mirror;
  log.LimitStr = 10;
  for (int i = 1; i <= 60; ++i) log.Add(QString::number(i));
  EXPECT_EQ(mirror.size(), 60);
  log.Add("61");
  ASSERT_EQ(mirror.size(), 10);
  EXPECT_EQ(mirror.front(), "52");
  EXPECT_EQ(mirror.back(), "61");
}

TEST(TSlogFile, FailedWriteRaisesAndRestoresUseTime) {
  TSlogFile log;
  log.SetLogName("/dev/full");
  EXPECT_THROW(log.AddTimed("x"), EInOutError);
  EXPECT_FALSE(log.UseTime);
}

TEST(TSlogFile, ExceptionHookLogsAndPassesOn) {
  testsupport::TempDir dir;
  QStringList seen;
  const AppExceptionHandler saved = SetAppExceptionHandler([&](QObject*, const std::exception& e) { seen << e.what(); });
  {
    TSlogFile log;
    log.SetLogName(dir.file("a.log"));
    log.MaskDateTime = "yyyy";
    log.SetHookAppException(true);
    EXPECT_TRUE(DispatchAppException(nullptr, std::runtime_error("boom")));
    EXPECT_TRUE(log.UseTime);
  }
  DispatchAppException(nullptr, std::runtime_error("after"));  // a freed log only passes on
  EXPECT_EQ(seen, (QStringList{"boom", "after"}));
  EXPECT_TRUE(dir.read("a.log").endsWith(" - boom\r\n"));
  SetAppExceptionHandler(saved);
}

}  // namespace
