#include "core/fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/process_fake.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Restores the comparison of CopyFileSafe after a test replaced it.
struct CompareOverride {
  explicit CompareOverride(CompareFilesFunc f) : previous(SetCompareFilesHook(std::move(f))) {}
  ~CompareOverride() { SetCompareFilesHook(previous); }
  CompareFilesFunc previous;
};

QStringList namesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(TemporaryFileNames, TheCopyAndWriteNamesAreRecognised) {
  EXPECT_EQ(CopyTemporaryName("/mail/out/a1300.600"), "/mail/out/.a1300.600.~copy");
  const std::pair<const char*, bool> cases[] = {
      {".a1300.600.~copy", true},   {"/mail/out/.a1300.600.~copy", true}, {".a.600.0123abcd~", true},
      {"a1300.600", false},         {"a1300.600.~copy", false},           {".~copy", false},
      {".a.600.0123ABCD~", false},  {".hidden", false},                   {".a.600.0123abc~", false},
  };
  for (const auto& [name, temporary] : cases) EXPECT_EQ(IsTemporaryFileName(QString::fromLatin1(name)), temporary) << name;
  testsupport::TempDir dir;
  WriteFileAtomically(dir.file("x.600"), "x");
  for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) EXPECT_FALSE(IsTemporaryFileName(name)) << name.toStdString();
}

TEST(CopyFileSafe, ReplacesReadOnlyTargetAndKeepsTimeAndMode) {
  testsupport::TempDir dir;
  QByteArray big(20000, 'x');
  for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  dir.write("src.bin", big);
  dir.write("dst.bin", "old");
  QFile::setPermissions(dir.file("dst.bin"), QFile::ReadOwner);
  QFile::setPermissions(dir.file("src.bin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  const QDateTime when(QDate(2020, 5, 6), QTime(7, 8, 9));
  {
    QFile f(dir.file("src.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  }
  QList<int> progress;
  OnCopyProgress = [&](int p) { progress.append(p); };
  EXPECT_EQ(CopyFileSafe(dir.file("src.bin"), dir.file("dst.bin")), 0);
  OnCopyProgress = nullptr;
  EXPECT_EQ(dir.read("dst.bin"), big);
  EXPECT_EQ(QFileInfo(dir.file("dst.bin")).lastModified(), when);
  EXPECT_EQ(QFile::permissions(dir.file("dst.bin")), QFile::permissions(dir.file("src.bin")));
  EXPECT_EQ(progress, QList<int>({40, 81, 100}));  // blocks of 8192 bytes out of 20000
  EXPECT_EQ(namesIn(dir.path()), QStringList({"dst.bin", "src.bin"}));
  EXPECT_EQ(FileLastError, 0);
}

TEST(CopyFileSafe, EmptySourceGivesEmptyEqualTarget) {
  testsupport::TempDir dir;
  dir.write("empty", "");
  EXPECT_EQ(CopyFileSafe(dir.file("empty"), dir.file("copy")), 0);
  EXPECT_TRUE(QFileInfo::exists(dir.file("copy")));
  EXPECT_EQ(QFileInfo(dir.file("copy")).size(), 0);
  EXPECT_TRUE(CompareFiles(dir.file("empty"), dir.file("copy")));
}

TEST(CopyFileSafe, FailedVerificationReturns9AndLeavesNoFile) {
  testsupport::TempDir dir;
  dir.write("src", "packet");
  dir.write("dst", "older packet");
  int compared = 0;
  CompareOverride differs([&](const QString&, const QString& copy) {
    ++compared;
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(u'.'));  // unverified copies stay hidden
    return false;
  });
  EXPECT_EQ(CopyFileSafe(dir.file("src"), dir.file("dst")), 9);
  EXPECT_EQ(compared, 3);
  EXPECT_EQ(namesIn(dir.path()), QStringList({"src"}));
}

TEST(CopyFileSafe, ErrorsNameTheFile) {
  testsupport::TempDir dir;
  try {
    CopyFileSafe(dir.file("missing"), dir.file("dst"));
    FAIL();
  } catch (const EWinAPIError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_EQ(FileLastError, ENOENT);
    EXPECT_EQ(e.message(), u8("Не удается найти указанный файл. Файл \"") + dir.file("missing") + u'"');
  }
  dir.write("src", "x");
  EXPECT_THROW(CopyFileSafe(dir.file("src"), dir.file("no/such/folder/dst")), EWinAPIError);
}

TEST(WinApiError, MessagesForOneAndTwoFiles) {
  EXPECT_EQ(FileErrorMessage(u8("Отказано в доступе. "), "/a/b"), u8("Отказано в доступе. Файл \"/a/b\""));
  EXPECT_EQ(FileErrorMessage(u8("Файл %s занят."), "/a/b"), u8("Файл /a/b занят."));
  EXPECT_EQ(FileErrorMessage(u8("Файл %S занят"), "/x"), u8("Файл /x занят"));
  EXPECT_EQ(FilesErrorMessage(u8("Не удается открыть \"%s\"."), "/s", "/t"),
            u8("Не удается открыть. Файлы \"/s\", \"/t\""));
  EXPECT_EQ(FilesErrorMessage(u8("Нет места на диске"), "/s", "/t"), u8("Нет места на диске. Файлы \"/s\", \"/t\""));
  EXPECT_EQ(FilesErrorMessage(u8("Ошибка %s и 'x"), "/s", "/t"), u8("Ошибка и 'x. Файлы \"/s\", \"/t\""));
  EXPECT_EQ(EWinAPIError::ForFile(ENOEXEC, "/bin/x").message(), u8("/bin/x не является исполняемой программой"));
  EXPECT_EQ(SysErrorMessage(EACCES), u8("Отказано в доступе"));
  EXPECT_EQ(SysErrorMessage(ENOSPC), u8("Недостаточно места на диске"));
  EXPECT_FALSE(SysErrorMessage(EPIPE).isEmpty());
}

TEST(CopyFileRetry, OverwritesAndNamesBothFilesOnFailure) {
  testsupport::TempDir dir;
  dir.write("a", "new");
  dir.write("b", "old");
  QFile::setPermissions(dir.file("b"), QFile::ReadOwner);
  EXPECT_EQ(CopyFileRetry(dir.file("a"), dir.file("b")), 0);
  EXPECT_EQ(dir.read("b"), "new");
  try {
    CopyFileRetry(dir.file("none"), dir.file("b"));
    FAIL();
  } catch (const EWinAPIError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_TRUE(e.message().endsWith(u8(". Файлы \"") + dir.file("none") + "\", \"" + dir.file("b") + "\""))
        << e.message().toStdString();
  }
}

TEST(CopyFolderFiles, CopiesMatchingFilesTheFilterAccepts) {
  testsupport::TempDir src, dst;
  src.write("a.xml", "1");
  src.write("B.XML", "2");
  src.write(".hidden.xml", "3");
  src.write("c.txt", "4");
  src.write("skip.xml", "5");
  QDir(src.path()).mkdir("sub.xml");
  EXPECT_EQ(CopyFolderFiles(src.path(), dst.path(), "*.xml",
                            [](const QString& p) { return !p.endsWith(QStringLiteral("skip.xml")); }),
            0);
  EXPECT_EQ(namesIn(dst.path()), QStringList({".hidden.xml", "B.XML", "a.xml"}));
  EXPECT_EQ(CopyFolderFiles(src.path(), dst.path() + "/missing", "*.*"), ENOENT);
}

TEST(CopyFolderFiles, ACopyKeepsItsSourcesModificationTime) {
  testsupport::TempDir src, dst;
  src.write("old.xml", "1");
  const QDateTime then = QDateTime::currentDateTime().addDays(-3);
  {
    QFile f(src.file("old.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(CopyFolderFiles(src.path(), dst.path(), "*.xml"), 0);
  EXPECT_EQ(QFileInfo(dst.file("old.xml")).lastModified().toSecsSinceEpoch(), then.toSecsSinceEpoch());
}

TEST(DeleteFileForce, ReadOnlyFilesAndMissingOnes) {
  testsupport::TempDir dir;
  dir.write("ro", "x");
  QFile::setPermissions(dir.file("ro"), QFile::ReadOwner);
  EXPECT_EQ(DeleteFileForce(dir.file("ro")), 0);
  EXPECT_FALSE(QFileInfo::exists(dir.file("ro")));
  EXPECT_EQ(DeleteFileForce(dir.file("ro")), ENOENT);
  EXPECT_EQ(FileLastError, ENOENT);
}

TEST(RunCommandWait, ExitCodeArgumentsAndMissingProgram) {
  testsupport::TempDir dir;
  const QString out = dir.file("out.txt");
  int slices = 0;
  OnWaitProcess = [&](qint64) { ++slices; };
  WaitTimeoutMs = 20;
  EXPECT_EQ(RunCommandWait("/bin/sh -c 'sleep 0.2; printf \"%s|%s\" \"$0\" \"$1\" > \"$2\"; exit 3' 'a b' \"it's\" " + out, 1), 3);
  OnWaitProcess = nullptr;
  WaitTimeoutMs = 100;
  EXPECT_GT(slices, 0);
  EXPECT_EQ(dir.read("out.txt"), "a b|it's");
  try {
    RunCommandWait("no-such-program-here --x", 0);
    FAIL();
  } catch (const EWinAPIError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_TRUE(e.message().endsWith(u8("Файл \"no-such-program-here\""))) << e.message().toStdString();
  }
  EXPECT_THROW(RunCommandWait("prog 'unclosed", 0), EWinAPIError);
}

TEST(Paths, NamesAndFolders) {
  EXPECT_EQ(IncludeSlash("  /a/b "), "/a/b/");
  EXPECT_EQ(IncludeSlash(""), "");
  EXPECT_EQ(AddBackslash("/a/"), "/a/");
  EXPECT_EQ(FileNameBeforeDot("/x/y/report.tar.gz"), "report");
  EXPECT_EQ(FileNameNoExt("/x/a.txt.txt"), "a");
  EXPECT_EQ(FileNameNoExt("/x/name"), "");
  EXPECT_EQ(FileNameNoExt("/x/report.xls"), "report");
  EXPECT_EQ(BuildNumberOf("1.2.3.4567"), 4567);
  EXPECT_EQ(BuildNumberOf("1.2"), 0);
  EXPECT_EQ(GetAppProductName(), "Orvane");
  EXPECT_TRUE(AppDataFolder().endsWith(u'/'));
  EXPECT_EQ(AppDataSubFolder("Orvane"), AppDataFolder() + "Orvane/");
  EXPECT_EQ(SpecialFolderPath(12345), "");

  testsupport::TempDir dir;
  dir.write("report1.xls", "x");
  EXPECT_EQ(UniqueFileName(dir.file("report.xls")), dir.file("report2.xls"));
  EXPECT_EQ(UniqueFileName(dir.file("notes")), dir.file("notes1"));
}

TEST(Files, ExclusiveOpen) {
  testsupport::TempDir dir;
  dir.write("f", "x");
  EXPECT_TRUE(CanOpenExclusive(dir.file("f")));
  EXPECT_FALSE(CanOpenExclusive(dir.file("missing")));
  QFile other(dir.file("f"));
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  ASSERT_EQ(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(CanOpenExclusive(dir.file("f")));
}

TEST(WriteFileAtomically, ReplacesTheEndOfALinkChainAndRefusesALoop) {
  testsupport::TempDir dir;
  QDir(dir.path()).mkpath("a/b");
  dir.write("a/b/real", "old");
  ASSERT_TRUE(QFile::link("b/real", dir.file("a/rel")));       // relative to its folder
  ASSERT_TRUE(QFile::link(dir.file("a/rel"), dir.file("abs")));  // a link to a link
  WriteFileAtomically(dir.file("abs"), "new");
  EXPECT_EQ(dir.read("a/b/real"), "new");
  EXPECT_TRUE(QFileInfo(dir.file("abs")).isSymLink());
  EXPECT_TRUE(QFileInfo(dir.file("a/rel")).isSymLink());
  EXPECT_EQ(namesIn(dir.file("a/b")), QStringList{"real"});
  // A link whose file is not there yet gets it.
  ASSERT_TRUE(QFile::link("b/later", dir.file("a/dangling")));
  WriteFileAtomically(dir.file("a/dangling"), "made");
  EXPECT_EQ(dir.read("a/b/later"), "made");
  EXPECT_EQ(FileWriteTarget(dir.file("a/dangling")), dir.file("a/b/later"));

  ASSERT_TRUE(QFile::link(dir.file("loop2"), dir.file("loop1")));
  ASSERT_TRUE(QFile::link(dir.file("loop1"), dir.file("loop2")));
  try {
    WriteFileAtomically(dir.file("loop1"), "x");
    ADD_FAILURE() << "no error";
  } catch (const EWinAPIError& e) {
    EXPECT_EQ(e.ErrorCode(), ELOOP);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Невозможно записать файл"))) << e.message().toStdString();
  }
  EXPECT_TRUE(QFileInfo(dir.file("loop1")).isSymLink());
}

TEST(WriteFileAtomically, AnUnsyncedCopyIsReplacedTheSameWay) {
  testsupport::TempDir dir;
  dir.write("copy.xml", "old");
  QFile::setPermissions(dir.file("copy.xml"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  WriteFileAtomically(dir.file("copy.xml"), "new", WriteDurability::Unsynced);
  EXPECT_EQ(dir.read("copy.xml"), "new");
  const QFile::Permissions mode = QFile::permissions(dir.file("copy.xml"));
  EXPECT_TRUE(mode.testFlag(QFile::ReadGroup)) << "the mode of the file it replaces";
  EXPECT_FALSE(mode.testFlag(QFile::ReadOther));
  EXPECT_EQ(namesIn(dir.path()), QStringList{"copy.xml"}) << "no temporary file left";
}

TEST(Elevation, RunElevatedGoesThroughPkexecWithArguments) {
  RecordingProcessLayer processes;
  RunElevated("/opt/orvane/orvane", "-update 'a b'");
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].program, "pkexec");
  EXPECT_EQ(processes.calls[0].arguments, QStringList({"/opt/orvane/orvane", "-update", "a b"}));
  EXPECT_EQ(processes.calls[0].folder, "/opt/orvane");
  EXPECT_EQ(IsUserAdmin(), ::geteuid() == 0);
}

TEST(FindFile, TreeBreadthFirstAndFileRules) {
  testsupport::TempDir dir;
  QDir(dir.path()).mkpath("a/b/c");
  QDir(dir.path()).mkpath("a/d");
  dir.write("a/one.txt", "1");
  dir.write("a/empty.txt", "");
  dir.write("a/b/two.xml", "22");
  dir.write("a/b/c/.three.txt", "333");
  dir.write("a/d/four.txt", "4444");
  TFindFile find;
  find.SetDirectory(dir.file("a"));
  EXPECT_EQ(find.Directory(), dir.file("a") + "/");
  find.SetDirectory("");
  EXPECT_EQ(find.Directory(), dir.file("a") + "/");
  find.Recurse = true;
  int before = 0, after = 0;
  find.BeforeExecute = [&](TFindFile*) { ++before; };
  find.AfterExecute = [&](TFindFile*) { ++after; };
  find.SetActive(true);
  EXPECT_FALSE(find.Active());
  const QString a = dir.file("a") + "/";
  EXPECT_EQ(find.SubDirectories(), QStringList({a, a + "b/", a + "d/", a + "b/c/"}));
  EXPECT_EQ(find.Files(), QStringList({a + "one.txt", a + "b/two.xml", a + "d/four.txt", a + "b/c/.three.txt"}));
  EXPECT_EQ(find.TotalSize, 10);
  EXPECT_EQ(find.FileCount, 4);
  EXPECT_EQ(find.FolderCount, 0);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);

  find.Attributes = TFindFile::ffReadOnly | TFindFile::ffArchive;  // hidden entries left out
  find.Filter = "*.TXT";
  find.Execute();
  EXPECT_EQ(find.Files(), QStringList({a + "one.txt", a + "d/four.txt"}));

  find.OnFind = [](TFindFile*, const QString&, bool& abort) { abort = true; };
  find.Execute();
  EXPECT_EQ(find.Files().size(), 1);
  EXPECT_EQ(find.SubDirectories(), QStringList({a}));
}

}  // namespace
