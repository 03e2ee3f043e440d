// The template file of classification rows: per-user templates in one file, the rows of a
// template, and what a damaged file and a failed write leave.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "paydocs/paydoc_rows.h"
#include "paydocs/row_templates.h"
#include "tools/testsupport/testsupport.h"

namespace {

class RowTemplatesTest : public ::testing::Test {
 protected:
  // A user's templates over the test's file, opened.
  std::unique_ptr<TRowTemplates> As(const QString& user) {
    auto t = std::make_unique<TRowTemplates>();
    t->FileName = file;
    t->UserName = user;
    t->Open();
    return t;
  }
  // Rows of a document: the codes from texts of ten numbers, with an amount beside them.
  static void Rows(data::MemTable& rows, const QStringList& lines) {
    for (const QString& c : ClassificationFields()) rows.AddFieldDef(c, data::FieldType::Integer);
    rows.AddFieldDef("TOTALSUM", data::FieldType::BCD);
    rows.CreateTable();
    rows.Open();
    for (const QString& line : lines) {
      rows.Append();
      const QStringList codes = line.split(' ');
      for (int i = 0; i < 10; ++i) rows.FieldByName(ClassificationFields()[i]).SetAsString(codes[i]);
      rows.FieldByName("TOTALSUM").SetAsString("10");
      rows.Post();
    }
  }
  static QStringList Names(TRowTemplates& t) {
    QStringList names;
    for (t.MTListSh.First(); !t.MTListSh.Eof(); t.MTListSh.Next()) names << t.MTListSh.FieldByName("NameSh").AsString();
    return names;
  }
  static QStringList Lines(data::MemTable& items) {
    QStringList lines;
    for (items.First(); !items.Eof(); items.Next()) {
      QStringList codes;
      for (const QString& c : ClassificationFields()) codes << items.FieldByName(c).AsString();
      lines << codes.join(' ');
    }
    return lines;
  }

  testsupport::TempDir dir;
  QString file = dir.file("temp/TempSh.stbl");
  const QStringList three = {"10 9 1 1 1 0 0 1 10 3", "10 9 1 1 1 0 0 1 10 4", "5 0 0 0 0 0 0 0 0 0"};
};

TEST_F(RowTemplatesTest, EachUserSeesTheirOwnAndSavingKeepsTheOthers) {
  data::MemTable rows;
  Rows(rows, three);
  auto ivanov = As("IVANOV");
  auto petrov = As("PETROV");  // both programs read the file before either saved
  ivanov->Append("  Связь и коммунальные  ", rows);
  ASSERT_TRUE(ivanov->Save());
  EXPECT_TRUE(QFile::exists(file)) << "the folder is made";
  petrov->Append("Петрова", rows);
  ASSERT_TRUE(petrov->Save()) << "written after Ivanov's save, which it never read";

  EXPECT_EQ(Names(*As("IVANOV")), QStringList{"Связь и коммунальные"}) << "trimmed";
  EXPECT_EQ(Names(*As("PETROV")), QStringList{"Петрова"});
  EXPECT_TRUE(Names(*As("SIDOROV")).isEmpty());
  auto all = As("IVANOV");
  all->SetUserFilter(false);
  EXPECT_EQ(Names(*all).size(), 2);

  // Ivanov deletes his template; Petrov's stays.
  ivanov = As("IVANOV");
  ivanov->MTListSh.Delete();
  ASSERT_TRUE(ivanov->Save());
  EXPECT_TRUE(Names(*As("IVANOV")).isEmpty());
  EXPECT_EQ(Names(*As("PETROV")), QStringList{"Петрова"});
}

TEST_F(RowTemplatesTest, ATemplateOfThreeRowsLoadsBackWithTheSameCodes) {
  data::MemTable rows;
  Rows(rows, three);
  rows.SetRecNo(2);
  auto t = As("IVANOV");
  t->Append("Три строки", rows);
  EXPECT_EQ(rows.RecNo(), 2) << "the document's rows stay where they were";
  ASSERT_TRUE(t->Save());
  auto again = As("IVANOV");
  data::MemTable items;
  TRowTemplates::DefineRows(items);
  ASSERT_TRUE(TRowTemplates::DecodeRows(again->MTListSh.FieldByName("Items").AsString(), items));
  EXPECT_EQ(Lines(items), three);
  EXPECT_EQ(items.FieldByName("CHAPTER").DataType(), data::FieldType::Smallint);

  EXPECT_FALSE(TRowTemplates::DecodeRows(QString(), items));
  EXPECT_FALSE(TRowTemplates::DecodeRows("не таблица", items));
  EXPECT_TRUE(items.IsEmpty());
}

TEST_F(RowTemplatesTest, ADamagedFileGivesNoTemplatesAndIsKeptBesideWhenSaved) {
  QDir().mkpath(dir.file("temp"));
  const QByteArray garbage = "\"ORVANE-TABLE\",\"1\"\n\"NameSh:String:255\"\nнезакрытая \"строка";
  const struct {
    const char* name;
    QByteArray content;
  } files[] = {
      {"garbage", garbage},
      {"another table", "\"ORVANE-TABLE\",\"1\"\n\"CODE:Integer:0\"\n\"7\"\n"},
      {"empty", ""},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    dir.write("temp/TempSh.stbl", f.content);
    auto t = As("IVANOV");
    EXPECT_TRUE(t->Damaged());
    EXPECT_TRUE(t->MTListSh.IsEmpty());
  }
  dir.write("temp/TempSh.stbl", garbage);
  auto t = As("IVANOV");
  data::MemTable rows;
  Rows(rows, three);
  t->Append("Новый", rows);
  ASSERT_TRUE(t->Save());
  EXPECT_EQ(dir.read("temp/TempSh.stbl.damaged"), garbage);
  EXPECT_EQ(Names(*As("IVANOV")), QStringList{"Новый"});
}

TEST_F(RowTemplatesTest, AFailedWriteKeepsTheTemplateInTheTable) {
  dir.write("temp", "a file where the folder should be");
  auto t = As("IVANOV");
  data::MemTable rows;
  Rows(rows, three);
  t->Append("Не записан", rows);
  QString error;
  EXPECT_FALSE(t->Save(&error));
  EXPECT_TRUE(error.startsWith("Не удалось записать файл шаблонов")) << error.toStdString();
  EXPECT_EQ(Names(*t), QStringList{"Не записан"});
}

}  // namespace
