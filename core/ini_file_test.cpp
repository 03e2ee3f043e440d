#include "core/ini_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <QThread>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/codec.h"
#include "common/logsink.h"
#include "tools/testsupport/testsupport.h"

namespace {

QByteArray cp(const QString& s) { return win1251::fromUnicode(s); }

TEST(IniFile, ReadsProfileSemantics) {
  testsupport::TempDir dir;
  dir.write("a.ini", cp(QStringLiteral("; comment\r\n"
                                       "[Common]\r\n"
                                       "  SetID =  2024 \r\n"
                                       "Quoted=\"  padded value \"\r\n"
                                       "Single='x'\r\n"
                                       "Half=\"open\r\n"
                                       "Заголовок=Бюджет\r\n"
                                       "\r\n"
                                       "[Пути]\r\n"
                                       "C:/Mail In=./MailIn\r\n")));
  IniFile ini(dir.file("a.ini"));
  EXPECT_EQ(ini.ReadInteger("common", "SETID", 0), 2024);
  EXPECT_EQ(ini.ReadString("COMMON", "quoted", ""), "  padded value ");
  EXPECT_EQ(ini.ReadString("Common", "Single", ""), "x");
  EXPECT_EQ(ini.ReadString("Common", "Half", ""), "\"open");
  EXPECT_EQ(ini.ReadString("Common", QStringLiteral("заголовок"), ""), QStringLiteral("Бюджет"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("ПУТИ"), "c:/mail in", ""), "./MailIn");
  EXPECT_EQ(ini.ReadString("Common", "Missing", "def"), "def");
  EXPECT_EQ(ini.ReadString("Nowhere", "SetID", "def"), "def");
  EXPECT_EQ(ini.ReadSections(), (QStringList{"Common", QStringLiteral("Пути")}));
  EXPECT_EQ(ini.ReadSection("Common"), (QStringList{"SetID", "Quoted", "Single", "Half", QStringLiteral("Заголовок")}));
}

TEST(IniFile, IntegersAndBooleans) {
  testsupport::TempDir dir;
  dir.write("a.ini", "[S]\r\nHex=$1F\r\nHex2=0x10\r\nBad=12a\r\nOn=1\r\nOff=0\r\n");
  IniFile ini(dir.file("a.ini"));
  EXPECT_EQ(ini.ReadInteger("S", "Hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("S", "Hex2", 0), 16);
  EXPECT_EQ(ini.ReadInteger("S", "Bad", -1), -1);
  EXPECT_TRUE(ini.ReadBool("S", "On", false));
  EXPECT_FALSE(ini.ReadBool("S", "Off", true));
  EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
}

TEST(IniFile, WritesKeepOrderCaseAndBytes) {
  testsupport::TempDir dir;
  dir.write("a.ini", "[Common]\r\nSetID=1\r\nShowUNK=-1\r\n\r\n[DB Settings]\r\ndatabase=x\r\n");
  IniFile ini(dir.file("a.ini"));
  ini.WriteString("common", "setid", "7");                        // in place, spelling kept
  ini.WriteString("Common", "New Key: a/b", QStringLiteral("Тест"));  // appended to its section
  ini.WriteString("Titles", "App", "Orvane");                     // new section at the end
  EXPECT_EQ(dir.read("a.ini"), "[Common]\r\nSetID=7\r\nShowUNK=-1\r\nNew Key: a/b=" + cp(QStringLiteral("Тест")) +
                                   "\r\n\r\n[DB Settings]\r\ndatabase=x\r\n\r\n[Titles]\r\nApp=Orvane\r\n");
  EXPECT_EQ(ini.ReadString("COMMON", "new key: A/B", ""), QStringLiteral("Тест"));

  ini.DeleteKey("Common", "ShowUNK");
  EXPECT_FALSE(ini.ValueExists("Common", "ShowUNK"));
  ini.EraseSection("db settings");
  EXPECT_FALSE(ini.SectionExists("DB Settings"));
  EXPECT_EQ(ini.ReadSectionValues("Common"), (QStringList{"SetID=7", QStringLiteral("New Key: a/b=Тест")}));
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedOnWrite) {
  testsupport::TempDir dir;
  IniFile ini(dir.file("new.ini"));
  EXPECT_TRUE(ini.readError().isEmpty());
  EXPECT_TRUE(ini.ReadSections().isEmpty());
  ini.WriteInteger("S", "K", 5);
  EXPECT_EQ(dir.read("new.ini"), "[S]\r\nK=5\r\n");
}

TEST(IniFile, SwitchedOffSectionIsNotRead) {
  testsupport::TempDir dir;
  dir.write("a.ini", "[FTPClient]\r\nHost=h\r\n");
  IniFile ini(dir.file("a.ini"));
  ini.RenameSection("FTPClient", "_FTPClient");
  EXPECT_EQ(ini.ReadString("FTPClient", "Host", "none"), "none");
  EXPECT_EQ(ini.ReadString("_ftpclient", "Host", "none"), "h");
}

TEST(IniFile, ObjectsOnOneFileSeeEachOthersWrites) {
  testsupport::TempDir dir;
  IniFile a(dir.file("a.ini"));
  IniFile b(dir.file("a.ini"));
  a.WriteString("S", "K", "1");
  EXPECT_EQ(b.ReadString("S", "K", ""), "1");
  b.WriteString("S", "K", "2");
  EXPECT_EQ(a.ReadString("S", "K", ""), "2");
  // Another program's edit is seen as well.
  dir.write("a.ini", "[S]\r\nK=3\r\n");
  EXPECT_EQ(a.ReadString("S", "K", ""), "3");
}

TEST(IniFile, WriteKeepsPermissionsAndLeavesNoTemporaryFile) {
  testsupport::TempDir dir;
  dir.write("a.ini", "[S]\r\nK=1\r\n");
  const QByteArray path = QFile::encodeName(dir.file("a.ini"));
  ASSERT_EQ(::chmod(path.constData(), 0640), 0);
  IniFile(dir.file("a.ini")).WriteString("S", "K", "2");
  struct stat st {};
  ASSERT_EQ(::stat(path.constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Beside the file only the lock file that its writers take turns on.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{".a.ini.lock", "a.ini"}));
  // A new file gets the usual mode under the process's mask.
  const mode_t mask = ::umask(027);
  IniFile(dir.file("b.ini")).WriteString("S", "K", "1");
  ::umask(mask);
  ASSERT_EQ(::stat(QFile::encodeName(dir.file("b.ini")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Writing the value a key holds already leaves the file as it is: windows that keep their
// layouts on every tab change write mostly what is there.
TEST(IniFile, WritingTheValueAKeyHoldsLeavesTheFile) {
  testsupport::TempDir dir;
  dir.write("a.ini", "[S]\r\nK=1\r\n");
  const QByteArray path = QFile::encodeName(dir.file("a.ini"));
  const auto inode = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(path.constData(), &st), 0);
    return st.st_ino;
  };
  const ino_t before = inode();
  IniFile ini(dir.file("a.ini"));
  ini.WriteString("S", "K", "1");
  ini.WriteInteger("s", "k", 1);
  EXPECT_EQ(inode(), before);
  ini.WriteString("S", "K", "2");
  EXPECT_NE(inode(), before);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "2");
}

TEST(IniFile, FailedWriteRaisesAndKeepsWhatWasRead) {
  testsupport::TempDir dir;
  dir.write("a.ini", "[S]\r\nK=1\r\n");
  IniFile ini(dir.file("a.ini"));
  EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
  // The temporary file cannot be made once the folder is gone (root too).
  QDir(dir.path()).removeRecursively();
  EXPECT_THROW(ini.WriteString("S", "K", "2"), IniFileError);
  EXPECT_FALSE(QFileInfo::exists(dir.path()));
  IniFile missing(dir.file("none/b.ini"));
  try {
    missing.WriteString("S", "K", "2");
    ADD_FAILURE() << "no error";
  } catch (const IniFileError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Невозможно записать файл"))) << e.message().toStdString();
  }
}

TEST(IniFile, UnreadableFileIsReported) {
  testsupport::TempDir dir;
  QDir(dir.path()).mkdir("a.ini");  // a folder where the file should be
  IniFile ini(dir.file("a.ini"));
  EXPECT_TRUE(ini.readError().startsWith(QStringLiteral("Невозможно прочитать файл настроек"))) << ini.readError().toStdString();
  EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
}

// A writer killed at any moment leaves the old or the new file, never a part of one.
TEST(IniFile, KilledWriterLeavesOldOrNewFile) {
  testsupport::TempDir dir;
  const QString path = dir.file("big.ini");
  const QString a(200000, u'A'), b(200000, u'B');
  IniFile(path).WriteString("S", "V", a);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      IniFile ini(path);
      for (int i = 0;; ++i) ini.WriteString("S", "V", i % 2 ? a : b);
    }
    ::usleep(useconds_t(2000 + round * 1700));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const QString v = IniFile(path).ReadString("S", "V", "");
    EXPECT_TRUE(v == a || v == b) << "round " << round << ": value of " << v.size() << " characters";
  }
}

QString probePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/core_test_probe"); }

std::unique_ptr<QProcess> startProbe(const QStringList& args) {
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->start(probePath(), args);
  EXPECT_TRUE(p->waitForStarted(5000)) << probePath().toStdString();
  return p;
}

// What interrupted writes left beside the file: hidden names with a random part and "~".
QStringList temporariesIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".*~")}, QDir::Files | QDir::Hidden);
}

TEST(IniFile, TwoProcessesWritingAtOnceKeepEachOthersKeys) {
  testsupport::TempDir dir;
  const QString path = dir.file("orvane.ini");
  IniFile(path).WriteString("Common", "SetID", "1");
  const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 500);
  auto a = startProbe({"ini-write", path, at, "A", "200"});
  auto b = startProbe({"ini-write", path, at, "B", "200"});
  for (QProcess* p : {a.get(), b.get()}) {
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitCode(), 0);
  }
  const IniFile ini(path);
  EXPECT_EQ(ini.ReadSection("Keys").size(), 400);
  EXPECT_EQ(ini.ReadInteger("Keys", "A199", -1), 199);
  EXPECT_EQ(ini.ReadInteger("Keys", "B199", -1), 199);
  EXPECT_EQ(ini.ReadString("Common", "SetID", ""), "1");
}

TEST(IniFile, NextWriteRemovesWhatKilledWritersLeft) {
  testsupport::TempDir dir;
  const QString path = dir.file("big.ini");
  const QString a(200000, u'A'), b(200000, u'B');
  IniFile(path).WriteString("S", "V", a);
  for (int round = 0; round < 20; ++round) {
    auto writer = startProbe({"ini-loop", path, "200000"});
    QThread::msleep(10 + QRandomGenerator::global()->bounded(40));
    writer->kill();
    writer->waitForFinished(5000);
  }
  // One as an interrupted write names it, whatever the rounds above left.
  dir.write(".big.ini.0badf00d~", "[S]\r\nV=part");
  // Another file's temporary name and the lock file are not this file's leftovers.
  dir.write(".other.ini.0badf00d~", "x");
  IniFile ini(path);
  const QString v = ini.ReadString("S", "V", "");
  EXPECT_TRUE(v == a || v == b) << v.size();
  ini.WriteString("S", "K", "1");
  EXPECT_EQ(temporariesIn(dir.path()), QStringList{".other.ini.0badf00d~"});
  EXPECT_TRUE(QFile::exists(dir.file(".big.ini.lock")));
}

TEST(IniFile, SymbolicLinkStaysALinkAndItsTargetIsWritten) {
  testsupport::TempDir dir;
  QDir(dir.path()).mkdir("shared");
  dir.write("shared/orvane.ini", "[S]\r\nK=old\r\n");
  ASSERT_TRUE(QFile::link("shared/orvane.ini", dir.file("orvane.ini")));  // relative, as an installer makes it
  IniFile ini(dir.file("orvane.ini"));
  ini.WriteString("S", "K", "new");
  ini.WriteString("S", "K2", "2");
  EXPECT_TRUE(QFileInfo(dir.file("orvane.ini")).isSymLink());
  EXPECT_EQ(dir.read("shared/orvane.ini"), "[S]\r\nK=new\r\nK2=2\r\n");
  EXPECT_EQ(IniFile(dir.file("shared/orvane.ini")).ReadString("S", "K", ""), "new");
  // The temporary file and the lock lie beside the target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"orvane.ini"});
  ini.ReplaceContent("[S]\r\nK=replaced\r\n");
  EXPECT_TRUE(QFileInfo(dir.file("orvane.ini")).isSymLink());
  EXPECT_EQ(dir.read("shared/orvane.ini"), "[S]\r\nK=replaced\r\n");
}

TEST(IniFile, LineBreakIsRefusedAndTheOldValueStays) {
  testsupport::TempDir dir;
  dir.write("a.ini", "[S]\r\nK=old\r\n");
  IniFile ini(dir.file("a.ini"));
  RecordingLogSink log;
  struct Case { const char* name; QString section, key, value; } cases[] = {
      {"value LF", "S", "K", "secret\nX=1"},
      {"value CR", "S", "K", "secret\r"},
      {"key", "S", "K\nX", "v"},
      {"section", "S]\n[T", "K", "v"},
  };
  for (const Case& c : cases) {
    log.lines.clear();
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(dir.read("a.ini"), "[S]\r\nK=old\r\n") << c.name;
    ASSERT_EQ(log.lines.size(), 1) << c.name;
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("перевод строки"))) << log.lines[0].toStdString();
    EXPECT_FALSE(log.lines[0].contains("secret")) << c.name;
  }
  log.lines.clear();
  ini.RenameSection("S", "_S\nX");
  EXPECT_EQ(dir.read("a.ini"), "[S]\r\nK=old\r\n");
  EXPECT_EQ(log.lines.size(), 1);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "old");
}

}  // namespace
