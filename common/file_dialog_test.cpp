#include <QDir>
#include <gtest/gtest.h>

#include "common/file_dialog.h"
#include "common/rtf_text.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

TEST(BrowseForFolder, MissingFolderStartsEmptyAndCancelKeepsIt) {
  QList<FolderPickerRequest> asked;
  std::optional<QString> answer;
  FolderPickerHandler previous = SetFolderPickerHandler([&](const FolderPickerRequest& r) {
    asked.append(r);
    return answer;
  });
  QString folder = "/no/such/folder";
  EXPECT_FALSE(BrowseForFolder(u8("Папка"), QString(), folder, 0));
  EXPECT_EQ(folder, "");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].start, "");
  EXPECT_EQ(asked[0].title, u8("Папка"));
  testsupport::TempDir dir;
  folder = dir.path();
  answer = QStringLiteral("/tmp");
  EXPECT_TRUE(BrowseForFolder("t", QString(), folder, 0));
  EXPECT_EQ(asked[1].start, dir.path());
  EXPECT_EQ(folder, "/tmp");
  SetFolderPickerHandler(previous);
}

TEST(FileDialog, HandlerAnswersAndNamesBecomeAbsolute) {
  FileDialogRequest seen;
  FileDialogHandler previous = SetFileDialogHandler([&](const FileDialogRequest& r) -> std::optional<FileDialogResult> {
    seen = r;
    if (r.fileName == "cancel") return std::nullopt;
    return FileDialogResult{QStringLiteral("report.csv"), 2};
  });
  FileDialogRequest r;
  r.mode = FileDialogRequest::Save;
  r.filter = "Microsoft Excel(*.xlsx)|*.XLSX|Comma separated values (*.csv)|*.CSV";
  r.fileName = "report";
  const auto chosen = ExecuteFileDialog(r);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->fileName, QDir::current().absoluteFilePath("report.csv"));
  EXPECT_EQ(chosen->filterIndex, 2);
  EXPECT_EQ(seen.mode, FileDialogRequest::Save);
  r.fileName = "cancel";
  EXPECT_FALSE(ExecuteFileDialog(r));
  SetFileDialogHandler(previous);

  const QList<FileFilterLine> lines = ParseFileFilter(r.filter + "|All");
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[1].description, "Comma separated values (*.csv)");
  EXPECT_EQ(lines[1].masks, QStringList{"*.CSV"});
  EXPECT_EQ(lines[2].masks, QStringList{"*"});
}

TEST(FileDialog, AMultipleChoiceGivesEveryFileInItsOrder) {
  FileDialogHandler previous = SetFileDialogHandler([](const FileDialogRequest& r) -> std::optional<FileDialogResult> {
    FileDialogResult result;
    result.fileNames = {QStringLiteral("b.xml"), QStringLiteral("/tmp/a.xml")};
    result.fileName = r.multiple ? QString() : QStringLiteral("b.xml");
    return result;
  });
  FileDialogRequest r;
  r.multiple = true;
  auto chosen = ExecuteFileDialog(r);
  ASSERT_TRUE(chosen);
  const QStringList both = {QDir::current().absoluteFilePath("b.xml"), QStringLiteral("/tmp/a.xml")};
  EXPECT_EQ(chosen->fileNames, both);
  EXPECT_EQ(chosen->fileName, both.first()) << "the first file stays the one name";
  r.multiple = false;
  chosen = ExecuteFileDialog(r);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->fileNames, QStringList{both.first()}) << "a single choice is one file";
  SetFileDialogHandler([](const FileDialogRequest&) { return std::optional<FileDialogResult>(FileDialogResult{"c.xml", 1}); });
  chosen = ExecuteFileDialog(r);
  EXPECT_EQ(chosen->fileNames, QStringList{QDir::current().absoluteFilePath("c.xml")});
  SetFileDialogHandler(previous);
}

TEST(RtfEscape, BracesBackslashesAndCodePageBytes) {
  EXPECT_EQ(RtfEscape(u8("a{b}c\\d")), QByteArray("a\\{b\\}c\\\\d"));
  // "Я" is 0xDF in windows-1251, "€" 0x88; a character outside the code page goes as \u.
  EXPECT_EQ(RtfEscape(u8("Я€")), QByteArray("\\'df\\'88"));
  EXPECT_EQ(RtfEscape(u8("☺")), QByteArray("\\u9786?"));
  EXPECT_EQ(RtfEscape("a\r\nb\tc"), QByteArray("a\\line b\\tab c"));
}

}  // namespace
