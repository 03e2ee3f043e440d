// The upkeep of the classification rows and referred documents in memory tables.
#include <gtest/gtest.h>

#include "data/memtable.h"
#include "paydocs/paydoc_rows.h"

namespace {

using data::FieldType;

// Rows with the twelve columns of the duplicate check, TOTALSUM and an ID.
class Rows : public ::testing::Test {
 protected:
  void SetUp() override {
    rows.AddFieldDef(QStringLiteral("ID"), FieldType::Integer);
    for (const QString& c : ClassificationFields()) rows.AddFieldDef(c, FieldType::Smallint);
    rows.AddFieldDef(QStringLiteral("DCATEGORY"), FieldType::String, 10);
    rows.AddFieldDef(QStringLiteral("FS"), FieldType::Smallint);
    rows.AddFieldDef(QStringLiteral("TOTALSUM"), FieldType::BCD);
    rows.CreateTable();
    rows.Open();
  }
  // A row: the ten codes from a text of ten digits ("-" for an empty code).
  void Row(int id, const char* codes, const QVariant& fs, const char* total = "0", const char* category = nullptr) {
    rows.Append();
    rows.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
    for (int i = 0; i < 10; ++i)
      if (codes[i] != '-') rows.FieldByName(ClassificationFields()[i]).SetAsString(QString(QLatin1Char(codes[i])));
    if (fs.isValid()) rows.FieldByName(QStringLiteral("FS")).SetValue(fs);
    rows.FieldByName(QStringLiteral("TOTALSUM")).SetAsString(QLatin1String(total));
    if (category) rows.FieldByName(QStringLiteral("DCATEGORY")).SetAsString(QLatin1String(category));
    rows.Post();
  }
  QList<int> Ids() {
    QList<int> ids;
    for (rows.First(); !rows.Eof(); rows.Next()) ids << rows.FieldByName(QStringLiteral("ID")).AsInteger();
    return ids;
  }
  int Current() { return rows.FieldByName(QStringLiteral("ID")).AsInteger(); }

  data::MemTable rows;
  data::MemTable temp;
};

TEST_F(Rows, DuplicatesAgreeInAllTwelveColumns) {
  Row(1, "1234567891", 0, "10");
  Row(2, "1234567891", 0, "20");
  EXPECT_TRUE(HasDuplicateRows(rows, temp)) << "the sums do not count; empty DCATEGORY values are equal";
  rows.Last();
  rows.Edit();
  rows.FieldByName(QStringLiteral("FS")).SetAsInteger(2);  // an open edit, posted first
  EXPECT_FALSE(HasDuplicateRows(rows, temp)) << "only FS differs";
  EXPECT_EQ(rows.State(), data::DataSetState::Browse);
  EXPECT_EQ(Current(), 2) << "the current row stays";
  EXPECT_EQ(temp.FieldDefs().size(), 0u) << "the spare table is emptied";

  Row(3, "1234567891", 2, "0", "7");
  EXPECT_FALSE(HasDuplicateRows(rows, temp)) << "a category against an empty one";
  Row(4, "12345-7891", 2);
  Row(5, "12345-7891", 2);
  EXPECT_TRUE(HasDuplicateRows(rows, temp)) << "an empty code equals an empty code";
}

TEST_F(Rows, DuplicateReferredDocuments) {
  data::MemTable refs;
  refs.AddFieldDef(QStringLiteral("ID"), FieldType::Integer);
  refs.AddFieldDef(QStringLiteral("TYPE_DOC_REF"), FieldType::Integer);
  refs.AddFieldDef(QStringLiteral("DATA_DOC_REF"), FieldType::Date);
  refs.AddFieldDef(QStringLiteral("NUMBER_DOC_REF"), FieldType::String, 50);
  refs.CreateTable();
  refs.Open();
  auto ref = [&](int id, int type, const QDate& date, const QString& number) {
    refs.Append();
    refs.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
    refs.FieldByName(QStringLiteral("TYPE_DOC_REF")).SetAsInteger(type);
    refs.FieldByName(QStringLiteral("DATA_DOC_REF")).SetValue(date);
    refs.FieldByName(QStringLiteral("NUMBER_DOC_REF")).SetAsString(number);
    refs.Post();
  };
  const QDate day(2025, 3, 14);
  ref(1, 1, day, QStringLiteral("O'Neil/2"));
  ref(2, 1, day.addDays(1), QStringLiteral("O'Neil/2"));
  EXPECT_FALSE(HasDuplicateRefRows(refs, temp));
  ref(3, 1, day, QStringLiteral("O'Neil/2"));
  EXPECT_TRUE(HasDuplicateRefRows(refs, temp)) << "an apostrophe in the number is an ordinary character";
}

TEST_F(Rows, LocatingTheEmptyRow) {
  Row(1, "1234567891", 2, "10");
  Row(2, "0000000000", 2);
  Row(3, "0000000000", 1);
  Row(4, "1234567891", 2, "5");
  rows.First();
  EXPECT_TRUE(LocateEmptyRow(rows, QStringLiteral("1"), true));
  EXPECT_EQ(Current(), 1) << "back to its row";
  EXPECT_TRUE(LocateEmptyRow(rows, QStringLiteral("2"), false));
  EXPECT_EQ(Current(), 2);
  EXPECT_FALSE(LocateEmptyRow(rows, QStringLiteral("0"), false));
  rows.Close();
  EXPECT_FALSE(LocateEmptyRow(rows, QStringLiteral("2"), true));
}

TEST_F(Rows, RemovingEmptyRows) {
  Row(1, "0000000000", 2);
  RemoveEmptyRows(rows, temp);
  EXPECT_EQ(Ids(), QList<int>{1}) << "a single empty row stays";

  Row(2, "1234567891", 2, "100");
  Row(3, "0000000000", 2);
  Row(4, "0000000000", 2, "5");  // a sum: not empty
  Row(5, "0000000000", 1);       // another fund
  RemoveEmptyRows(rows, temp);
  EXPECT_EQ(Ids(), (QList<int>{2, 4, 5}));

  rows.EmptyTable();
  Row(6, "0000000000", 2);
  Row(7, "0000000000", 2);
  RemoveEmptyRows(rows, temp);
  EXPECT_TRUE(Ids().isEmpty()) << "every matching row, the last included";
}

TEST_F(Rows, FundsAndEmptyCodes) {
  Row(1, "1234567891", 0);
  Row(2, "12--567891", QVariant());
  Row(3, "1234567891", 2);
  rows.SetRecNo(2);
  SetRowsFS(4, rows);
  EXPECT_EQ(Current(), 2) << "the current row stays";
  for (rows.First(); !rows.Eof(); rows.Next()) EXPECT_EQ(rows.FieldByName(QStringLiteral("FS")).AsInteger(), 2);
  SetRowsFS(2, rows);
  rows.First();
  EXPECT_EQ(rows.FieldByName(QStringLiteral("FS")).AsInteger(), 1);

  rows.SetRecNo(3);
  QString text = QStringLiteral("old");
  FillEmptyClassification(rows, text);
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(Current(), 3);
  rows.SetRecNo(2);
  EXPECT_EQ(rows.FieldByName(QStringLiteral("SUBSECTION")).AsString(), QStringLiteral("0"));
  EXPECT_EQ(rows.FieldByName(QStringLiteral("DVIEW")).AsString(), QStringLiteral("0"));
  EXPECT_EQ(rows.FieldByName(QStringLiteral("SECTION")).AsString(), QStringLiteral("2"));
}

TEST_F(Rows, ResettingTheSpareTable) {
  temp.LoadFromDataSet(rows);
  temp.SetFilter(QStringLiteral("[FS] = 2"));
  temp.SetFiltered(true);
  ResetTempTable(temp);
  EXPECT_FALSE(temp.Active());
  EXPECT_FALSE(temp.Filtered());
  EXPECT_TRUE(temp.Filter().isEmpty());
  EXPECT_EQ(temp.FieldDefs().size(), 0u);
  EXPECT_EQ(temp.FieldCount(), 0);
}

}  // namespace
