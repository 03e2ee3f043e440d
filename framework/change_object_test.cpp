#include "framework/change_object.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/crc.h"
#include "data/memtable.h"
#include "tools/testsupport/testsupport.h"

using data::FieldType;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

// One row of the given columns, set by the filler.
struct Record {
  data::MemTable t;
  Record(std::initializer_list<std::pair<const char*, FieldType>> cols, const std::function<void(data::MemTable&)>& fill) {
    for (const auto& [n, ty] : cols) t.AddFieldDef(n, ty, ty == FieldType::String ? 40 : 0);
    t.CreateTable();
    t.Open();
    t.Append();
    fill(t);
    t.Post();
  }
};
}  // namespace

TEST(ChangeObject, Crc32OfTexts) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  TChangeObject co;
  QWidget empty;
  EXPECT_EQ(co.CalcCRC(&empty), "0");
}

TEST(ChangeObject, RecordTextGoldenStrings) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<const char*, FieldType>> cols;
    std::function<void(data::MemTable&)> fill;
    const char* text;
  };
  const Case cases[] = {
      {"integer, apostrophe, null date",
       {{"ID", FieldType::Integer}, {"NAME", FieldType::String}, {"D", FieldType::Date}},
       [](data::MemTable& t) {
         t.FieldByName("ID").SetAsInteger(5);
         t.FieldByName("NAME").SetAsString("O'Neil");
       },
       "'5','O''Neil','30.12.1899'"},
      {"double quote, null number, float, currency",
       {{"S", FieldType::String}, {"N", FieldType::Integer}, {"F", FieldType::Float}, {"C", FieldType::Currency}},
       [](data::MemTable& t) {
         t.FieldByName("S").SetAsString("\"x\"");
         t.FieldByName("F").SetAsFloat(0.1 + 0.2);
         t.FieldByName("C").SetAsCurrency(12345000);
       },
       "'\xE2\x80\x9Dx\xE2\x80\x9D',null,0.3,1234.5"},
      {"blob first gives nothing, blob after a string repeats it",
       {{"B", FieldType::Blob}, {"S", FieldType::String}, {"M", FieldType::Memo}, {"T", FieldType::TimeStamp}},
       [](data::MemTable& t) {
         t.FieldByName("B").SetAsBytes("zz");
         t.FieldByName("S").SetAsString("a");
         t.FieldByName("T").SetValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 67), Qt::UTC));
       },
       "'a','a','20240102030405067'"},
      {"null time stamp is day zero",
       {{"T", FieldType::DateTime}, {"L", FieldType::LargeInt}, {"BCD", FieldType::BCD}},
       [](data::MemTable& t) {
         t.FieldByName("L").SetAsLargeInt(-9);
         t.FieldByName("BCD").SetAsString("1,5");
       },
       "'18991230000000000','-9','1,5'"},
  };
  TChangeObject co;
  for (const Case& c : cases) {
    Record r(c.cols, c.fill);
    const QString expected = u(c.text);
    EXPECT_EQ(co.RecordText(r.t).toStdString(), expected.toStdString()) << c.name;
    EXPECT_EQ(co.Get_CRC_Rec(r.t), Crc32(win1251::fromUnicode(expected))) << c.name;
  }
  // The curly quote is byte 0x94 in the checksummed bytes
  Record q({{"S", FieldType::String}}, [](data::MemTable& t) { t.FieldByName("S").SetAsString("\""); });
  EXPECT_EQ(co.Get_CRC_Rec(q.t), Crc32(QByteArray("'\x94'")));
  // Excluded columns in any letter case change nothing
  Record a({{"ID", FieldType::Integer}, {"STAMP", FieldType::String}}, [](data::MemTable& t) {
    t.FieldByName("ID").SetAsInteger(1);
    t.FieldByName("STAMP").SetAsString("x");
  });
  Record b({{"ID", FieldType::Integer}, {"STAMP", FieldType::String}}, [](data::MemTable& t) {
    t.FieldByName("ID").SetAsInteger(1);
    t.FieldByName("STAMP").SetAsString("y");
  });
  co.ExcludedFields << "stamp";
  EXPECT_EQ(co.Get_CRC_Rec(a.t), co.Get_CRC_Rec(b.t));
  EXPECT_EQ(co.RecordText(a.t), "'1'");
  // Closed or empty: 0
  a.t.EmptyTable();
  EXPECT_EQ(co.Get_CRC_Rec(a.t), 0u);
  b.t.Close();
  EXPECT_EQ(co.Get_CRC_Rec(b.t), 0u);
}

TEST(ChangeObject, ControlsRememberedByName) {
  QWidget form;
  form.setObjectName("Form");
  auto* edit = new QLineEdit("abc", &form);
  auto* check = new QCheckBox(&form);
  TChangeObject co;
  EXPECT_FALSE(co.IsChanged(&form));  // never remembered
  EXPECT_EQ(TChangeObject::CollectText(&form), "abcabc0");
  co.CRCToList(&form);
  EXPECT_FALSE(co.IsChanged(&form));
  check->setChecked(true);
  EXPECT_TRUE(co.IsChanged(&form));
  co.CRCToList(&form);  // replaces the earlier value
  EXPECT_FALSE(co.IsChanged(&form));
  edit->setText(u("где"));
  EXPECT_TRUE(co.IsChanged(&form));
  co.DeleteCRCFromList(&form);
  EXPECT_FALSE(co.IsChanged(&form));
}

TEST(ChangeObject, FileAndStreamChecksums) {
  testsupport::TempDir dir;
  const QByteArray bytes(3000, 'q');
  dir.write("f.bin", bytes);
  TChangeObject co;
  EXPECT_EQ(co.FileCRC(dir.file("f.bin"), 1024), Crc32(bytes));
  EXPECT_EQ(co.FileCRC(dir.file("none.bin"), 1024), 0u);
  QByteArray data = "123456789";
  QBuffer buf(&data);
  buf.open(QIODevice::ReadOnly);
  buf.seek(9);
  EXPECT_EQ(co.StreamCRC(buf, 1), 0xCBF43926u);
  EXPECT_EQ(buf.pos(), 9);
}
