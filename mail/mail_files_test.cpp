// Moves of mail files on real folders, and writing a packet into a mail folder.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "common/logsink.h"
#include "core/app_settings.h"
#include "core/fileutils.h"
#include "data/memtable.h"
#include "mail/mail_packet.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

struct CompareOverride {
  explicit CompareOverride(CompareFilesFunc f) : previous(SetCompareFilesHook(std::move(f))) {}
  ~CompareOverride() { SetCompareFilesHook(previous); }
  CompareFilesFunc previous;
};

// Writes a file, making its folders.
void put(const testsupport::TempDir& dir, const QString& name, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(dir.file(name)).absolutePath());
  dir.write(name, bytes);
}

QStringList namesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(CopyMailFile, CreatesTheFolderReplacesATargetAndDeletesTheSourceAfterTheCopy) {
  testsupport::TempDir dir;
  RecordingLogSink log;
  put(dir, "in/a.600", "packet one");
  ASSERT_TRUE(CopyMailFile(dir.file("in/a.600"), dir.file("archive/2024/a.600"), false));
  EXPECT_EQ(dir.read("archive/2024/a.600"), "packet one");
  EXPECT_TRUE(QFile::exists(dir.file("in/a.600"))) << "kept without DeleteSource";

  put(dir, "in/a.600", "packet two");
  ASSERT_TRUE(CopyMailFile(dir.file("in/a.600"), dir.file("archive/2024/a.600"), true));
  EXPECT_EQ(dir.read("archive/2024/a.600"), "packet two");
  EXPECT_FALSE(QFile::exists(dir.file("in/a.600")));
  EXPECT_EQ(namesIn(dir.file("archive/2024")), QStringList{"a.600"}) << "no temporary name left";
  EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join('\n').toStdString();
}

TEST(CopyMailFile, AFailedCopyLogsBothAttemptsAndKeepsTheSource) {
  testsupport::TempDir dir;
  RecordingLogSink log;
  put(dir, "in/a.600", "packet");
  put(dir, "out", "a regular file where the folder should be");
  const QString target = dir.file("out/a.600");
  EXPECT_FALSE(CopyMailFile(dir.file("in/a.600"), target, true));
  ASSERT_EQ(log.errors.size(), 2) << log.errors.join('\n').toStdString();
  const QString pair = dir.file("in/a.600") + u8(" в ") + target + "\r\n";
  EXPECT_TRUE(log.errors[0].startsWith(u8("Не удалось скопировать файл (CopyFileHidden) ") + pair)) << log.errors[0].toStdString();
  EXPECT_TRUE(log.errors[1].startsWith(u8("Не удалось скопировать файл (CopyFile) ") + pair)) << log.errors[1].toStdString();
  EXPECT_EQ(dir.read("in/a.600"), "packet");
}

TEST(CopyMailFile, ACopyThatStillDiffersCountsAsFailed) {
  testsupport::TempDir dir;
  RecordingLogSink log;
  put(dir, "in/a.600", "packet");
  const QString source = dir.file("in/a.600");
  const QString target = dir.file("out/a.600");
  const QString hiddenMessage = u8("Не удалось скопировать файл (CopyFileHidden) ") + source + u8(" в ") + target +
                                u8("\r\nкопия не совпадает с исходным файлом");
  {
    // The system copy takes over and succeeds.
    CompareOverride differ([](const QString&, const QString&) { return false; });
    ASSERT_TRUE(CopyMailFile(source, target, true));
    EXPECT_EQ(log.errors, QStringList{hiddenMessage});
    EXPECT_EQ(dir.read("out/a.600"), "packet");
    EXPECT_FALSE(QFile::exists(source));
  }
  // The system copy fails as well: the folder is taken away while the hidden copy is compared.
  log.errors.clear();
  put(dir, "in/a.600", "packet");
  QFile::remove(target);
  const int retries = SafeCopyRetryCount;
  SafeCopyRetryCount = 1;
  {
    CompareOverride differ([&](const QString&, const QString&) {
      QDir().rename(dir.file("out"), dir.file("moved"));
      put(dir, "out", "now a file");
      return false;
    });
    EXPECT_FALSE(CopyMailFile(source, target, true));
  }
  SafeCopyRetryCount = retries;
  ASSERT_EQ(log.errors.size(), 2) << log.errors.join('\n').toStdString();
  EXPECT_EQ(log.errors[0], hiddenMessage);
  EXPECT_TRUE(log.errors[1].startsWith(u8("Не удалось скопировать файл (CopyFile) "))) << log.errors[1].toStdString();
  EXPECT_EQ(dir.read("in/a.600"), "packet") << "the source survives";
}

TEST(CopyMailFile, ASourceThatIsItsOwnTargetIsNotDeleted) {
  testsupport::TempDir dir;
  RecordingLogSink log;
  put(dir, "in/a.600", "packet");
  EXPECT_FALSE(CopyMailFile(dir.file("in/a.600"), dir.file("in/../in/a.600"), true));
  EXPECT_EQ(dir.read("in/a.600"), "packet");
  EXPECT_EQ(log.errors.size(), 1);
}

TEST(ProcessThroughFile, TheBytesComeBackAndTheFileGoes) {
  testsupport::TempDir dir;
  QByteArray in = "bytes\r\nthrough a file", out;
  QBuffer source(&in), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::ReadWrite);
  source.seek(5);
  TMailPacket packet;
  packet.ProcessThroughFile(source, dir.file("through.tmp"), dest);
  EXPECT_EQ(out, in);
  EXPECT_EQ(dest.pos(), 0);
  EXPECT_TRUE(namesIn(dir.path()).isEmpty());
}

// A packet of the base format with a fixed name and number and one item of one row.
class SaveToFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The packet's temporary file goes to a system temporary folder of the test's own.
    previousTmp = qgetenv("TMPDIR");
    QDir().mkpath(dir.file("tmp"));
    qputenv("TMPDIR", dir.file("tmp").toLocal8Bit());
    SetProgramBaseName(QStringLiteral("orvane"));
    table.AddFieldDef("ID", data::FieldType::Integer);
    table.CreateTable();
    table.Open();
    table.Append();
    table.FieldByName("ID").SetAsInteger(7);
    table.Post();
    packet.SetFileName(QStringLiteral("l13000007.190000001"));
    packet.SetNumber(7);
    packet.Receiver = 1300;
    packet.Add()->SetDataSet(&table);
  }
  void TearDown() override {
    qputenv("TMPDIR", previousTmp);
    SetProgramBaseName(QString());
  }
  QByteArray expectedBytes() {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    packet.SaveToStream(false, b);
    return bytes;
  }

  testsupport::TempDir dir;
  QByteArray previousTmp;
  data::MemTable table;
  TMailPacket packet;
  RecordingLogSink log;
};

TEST_F(SaveToFolderTest, WritesTheFileAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(packet.SaveToFolder(dir.file("out"), false));
  const QString target = dir.file("out/l13000007.190000001");
  EXPECT_TRUE(log.lines.contains(u8("    Записан файл ") + target)) << log.lines.join('\n').toStdString();
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  // The creation time is in the bytes; the moment is the same for both.
  EXPECT_EQ(written, expectedBytes());
  EXPECT_EQ(namesIn(dir.file("out")), QStringList{"l13000007.190000001"});
  EXPECT_TRUE(namesIn(dir.file("tmp")).isEmpty());
}

TEST_F(SaveToFolderTest, AFailedCopyIsAFailedSave) {
  put(dir, "out", "a regular file where the folder should be");
  EXPECT_FALSE(packet.SaveToFolder(dir.file("out"), false));
  EXPECT_TRUE(log.errors.contains(u8("    Не удалось скопировать файл ") + dir.file("out") + "/l13000007.190000001"))
      << log.errors.join('\n').toStdString();
  EXPECT_TRUE(namesIn(dir.file("tmp")).isEmpty());
  EXPECT_EQ(dir.read("out"), "a regular file where the folder should be");
}

TEST_F(SaveToFolderTest, AnUnsentPacketOfTheSameNameIsNeverReplaced) {
  put(dir, "out/l13000007.190000001", "unsent");
  EXPECT_FALSE(packet.SaveToFolder(dir.file("out"), false));
  EXPECT_EQ(dir.read("out/l13000007.190000001"), "unsent");
  ASSERT_EQ(log.errors.size(), 1);
  EXPECT_TRUE(log.errors[0].contains(dir.file("out/l13000007.190000001"))) << log.errors[0].toStdString();
  EXPECT_TRUE(namesIn(dir.file("tmp")).isEmpty());
}

TEST_F(SaveToFolderTest, APacketThatWroteNoItemLeavesNoFileAnywhere) {
  table.EmptyTable();
  EXPECT_FALSE(packet.SaveToFolder(dir.file("out"), false));
  EXPECT_FALSE(QFileInfo::exists(dir.file("out/l13000007.190000001")));
  EXPECT_TRUE(namesIn(dir.file("tmp")).isEmpty());
  // With Force the file holds header and trailer, yet the send has nothing to commit.
  EXPECT_FALSE(packet.SaveToFolder(dir.file("out"), true));
  EXPECT_FALSE(QFileInfo::exists(dir.file("out/l13000007.190000001")));
  EXPECT_TRUE(namesIn(dir.file("tmp")).isEmpty());
}

}  // namespace
