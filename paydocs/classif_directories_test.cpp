// The classification directories: the checks of rows over small fixture directories, and
// the reading of the directories from the demo database.
#include <gtest/gtest.h>

#include "paydocs/classif_directories.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/paydocs_test_helpers.h"

namespace {

using data::FieldType;

const QString kChapter = QStringLiteral("\"Гл\" отсутствует в справочнике");
const QString kSect = QStringLiteral("Группа: \"Рд\", \"ПРд\", \"Вид\", \"Пар\" отсутствует в справочнике");
const QString kProg = QStringLiteral("Группа: \"П\", \"ПП\" отсутствует в справочнике");
const QString kArticle = QStringLiteral("Группа: \"Ст\", \"Пст\", \"Эл\" отсутствует в справочнике");

void Table(data::MemTable& t, const QStringList& fields, const QList<QList<int>>& rows) {
  for (const QString& f : fields) t.AddFieldDef(f, FieldType::Integer);
  t.AddFieldDef(QStringLiteral("NAME"), FieldType::String, 60);
  t.CreateTable();
  t.Open();
  for (const QList<int>& r : rows) {
    t.Append();
    for (int i = 0; i < r.size(); ++i) t.GetField(i)->SetAsInteger(r[i]);
    t.Post();
  }
}

// Directories with chapter 10, functional group 9.1.1.1, programme 0.0 and the articles
// 1.10.3 and 1.10.4, without a database.
class DirectoryChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    Table(d.MTChapter, {"CHAPTER"}, {{10}});
    Table(d.MTSect, {"SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH"}, {{9, 1, 1, 1}});
    Table(d.MTProg, {"PROGRAM", "SUBPROGRAM"}, {{0, 0}});
    Table(d.MTArticle, {"ARTICLE", "SUBARTICLE", "ITEM"}, {{1, 10, 3}, {1, 10, 4}});
    // Rows as the off-budget windows hold them: codes of any type, here texts.
    for (const QString& c : ClassificationFields()) rows.AddFieldDef(c, FieldType::String, 6);
    rows.CreateTable();
    rows.Open();
  }
  // A row from its ten codes separated by blanks ("-" for an empty code).
  void Row(const QString& codes) {
    const QStringList values = codes.split(QLatin1Char(' '));
    rows.Append();
    for (int i = 0; i < 10; ++i)
      if (values[i] != QLatin1String("-")) rows.FieldByName(ClassificationFields()[i]).SetAsString(values[i]);
    rows.Post();
  }

  TDM dm;
  TClassifDirectories d{dm};
  data::MemTable rows;
};

TEST_F(DirectoryChecks, EachMissingGroupNamesItselfAndAddsTheCodeOnce) {
  const struct {
    const char* name;
    QString row;
    QString text;
  } cases[] = {
      {"all known", "10 9 1 1 1 0 0 1 10 3", QString()},
      {"chapter", "11 9 1 1 1 0 0 1 10 3", kChapter},
      {"functional", "10 9 1 1 2 0 0 1 10 3", kSect},
      {"programme", "10 9 1 1 1 0 1 1 10 3", kProg},
      {"article", "10 9 1 1 1 0 0 1 10 5", kArticle},
      {"chapter and article", "11 9 1 1 1 0 0 7 7 7", kChapter + "\r\n\t" + kArticle},
      {"all four", "11 8 1 1 1 1 1 7 7 7", kChapter + "\r\n\t" + kSect + "\r\n\t" + kProg + "\r\n\t" + kArticle},
      {"empty codes", "- 9 1 1 1 0 0 1 10 3", kChapter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rows.EmptyTable();
    Row(c.row);
    QString text, codes = QStringLiteral("-1;");
    EXPECT_EQ(d.RowClassifKnown(&rows, text, codes), c.text.isEmpty());
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(codes, c.text.isEmpty() ? QStringLiteral("-1;") : QStringLiteral("-1;-130;"));
  }
  rows.EmptyTable();
  Row("11 9 1 1 1 0 0 7 7 7");
  QString text = QStringLiteral("Ранее"), codes = QStringLiteral("-130;-5;");
  EXPECT_FALSE(d.RowClassifKnown(&rows, text, codes));
  EXPECT_EQ(text, "Ранее\r\n\t" + kChapter + "\r\n\t" + kArticle) << "after the text it was given";
  EXPECT_EQ(codes, "-130;-5;") << "a code list that holds -130 already";
}

TEST_F(DirectoryChecks, TheChapterCheckAddsItsTextOnce) {
  Row("11 9 1 1 1 0 0 1 10 3");
  QString text = kChapter, codes;
  EXPECT_FALSE(d.RowChapterKnown(&rows, text, codes));
  EXPECT_EQ(text, kChapter);
  EXPECT_EQ(codes, "-130;");
  rows.Edit();
  rows.FieldByName("CHAPTER").SetAsString("10");
  rows.Post();
  text.clear();
  codes.clear();
  EXPECT_TRUE(d.RowChapterKnown(&rows, text, codes)) << "the other groups are not looked at";
  EXPECT_TRUE(text.isEmpty());
}

TEST_F(DirectoryChecks, TheRowsCheckStopsAtTheFirstFailingRowAndGoesBackToTheFirst) {
  Row("10 9 1 1 1 0 0 1 10 3");
  Row("10 9 1 1 1 0 0 1 10 9");
  Row("12 9 1 1 1 0 0 1 10 3");
  rows.Last();
  QString text = QStringLiteral("старый текст"), codes = QStringLiteral("-7;");
  EXPECT_FALSE(d.RowsClassifKnown(&rows, text, codes));
  EXPECT_EQ(text, kArticle) << "the second row's texts only";
  EXPECT_EQ(codes, "-7;-130;");
  EXPECT_EQ(rows.RecNo(), 1);

  text = QStringLiteral("старый текст");
  codes = QStringLiteral("-7;");
  EXPECT_FALSE(d.RowsChapterKnown(&rows, text, codes)) << "the third row's chapter";
  EXPECT_EQ(text, kChapter);
  EXPECT_EQ(codes, "-130;") << "replaced, not extended";
  EXPECT_EQ(rows.RecNo(), 1);

  rows.Last();
  rows.Delete();
  rows.Last();
  rows.Delete();
  rows.Last();
  text = QStringLiteral("без изменений");
  codes = QStringLiteral("-7;");
  EXPECT_TRUE(d.RowsClassifKnown(&rows, text, codes));
  EXPECT_TRUE(d.RowsChapterKnown(&rows, text, codes));
  EXPECT_EQ(text, "без изменений");
  EXPECT_EQ(codes, "-7;");
}

TEST_F(DirectoryChecks, CodesAreEmptyWhenAllAreZeroOrNothing) {
  const struct {
    const char* row;
    bool withoutChapter, withChapter;
  } cases[] = {
      {"5 0 0 0 0 0 0 0 0 0", true, false},
      {"0 0 0 0 0 0 0 0 0 0", true, true},
      {"- 0 - 0 0 - 0 0 0 0", true, true},
      {"5 0 0 0 0 0 0 0 0 1", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    rows.EmptyTable();
    Row(QLatin1String(c.row));
    EXPECT_EQ(TClassifDirectories::RowCodesEmpty(&rows, false), c.withoutChapter);
    EXPECT_EQ(TClassifDirectories::RowCodesEmpty(&rows, true), c.withChapter);
  }
  data::MemTable partial;
  partial.AddFieldDef("CHAPTER", FieldType::Integer);
  partial.CreateTable();
  partial.Open();
  partial.Append();
  partial.FieldByName("CHAPTER").SetAsInteger(0);
  partial.Post();
  EXPECT_FALSE(TClassifDirectories::RowCodesEmpty(&partial, true)) << "a row without the other codes";
}

TEST_F(DirectoryChecks, LocatingAllGroupsMovesEveryDirectoryAndGivesFalse) {
  d.MTArticle.First();
  Row("10 9 1 1 1 0 0 1 10 4");
  EXPECT_FALSE(d.LocateGroup(&rows, cgAll));
  EXPECT_EQ(d.MTArticle.FieldByName("ITEM").AsInteger(), 4);
  EXPECT_TRUE(d.LocateGroup(&rows, cgArticle));
  data::MemTable empty;
  empty.AddFieldDef("CHAPTER", FieldType::Integer);
  empty.CreateTable();
  empty.Open();
  EXPECT_FALSE(d.LocateGroup(&empty, cgChapter));
  EXPECT_FALSE(d.LocateGroup(nullptr, cgChapter));
}

class ClassifDirectoriesDb : public paytest::DemoDatabase {
 protected:
  void TearDown() override {
    ForgetClassifDirectories();
    paytest::DemoDatabase::TearDown();
  }
  static QList<int> Codes(data::MemTable& t, const char* field) {
    QList<int> codes;
    for (t.First(); !t.Eof(); t.Next()) codes << t.FieldByName(QLatin1String(field)).AsInteger();
    return codes;
  }
};

TEST_F(ClassifDirectoriesDb, TheChaptersFollowTheBudgetAndTheOtherGroupsAreReadOnce) {
  TClassifDirectories& d = ClassifDirectories();
  EXPECT_EQ(d.LoadedBudget(), 1);
  EXPECT_EQ(Codes(d.MTChapter, "CHAPTER"), (QList<int>{5, 8, 10}));
  EXPECT_EQ(Codes(d.MTSect, "SECTION"), (QList<int>{1, 9, 9})) << "the regional group is not offered";
  EXPECT_EQ(d.MTArticle.FieldByName("REESTRCODE").AsString(), "1.10.3");
  EXPECT_EQ(&ClassifDirectories(), &d) << "kept";

  dm->Budget = 2;
  d.ReloadChapters();
  EXPECT_EQ(Codes(d.MTChapter, "CHAPTER"), (QList<int>{20, 21}));
  EXPECT_EQ(d.LoadedBudget(), 2);
  EXPECT_EQ(Codes(d.MTSect, "SECTION"), (QList<int>{1, 9, 9})) << "read for the first budget";

  docs->Load(1008);  // rows 1.10.3 and 1.10.4 of chapter 10
  QString text, codes;
  EXPECT_FALSE(d.RowsClassifKnown(&docs->mtRows, text, codes)) << "chapter 10 is not one of budget 2";
  EXPECT_EQ(text, kChapter);
  dm->Budget = 1;
  d.ReloadChapters();
  EXPECT_TRUE(d.RowsClassifKnown(&docs->mtRows, text, codes));
}

}  // namespace
