#include "core/app_settings.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

#include "common/program_folder.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(AppSettings, ConnectStringSplits) {
  struct Case { const char* text; const char* host; const char* alias; int port; } cases[] = {
      {"LOCALHOST/3050:Ostrel", "LOCALHOST/3050", "Ostrel", 3050},
      {"server/3051:/data/ostrel.fdb", "server/3051", "/data/ostrel.fdb", 3051},
      {"Ostrel", "", "Ostrel", 3050},                      // no ":"
      {"server:Ostrel", "server", "Ostrel", 3050},          // a host without "/"
      {"server/abc:Ostrel", "server/abc", "Ostrel", 3050},  // a port that is not a number
      {"h:C:/db/x.fdb", "h", "C:/db/x.fdb", 3050},          // split at the first ":"
  };
  for (const Case& c : cases) {
    const ConnectStringParts p = SplitConnectString(c.text);
    EXPECT_EQ(p.host, c.host) << c.text;
    EXPECT_EQ(p.alias, c.alias) << c.text;
    EXPECT_EQ(p.port, c.port) << c.text;
  }
}

TEST(AppSettings, UnpCheckDigit) {
  struct Case { const char* text; const char* digit; bool valid; } cases[] = {
      // A=10, B=1: 10*29 + 1*23 + 1*19 + 2*17 + 3*13 + 4*7 + 5*5 + 6*3 = 476, mod 11 = 3
      {"AB1234563", "3", true},
      {"AB1234560", "3", false},
      // 1*29 + 9*23 + 1*19 + 2*17 + 3*13 + 4*7 + 5*5 + 6*3 = 399, mod 11 = 3
      {"191234563", "3", true},
      {"191234567", "3", false},
      // M=22, T=9: 22*29 + 9*23 = 845, mod 11 = 9
      {"MT0000009", "9", true},
      // 2*5 = 10: no check digit
      {"000000200", "", false},
      {"19123456", "", false},    // 8 characters
      {"1912345670", "", false},  // 10 characters
      {"19123A567", "", false},   // a letter in positions 3 to 9
      {"DB1234563", "", false},   // D is not a first letter
      {"AZ1234563", "", false},   // Z is not a second letter
      {"Ab1234563", "", false},   // Latin capitals only
      {"1B1234563", "", false},   // a digit and a letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnpCheckDigit(c.text), c.digit) << c.text;
    EXPECT_EQ(IsUnpValid(c.text), c.valid) << c.text;
  }
}

TEST(AppSettings, RoundMoney) {
  struct Case { double in, out; } cases[] = {
      {0.004, 0.01}, {-0.00004, 0}, {1.23456, 1.23}, {0.005, 0.01}, {-0.005, -0.01},
      {2.345, 2.34}, {2.355, 2.36}, {100, 100}, {-1.23456, -1.23},
      // Large amounts, up to and past the range of the currency type, never wrap.
      {123456789012.345, 123456789012.34}, {-123456789012.355, -123456789012.36},
      {922337203685477.5, 922337203685477.5}, {1e15, 1e15}, {-1e16, -1e16},
      {0x1p51 + 0.25, 0x1p51 + 0.25}, {0x1p52 - 0.5, 0x1p52 - 0.5}, {0x1p52, 0x1p52}, {1e300, 1e300}, {-1.7e308, -1.7e308},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundMoney(c.in), c.out) << std::setprecision(17) << c.in;
  EXPECT_TRUE(std::isinf(RoundMoney(HUGE_VAL)));
  EXPECT_TRUE(std::isnan(RoundMoney(std::nan(""))));
}

TEST(AppSettings, AccountEditMask) {
  EXPECT_EQ(AccountEditMask(QDate(2017, 6, 30)), "9999 99999 999 9;0;_");
  EXPECT_EQ(AccountEditMask(QDate(2017, 7, 1)), "aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_");
}

TEST(AppSettings, ResolveMailPath) {
  SetProgramFolder("/opt/orvane");
  struct Case { const char* in; const char* out; } cases[] = {
      {".\\MailError", "/opt/orvane/MailError"},
      {".\\MailErr", "/opt/orvane/MailErr"},  // the error folder a new domain gets
      {"./MailIn", "/opt/orvane/MailIn"},
      {".\\MailArch", "/opt/orvane/MailArch"},
      {".\\mailin", "./mailin"},  // exact comparison
      {"\"/srv/mail/in\"", "/srv/mail/in"},
      {"/srv/./mail/./out", "/srv/mail/out"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveMailPath(c.in), c.out) << c.in;
}

TEST(AppSettings, ParamValue) {
  const QStringList args = {"x-Conf=1", "-Conf", "-Dhost:db"};
  struct Case { const char* prefix; bool found; const char* value; } cases[] = {
      {"-Conf", true, "f=1"},  // found after other characters, cut at the prefix's length
      {"-D", true, "host:db"},
      {"-conf", false, ""},
      {"-P", false, ""},
  };
  for (const Case& c : cases) {
    QString v;
    EXPECT_EQ(ParamValue(args, c.prefix, v), c.found) << c.prefix;
    EXPECT_EQ(v, c.value) << c.prefix;
  }
}

TEST(AppSettings, ReadInstalledUpdateNumber) {
  testsupport::TempDir dir;
  SetProgramFolder(dir.path());
  SetProgramBaseName("orvane");
  struct Case { const char* content; int number; } cases[] = {
      {"[Orvane_UPD]\r\nu1=2\r\nu2=10\r\nu3=9\r\n", 9},  // sorted as text: "10" < "2" < "9"
      {"[orvane_upd]\r\na=15\r\nb=104\r\n", 15},
      {"[Other]\r\na=5\r\n", 1},
      {"", 1},
  };
  for (const Case& c : cases) {
    dir.write("OrvaneUpd.vrs", c.content);  // another letter case than the program's name
    EXPECT_EQ(ReadInstalledUpdateNumber(), c.number) << c.content;
  }
  dir.write("OrvaneUpd.vrs", "[Orvane_UPD]\r\na=1\r\nb=x\r\n");
  EXPECT_THROW(ReadInstalledUpdateNumber(), EConvertError);
  SetProgramBaseName(QString());
}

TEST(AppSettings, ZStreamsRoundTrip) {
  QByteArray plain;
  for (int i = 0; i < 5000; ++i) plain += QByteArray::number(i) + ';';
  QBuffer src(&plain);
  src.open(QIODevice::ReadOnly);
  QByteArray packed;
  QBuffer dst(&packed);
  dst.open(QIODevice::WriteOnly);
  ZCompressStream(src, dst);
  EXPECT_EQ(packed.left(2), QByteArray("\x78\x9c"));  // zlib, default level
  QBuffer in(&packed);
  in.open(QIODevice::ReadOnly);
  QByteArray back;
  QBuffer out(&back);
  out.open(QIODevice::WriteOnly);
  ZDecompressStream(in, out);
  EXPECT_EQ(back, plain);

  // One stream and no more, and never a cut one.
  QByteArray twice = packed + "rest";
  QBuffer both(&twice);
  both.open(QIODevice::ReadOnly);
  QByteArray first;
  QBuffer firstOut(&first);
  firstOut.open(QIODevice::WriteOnly);
  ZDecompressStream(both, firstOut);
  EXPECT_EQ(first, plain);
  EXPECT_EQ(both.readAll(), "rest");
  QByteArray cutBytes = packed.left(packed.size() - 4);
  QBuffer cut(&cutBytes);
  cut.open(QIODevice::ReadOnly);
  QByteArray none;
  QBuffer noneOut(&none);
  noneOut.open(QIODevice::WriteOnly);
  EXPECT_THROW(ZDecompressStream(cut, noneOut), std::runtime_error);
  EXPECT_TRUE(none.isEmpty());
}

TEST(AppSettings, PathsAndFiles) {
  testsupport::TempDir dir;
  SetProgramFolder(dir.path());
  SetProgramBaseName("orvane");
  SetProgramPaths();
  EXPECT_EQ(AppIniPath, dir.path() + "/orvane.ini");
  EXPECT_EQ(FormsIniPath, dir.path() + "/orvane_forms.ini");
  EXPECT_EQ(ColumnsIniPath, dir.path() + "/orvaneColumns.ini");
  EXPECT_EQ(FormsRegKeyFmt, "\\Software\\Halmorn\\Orvane\\Forms\\");
  AppendLineToFile(dir.file("logs/a.txt"), QStringLiteral("строка"));
  AppendLineToFile(dir.file("logs/a.txt"), "two");
  EXPECT_EQ(dir.read("logs/a.txt"), "\xF1\xF2\xF0\xEE\xEA\xE0\r\ntwo\r\n");
  AppendLineToFile("/proc/none/x.txt", "swallowed");
  dir.write("Note.TXT", "\xEF\xF0\xE8");
  EXPECT_EQ(ReadAppFile("note.txt"), QStringLiteral("при"));
  EXPECT_EQ(ReadAppFile("missing.txt"), "");
  SetAppFormatSettings();
  EXPECT_EQ(DateToStrDMY(QDate(2017, 7, 1)), "01.07.2017");
  SetProgramBaseName(QString());
}

}  // namespace
