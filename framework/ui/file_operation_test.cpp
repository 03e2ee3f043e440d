#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "framework/ui/file_operation.h"
#include "tools/testsupport/testsupport.h"

namespace {

struct FileOpTest : ::testing::Test {
  testsupport::TempDir dir;
  testsupport::MessageBoxAnswerer boxes;
  void SetUp() override {
    testsupport::EnsureApplication();
    QDir().mkpath(dir.file("to"));
    dir.write("a.txt", "a");
    dir.write("b.txt", "b");
    dir.write("to/a.txt", "old");
  }
  QStringList names(const QString& folder) { return QDir(dir.file(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(FileOpTest, CopiesTwoSourcesAndRenamesOnCollision) {
  TFileOperation op;
  op.Operation = foCopy;
  op.FilesFrom = dir.file("a.txt") + ";" + dir.file("b.txt");
  op.FilesTo = dir.file("to");
  op.Flags = fofReNameOnCollision | fofSilent | fofNoConfirmation;
  EXPECT_TRUE(op.Execute());
  EXPECT_FALSE(op.OperationAborted());
  EXPECT_EQ(names("to"), (QStringList{"a (2).txt", "a.txt", "b.txt"}));
  EXPECT_EQ(dir.read("to/a.txt"), "old");
  EXPECT_EQ(dir.read("to/a (2).txt"), "a");
  EXPECT_TRUE(QFileInfo::exists(dir.file("a.txt")));
  EXPECT_TRUE(boxes.asked().isEmpty());
  // Active runs the operation and always reads false.
  op.SetActive(false);
  EXPECT_EQ(names("to").size(), 3);
  op.SetActive(true);
  EXPECT_FALSE(op.Active());
  EXPECT_EQ(names("to"), (QStringList{"a (2).txt", "a (3).txt", "a.txt", "b (2).txt", "b.txt"}));
}

TEST_F(FileOpTest, ConfirmationsGoThroughTheMessageBox) {
  TFileOperation op;
  op.Operation = foMove;
  op.FilesFrom = dir.file("*.txt");
  op.FilesTo = dir.file("to");
  op.Flags = fofSilent;
  boxes.setAnswer(mb::IDNO);
  EXPECT_TRUE(op.Execute());
  EXPECT_TRUE(op.OperationAborted());
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains("a.txt"));
  EXPECT_EQ(dir.read("to/a.txt"), "old");
  EXPECT_EQ(names("."), QStringList{"a.txt"});
  EXPECT_EQ(dir.read("to/b.txt"), "b");
  boxes.setAnswer(mb::IDYES);
  op.FilesFrom = dir.file("a.txt");
  EXPECT_TRUE(op.Execute());
  EXPECT_FALSE(op.OperationAborted());
  EXPECT_EQ(dir.read("to/a.txt"), "a");
  // A source that is gone fails, told in the message box unless silenced.
  op.FilesFrom = dir.file("gone.txt");
  const qsizetype asked = boxes.asked().size();
  EXPECT_FALSE(op.Execute());
  EXPECT_TRUE(op.LastError().contains("gone.txt"));
  EXPECT_EQ(boxes.asked().size(), asked);
  op.Flags = 0;
  EXPECT_FALSE(op.Execute());
  EXPECT_TRUE(boxes.asked().last().text.contains("gone.txt"));
}

TEST_F(FileOpTest, DeleteWithUndoMovesToTheTrashAndRenameRenames) {
  TFileOperation op;
  op.Operation = foDelete;
  op.FilesFrom = dir.file("a.txt");
  op.Flags = fofAllowUndo | fofSilent;
  boxes.setAnswer(mb::IDNO);
  EXPECT_FALSE(op.Execute());
  EXPECT_TRUE(op.OperationAborted());
  EXPECT_TRUE(QFileInfo::exists(dir.file("a.txt")));
  boxes.setAnswer(mb::IDYES);
  EXPECT_TRUE(op.Execute());
  EXPECT_FALSE(QFileInfo::exists(dir.file("a.txt")));
  const QString trash = TFileOperation::TrashFolder();
  EXPECT_TRUE(QFileInfo::exists(trash + "/files/a.txt"));
  QFile info(trash + "/info/a.txt.trashinfo");
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  EXPECT_TRUE(info.readAll().contains("Path=" + QFile::encodeName(dir.file("a.txt"))));
  op.Operation = foReName;
  op.FilesFrom = dir.file("b.txt");
  op.FilesTo = "c.txt";
  op.Flags = fofSilent | fofNoConfirmation;
  EXPECT_TRUE(op.Execute());
  EXPECT_EQ(dir.read("c.txt"), "b");
  op.Operation = foDelete;
  op.Flags = fofSilent | fofNoConfirmation;
  op.FilesFrom = dir.file("c.txt") + ";" + dir.file("to");
  EXPECT_TRUE(op.Execute());
  EXPECT_TRUE(names(".").isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir.file("to")));
  EXPECT_EQ(TFileOperation::FreeName(dir.file("none.txt")), dir.file("none.txt"));
}

}  // namespace
