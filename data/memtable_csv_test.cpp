// The memory table component's CSV stream on hand-written streams: the field types, nulls and
// empty strings, the value codings, the optional parts of the head, and the malformed streams
// that must leave the table as it was.
#include <gtest/gtest.h>

#include <QDateTime>

#include "common/codec.h"
#include "data/memtable.h"

namespace {

using data::FieldType;
using data::MemTable;

QByteArray Stream(const QStringList& lines) { return win1251::fromUnicode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")); }

const QStringList kAllTypes = {
    R"("@@FILE VERSION@@","251")",
    R"("@@TABLEDEF START@@")",
    R"("S=String,10,""Текст"","""",10,Data,""""")",
    R"("I=Integer,0,""Целое"","""",10,REQ,Data,""""")",
    R"("SI=SmallInt,0,""Малое"","""",6,Data")",
    R"("W=Word,0,""Слово"","""",6,Data")",
    R"("L=LargeInt,0,""Большое"","""",20,Data")",
    R"("A=AutoInc,0,""Счетчик"","""",10,RO,Data")",
    R"("F=Float,0,""Дробное"","""",10,Data")",
    R"("C=Currency,0,""Сумма"","""",10,Data")",
    R"("B=BCD,4,""Точное"","""",10,Data")",
    R"("FB=FMTBcd,4,""Точное2"","""",10,Data")",
    R"("BO=Boolean,0,""Флаг"","""",5,Data")",
    R"("D=Date,0,""Дата"","""",10,Data")",
    R"("T=Time,0,""Время"","""",10,Data")",
    R"("DT=DateTime,0,""Момент"","""",18,Data")",
    R"("TS=TimeStamp,0,""Штамп"","""",18,INV,Calculated")",
    R"("M=Memo,0,""Заметка"","""",10,Data")",
    R"("FM=FmtMemo,0,""Заметка2"","""",10,Data")",
    R"("WS=WideString,0,""Широкая"","""",10,Data")",
    R"("FC=FixedChar,3,""Знаки"","""",3,Data")",
    R"("BL=Blob,0,""Двоичное"","""",10,Data")",
    R"("G=Graphic,0,""Картинка"","""",10,InternalCalc")",
    R"("BY=Bytes,2,""Байты"","""",10,Lookup")",
    R"("VB=VarBytes,4,""Байты2"","""",10,Aggregate")",
    R"("GU=Guid,38,""Код"","""",38,Data")",
    R"("@@TABLEDEF END@@")",
    R"("текст","Целое","Малое","Слово","Большое","Счетчик","Дробное","Сумма","Точное","Точное2","Флаг","Дата","Время","Момент","Штамп","Заметка","Заметка2","Широкая","Знаки","Двоичное","Картинка","Байты","Байты2","Код",)",
    R"("a ""b""","-5","7","65535","9007199254740993","1","1.5e3","1234.5","-0.0001","12.3456","True","31/12/2024","7:05:09","1/2/2025 13:04:05","05/03/2025","x%c%n%%%0y","","Ёё","abc","!( ","Q ","A!","","{0}",)",
    R"(,,,,,,,,,,"False","1/2/2025",,"02/03/2025",,,,,,,,,,,)",
};

TEST(MemTableCsv, EveryFieldTypeAndEveryValueCoding) {
  MemTable t;
  t.LoadFromCsvStream(Stream(kAllTypes));
  ASSERT_TRUE(t.Active());
  ASSERT_EQ(t.RecordCount(), 2);
  const struct {
    const char* name;
    FieldType type;
  } types[] = {{"S", FieldType::String},     {"I", FieldType::Integer},     {"SI", FieldType::Smallint},
               {"W", FieldType::Word},       {"L", FieldType::LargeInt},    {"A", FieldType::AutoInc},
               {"F", FieldType::Float},      {"C", FieldType::Float},       {"B", FieldType::BCD},
               {"FB", FieldType::BCD},       {"BO", FieldType::Boolean},    {"D", FieldType::Date},
               {"T", FieldType::Time},       {"DT", FieldType::DateTime},   {"TS", FieldType::TimeStamp},
               {"M", FieldType::Memo},       {"FM", FieldType::FmtMemo},    {"WS", FieldType::WideString},
               {"FC", FieldType::String},    {"BL", FieldType::Blob},       {"G", FieldType::Graphic},
               {"BY", FieldType::Bytes},     {"VB", FieldType::Bytes},      {"GU", FieldType::Guid}};
  for (const auto& c : types) EXPECT_EQ(t.FieldByName(QLatin1String(c.name)).DataType(), c.type) << c.name;
  EXPECT_EQ(t.FieldByName("S").Size(), 10);
  EXPECT_EQ(t.FieldByName("WS").Size(), 255) << "a string of size 0";
  EXPECT_EQ(t.FieldByName("S").DisplayLabel(), "Текст");
  EXPECT_TRUE(t.FieldByName("C").Currency()) << "currency loads as a flagged float";
  EXPECT_FALSE(t.FieldByName("F").Currency());
  EXPECT_TRUE(t.FieldByName("I").Required());
  EXPECT_TRUE(t.FieldByName("A").ReadOnly());
  EXPECT_FALSE(t.FieldByName("TS").Visible());

  t.First();
  EXPECT_EQ(t.FieldByName("S").AsString(), "a \"b\"");
  EXPECT_EQ(t.FieldByName("I").AsInteger(), -5);
  EXPECT_EQ(t.FieldByName("W").AsInteger(), 65535);
  EXPECT_EQ(t.FieldByName("L").Value().toLongLong(), 9007199254740993LL);
  EXPECT_DOUBLE_EQ(t.FieldByName("F").AsFloat(), 1500.0) << "an exponent";
  EXPECT_DOUBLE_EQ(t.FieldByName("C").AsFloat(), 1234.5);
  EXPECT_EQ(t.FieldByName("B").AsCurrency(), -1);
  EXPECT_EQ(t.FieldByName("FB").AsCurrency(), 123456);
  EXPECT_TRUE(t.FieldByName("BO").Value().toBool());
  EXPECT_EQ(t.FieldByName("D").Value().toDate(), QDate(2024, 12, 31));
  EXPECT_EQ(t.FieldByName("T").Value().toTime(), QTime(7, 5, 9));
  EXPECT_EQ(t.FieldByName("DT").Value().toDateTime(), QDateTime(QDate(2025, 2, 1), QTime(13, 4, 5), Qt::UTC))
      << "d/m/yyyy with a one-digit day and month";
  EXPECT_EQ(t.FieldByName("TS").Value().toDateTime(), QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC)) << "midnight";
  EXPECT_EQ(t.FieldByName("M").AsString(), QStringLiteral("x\r\n%") + QChar(0) + QStringLiteral("y"));
  EXPECT_TRUE(t.FieldByName("FM").AsString().isEmpty());
  EXPECT_FALSE(t.FieldByName("FM").IsNull()) << "an empty string is not a null";
  EXPECT_EQ(t.FieldByName("WS").AsString(), "Ёё");
  EXPECT_EQ(t.FieldByName("BL").Value().toByteArray(), QByteArray("\x01\x02", 2)) << "six bits a character, low bits first";
  EXPECT_EQ(t.FieldByName("G").Value().toByteArray(), QByteArray("\x31", 1));
  EXPECT_EQ(t.FieldByName("GU").AsString(), "{0}");

  t.Next();
  for (const char* f : {"S", "I", "F", "C", "B", "T", "M", "BL", "GU"}) EXPECT_TRUE(t.FieldByName(QLatin1String(f)).IsNull()) << f;
  EXPECT_FALSE(t.FieldByName("BO").Value().toBool());
  EXPECT_EQ(t.FieldByName("D").Value().toDate(), QDate(2025, 2, 1));
  EXPECT_EQ(t.FieldByName("DT").Value().toDateTime().date(), QDate(2025, 3, 2)) << "dd/mm/yyyy without a time";
}

TEST(MemTableCsv, NoVersionLineAnIndexBlockLineFeedsAndHeaderOrderOfItsOwn) {
  MemTable t;
  const QByteArray lf = win1251::fromUnicode(QStringLiteral(
      "\"@@TABLEDEF START@@\"\n"
      "\"CODEITEM=Integer,0,\"\"CodeItem\"\",\"\"\"\",10,Data\"\n"
      "\"NAME=String,20,\"\"Name\"\",\"\"\"\",20,Data\"\n"
      "\"@@INDEXDEF START@@\"\n"
      "\"IDX=CODEITEM:,\"\n"
      "\"@@INDEXDEF END@@\"\n"
      "\"@@TABLEDEF END@@\"\n"
      "\"name\",\"CODEITEM\",\n"
      "\"Выписка\",\"10\",\n"
      "\"Платеж\",\"11\",\n"));
  t.LoadFromCsvStream(lf);
  ASSERT_EQ(t.RecordCount(), 2);
  t.Last();
  EXPECT_EQ(t.FieldByName("CODEITEM").AsInteger(), 11);
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "Платеж");

  // A table with no records and no header reads as an empty table of that structure.
  t.LoadFromCsvStream(Stream({R"("@@TABLEDEF START@@")", R"("X=Float,0,""X"","""",10,Data")", R"("@@TABLEDEF END@@")"}));
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_EQ(t.FieldCount(), 1);
}

TEST(MemTableCsv, AMalformedStreamRaisesAndLeavesTheTableAsItWas) {
  const QStringList head = {R"("@@TABLEDEF START@@")", R"("N=Integer,0,""N"","""",10,Data")",
                            R"("S=String,5,""S"","""",5,Data")", R"("@@TABLEDEF END@@")", R"("N","S",)"};
  const struct {
    const char* name;
    QStringList lines;
    const char* says;
  } cases[] = {
      {"an unterminated quote", head + QStringList{R"("1","abc,)"}, "кавычка не закрыта"},
      {"an unknown type", {R"("@@TABLEDEF START@@")", R"("N=Money,0,""N"","""",10,Data")", R"("@@TABLEDEF END@@")"}, "неизвестный тип"},
      {"an unknown field kind", {R"("@@TABLEDEF START@@")", R"("N=Integer,0,""N"","""",10,Virtual")", R"("@@TABLEDEF END@@")"}, "неизвестный вид"},
      {"a record with too many fields", head + QStringList{R"("1","a","b",)"}, "3 значений вместо 2"},
      {"a record with too few", head + QStringList{R"("1",)"}, "1 значений вместо 2"},
      {"a number that is none", head + QStringList{R"("x1","a",)"}, "не подходит для поля \"N\""},
      {"an unknown column", {R"("@@TABLEDEF START@@")", R"("N=Integer,0,""N"","""",10,Data")", R"("@@TABLEDEF END@@")", R"("M",)"}, "неизвестный столбец"},
      {"a bad escape", head + QStringList{R"("1","a%q",)"}, "неизвестная замена"},
      {"a bad date", {R"("@@TABLEDEF START@@")", R"("D=Date,0,""D"","""",10,Data")", R"("@@TABLEDEF END@@")", R"("D",)", R"("31/02/2025",)"}, "не подходит"},
      {"no end of the definitions", {R"("@@TABLEDEF START@@")", R"("N=Integer,0,""N"","""",10,Data")"}, "нет конца описания"},
      {"no definitions at all", {R"("N","S",)"}, "нет начала описания"},
      {"an empty stream", {}, "поток пуст"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemTable t;
    t.LoadFromCsvStream(Stream({R"("@@TABLEDEF START@@")", R"("KEEP=String,5,""KEEP"","""",5,Data")", R"("@@TABLEDEF END@@")",
                                R"("KEEP",)", R"("был",)"}));
    t.First();
    try {
      t.LoadFromCsvStream(c.lines.isEmpty() ? QByteArray() : Stream(c.lines));
      ADD_FAILURE() << "no error";
    } catch (const data::DataError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Поток таблицы, строка "))) << e.message().toStdString();
    }
    ASSERT_TRUE(t.Active());
    ASSERT_EQ(t.FieldCount(), 1);
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("KEEP").AsString(), "был");
  }
}

}  // namespace
