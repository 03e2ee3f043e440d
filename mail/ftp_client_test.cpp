#include "mail/ftp_client.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <thread>

#include "tools/testsupport/ftp_server.h"
#include "tools/testsupport/testsupport.h"

namespace {

struct ListCase {
  const char* name;
  const char* line;
  bool parsed;
  const char* entryName;
  FtpListEntry::Kind kind;
  qint64 size;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListingLine : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListingLine, GivesNameKindAndSize) {
  const ListCase& c = GetParam();
  FtpListEntry e;
  ASSERT_EQ(ParseFtpListLine(QString::fromUtf8(c.line), e), c.parsed);
  if (!c.parsed) return;
  EXPECT_EQ(e.Name, QString::fromUtf8(c.entryName));
  EXPECT_EQ(e.Type, c.kind);
  EXPECT_EQ(e.Size, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ListingLine,
    ::testing::Values(
        ListCase{"DosFile", "01-15-24  10:30AM                51200 a1234567890012.600", true, "a1234567890012.600",
                 FtpListEntry::File, 51200},
        ListCase{"DosDir", "01-15-24  10:30AM       <DIR>          190000001", true, "190000001",
                 FtpListEntry::Directory, -1},
        ListCase{"DosBlanksAndYear", "12-31-2023  11:59PM                    7 платёж от 31 12.txt\r", true,
                 "платёж от 31 12.txt", FtpListEntry::File, 7},
        ListCase{"Dos24Hour", "01-15-24  17:05                 0 empty", true, "empty", FtpListEntry::File, 0},
        ListCase{"UnixTime", "-rw-r--r--   1 orvane   orvane      51200 Jan 15 10:30 a1234567890012.600", true,
                 "a1234567890012.600", FtpListEntry::File, 51200},
        ListCase{"UnixYearBlanks", "-rw-r--r--   1 root     root            6 Dec 29  2023 a  b.txt", true, "a  b.txt",
                 FtpListEntry::File, 6},
        ListCase{"UnixDir", "drwxr-xr-x   2 root     root         4096 Dec 29 02:12 190000001", true, "190000001",
                 FtpListEntry::Directory, -1},
        ListCase{"UnixNoGroup", "-rw-r--r--   1 1000   52 Mar  3 09:00 x.600", true, "x.600", FtpListEntry::File, 52},
        ListCase{"UnixLink", "lrwxrwxrwx   1 root     root           11 Jan  1  2024 link -> target", true, "link",
                 FtpListEntry::Other, -1},
        ListCase{"Total", "total 12", false, "", FtpListEntry::Other, -1},
        ListCase{"Garbage", "hello there", false, "", FtpListEntry::Other, -1}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(FtpListing, AWholeAnswerInEitherCodePage) {
  const QByteArray utf8 = QString::fromUtf8("total 2\r\n-rw-r--r-- 1 u g 3 Jan 15 10:30 файл\r\n"
                                            "drwxr-xr-x 2 u g 4096 Jan 15 10:30 sub\r\n")
                              .toUtf8();
  const auto list = ParseFtpListing(utf8);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].Name, QString::fromUtf8("файл"));
  EXPECT_EQ(list[1].Type, FtpListEntry::Directory);
  // "файл" in windows-1251 is no UTF-8.
  const auto cp = ParseFtpListing(QByteArray("01-15-24  10:30AM  3 \xF4\xE0\xE9\xEB\r\n"));
  ASSERT_EQ(cp.size(), 1);
  EXPECT_EQ(cp[0].Name, QString::fromUtf8("файл"));
}

TEST(FtpListing, OnlyPlainNamesStandForLocalFiles) {
  for (const char* bad : {"", ".", "..", "../x", "a\\b", "a/b", "/etc"}) EXPECT_FALSE(IsPlainFtpName(bad)) << bad;
  for (const char* good : {"a1234567890012.600", "..x", "a b", ".hidden"}) EXPECT_TRUE(IsPlainFtpName(good)) << good;
  EXPECT_EQ(TFtpClient::ServerPath("\\in\\190000001\\"), "in/190000001");
  EXPECT_EQ(TFtpClient::JoinPath("", "x"), "x");
  EXPECT_EQ(TFtpClient::JoinPath("out\\", "x"), "out/x");
}

class FtpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok());
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.UserName = server.user();
    client.Password = server.password();
    QDir().mkpath(server.path("out"));
  }
  int logins() const {
    QFile f(QFileInfo(server.root()).absolutePath() + "/server.log");
    f.open(QIODevice::ReadOnly);
    return int(f.readAll().count("logged in"));
  }
  testsupport::FtpServer server;
  testsupport::TempDir local;
  TFtpClient client;
};

TEST_F(FtpClientTest, OneSessionStoresRenamesListsFetchesAndDeletesOverOneLogin) {
  const QByteArray body(70000, 'x');
  local.write("a b.600", body);
  client.Connect();
  EXPECT_TRUE(client.Connected());
  client.Upload(local.file("a b.600"), "out\\t.~tmp", "out\\a b.600");
  EXPECT_FALSE(QFile::exists(server.path("out/t.~tmp")));
  EXPECT_EQ(testsupport::TempDir().read(""), QByteArray());
  QFile stored(server.path("out/a b.600"));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(stored.readAll(), body);

  const auto list = client.List("out");
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].Name, "a b.600");
  EXPECT_EQ(list[0].Size, body.size());

  // A partial file is completed from where it stopped.
  local.write("part", body.left(1000));
  EXPECT_EQ(client.Download("out/a b.600", local.file("part"), 1000), body.size() - 1000);
  EXPECT_EQ(local.read("part"), body);

  client.Rename("out/a b.600", "out/c.600");
  client.Delete("out/c.600");
  EXPECT_TRUE(client.List("out").isEmpty());
  EXPECT_EQ(logins(), 1) << "the control connection is reused";
  client.Disconnect();
  EXPECT_FALSE(client.Connected());
}

TEST_F(FtpClientTest, FailuresSayWhatFailedAndKeepTheSession) {
  client.Connect();
  try {
    client.Download("out/missing", local.file("m"), 0);
    FAIL();
  } catch (const EFtpError& e) {
    EXPECT_TRUE(e.message().contains("out/missing")) << e.message().toStdString();
    EXPECT_FALSE(e.Aborted());
  }
  EXPECT_THROW(client.CheckFolder("nowhere"), EFtpError);
  EXPECT_THROW(client.Delete("out/x\r\nDELE y"), EFtpError) << "no second command slips in";
  client.CheckFolder("out");
  EXPECT_TRUE(client.Connected());
  EXPECT_EQ(logins(), 1) << "a missing file or folder keeps the session";
  // libcurl closes the connection after a refused command; the next one logs in again.
  EXPECT_THROW(client.Delete("out/missing"), EFtpError);
  client.CheckFolder("out");
}

TEST(FtpClientAbort, ASilentServerIsLeftAtOnce) {
  testsupport::FakeFtpServer silent("silent");
  ASSERT_TRUE(silent.ok());
  TFtpClient client;
  client.Host = "127.0.0.1";
  client.Port = silent.port();
  QElapsedTimer t;
  t.start();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client.Abort();
  });
  try {
    client.Connect();
    ADD_FAILURE() << "connected to a silent server";
  } catch (const EFtpError& e) {
    EXPECT_TRUE(e.Aborted());
  }
  stopper.join();
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_THROW(client.Connect(), EFtpError) << "aborted until reset";
}

}  // namespace
