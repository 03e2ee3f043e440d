#include "mail/file_ready.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/testsupport/testsupport.h"

namespace {

const QDateTime kNow(QDate(2025, 2, 28), QTime(9, 30, 0));

void SetModified(const QString& path, const QDateTime& when) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = when.toSecsSinceEpoch();
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Whether the kernel grants read leases in this folder at all.
bool LeasesGranted(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  const bool granted = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
  if (fd >= 0) ::close(fd);
  return granted;
}

struct ReadyCase {
  const char* name;
  const char* file;
  qint64 ageMs;  // of the last change, before the clock's now
  bool ready;
};

TEST(MailFileReady, OnlyAFileQuietForTwoSecondsIsTaken) {
  const ReadyCase cases[] = {
      {"quiet for a minute", "a190000001001.000", 60000, true},
      {"quiet for exactly two seconds", "a190000001002.000", 2000, true},
      {"changed a second ago", "a190000001003.000", 1000, false},
      {"changed after the clock's now", "a190000001004.000", -5000, false},
      {"a hidden copy still running", ".a190000001005.000.~copy", 60000, false},
      {"an atomic write's temporary", ".a190000001006.000.0123abcd~", 60000, false},
  };
  testsupport::TempDir dir;
  ManualClock clock(kNow);
  for (const ReadyCase& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write(c.file, "packet");
    SetModified(dir.file(c.file), kNow.addMSecs(-c.ageMs));
    EXPECT_EQ(IsMailFileReady(dir.file(c.file), clock), c.ready);
  }
  EXPECT_FALSE(IsMailFileReady(dir.file("missing.000"), clock));
  EXPECT_FALSE(IsMailFileReady(dir.path(), clock)) << "a folder";
}

TEST(MailFileReady, AFileHeldByAWriterOrALockWaits) {
  testsupport::TempDir dir;
  ManualClock clock(kNow);
  const QString path = dir.file("a1900000010001.000");
  dir.write("a1900000010001.000", "packet");
  SetModified(path, kNow.addSecs(-60));
  ASSERT_TRUE(IsMailFileReady(path, clock));

  {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(IsMailFileReady(path, clock)) << "another holder's lock";
    ::close(fd);
  }

  if (!LeasesGranted(path)) GTEST_SKIP() << "the kernel grants no read leases here";
  QFile writer(path);
  ASSERT_TRUE(writer.open(QIODevice::Append));
  SetModified(path, kNow.addSecs(-60));
  EXPECT_FALSE(IsMailFileReady(path, clock)) << "a copy that still holds the file open for writing";
  writer.close();
  EXPECT_TRUE(IsMailFileReady(path, clock)) << "taken once the writer closed it";
}

}  // namespace
