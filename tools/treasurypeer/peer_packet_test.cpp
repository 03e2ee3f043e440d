// The peer's own data-packet codec against the worked vectors of the format and against the
// program's codec in both directions: the same table gives the same bytes, and each side reads
// what the other wrote with every value, null and empty text in place.
#include "tools/treasurypeer/peer_packet.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QtEndian>

#include "data/data_packet.h"
#include "data/dataset.h"
#include "data/field.h"
#include "data/memtable.h"

namespace {

using treasurypeer::ColumnKind;
using treasurypeer::PeerColumn;
using treasurypeer::PeerTable;

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

TEST(PeerPacket, ReadsTheWorkedVectorsOfTheFormat) {
  // INTEGER + VARCHAR(20): (1, "Иванов"), (2, null).
  PeerTable t;
  QString error;
  ASSERT_TRUE(treasurypeer::ReadPeerPacket(hex("96 19 E0 BD 01 00 00 00 18 00 00 00 02 00 02 00"
                                               "00 00 03 00 00 00 3E 00 02 49 44 04 00 01 00 00"
                                               "00 00 00 04 4E 41 4D 45 01 00 49 00 00 00 01 00"
                                               "05 57 49 44 54 48 02 00 02 00 14 00 00 00 00 00"
                                               "01 00 00 00 06 C8 E2 E0 ED EE E2 00 04 02 00 00 00"),
                                           t, error))
      << error.toStdString();
  ASSERT_EQ(t.columns.size(), 2);
  EXPECT_EQ(t.columns[1].name, "NAME");
  EXPECT_EQ(t.columns[1].width, 20);
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0], (QVariantList{1, QString::fromUtf8("Иванов")}));
  EXPECT_EQ(t.rows[1][0], 2);
  EXPECT_TRUE(t.rows[1][1].isNull());

  // DATE + memo: (2024-03-15, "Итог" CR LF), (null, null).
  ASSERT_TRUE(treasurypeer::ReadPeerPacket(hex("96 19 E0 BD 01 00 00 00 18 00 00 00 02 00 02 00"
                                               "00 00 03 00 00 00 4A 00 07 44 4F 43 44 41 54 45"
                                               "04 00 06 00 00 00 00 00 04 4E 4F 54 45 04 00 4B"
                                               "00 00 00 01 00 07 53 55 42 54 59 50 45 02 00 49"
                                               "00 05 00 54 65 78 74 00 00 00 00 00 90 46 0B 00"
                                               "06 00 00 00 C8 F2 EE E3 0D 0A 00 05"),
                                           t, error))
      << error.toStdString();
  EXPECT_EQ(t.columns[1].kind, ColumnKind::Memo);
  EXPECT_EQ(t.rows[0], (QVariantList{QDate(2024, 3, 15), QString::fromUtf8("Итог\r\n")}));
  EXPECT_TRUE(t.rows[1][0].isNull() && t.rows[1][1].isNull());
}

// Every column kind the mail items use, with the values that matter: nulls, empty texts,
// Cyrillic, negative and zero decimals, dates on both sides of 1899-12-30 and 1970-01-01.
struct Kind {
  const char* name;
  data::FieldType program;
  ColumnKind peer;
  int size;
};
const Kind kKinds[] = {
    {"SMALLID", data::FieldType::Smallint, ColumnKind::Int16, 0},
    {"DOCID", data::FieldType::Integer, ColumnKind::Int32, 0},
    {"BIGID", data::FieldType::LargeInt, ColumnKind::Int64, 0},
    {"FLAG", data::FieldType::Boolean, ColumnKind::Bool, 0},
    {"RATE", data::FieldType::Float, ColumnKind::Double, 0},
    {"TOTALSUM", data::FieldType::Currency, ColumnKind::Money, 0},
    {"ALLSUMM", data::FieldType::BCD, ColumnKind::Bcd, 18},
    {"DOCDATE", data::FieldType::Date, ColumnKind::Date, 0},
    {"DOCTIME", data::FieldType::Time, ColumnKind::Time, 0},
    {"CREATED", data::FieldType::DateTime, ColumnKind::TimeStamp, 0},
    {"NAME", data::FieldType::String, ColumnKind::String, 40},
    {"PURPOSE", data::FieldType::String, ColumnKind::String, 300},
    {"NOTE", data::FieldType::Memo, ColumnKind::Memo, 0},
    {"ECP", data::FieldType::Blob, ColumnKind::Blob, 0},
};

QList<QVariantList> Rows() {
  return {
      {7, 123456, qlonglong(9000000000LL), true, 0.125, 1234.5, 1234.56, QDate(2024, 3, 15), QTime(10, 30, 15, 250),
       QDateTime(QDate(2024, 3, 15), QTime(10, 30)), QString::fromUtf8("Платёж №1"), QString(300, u'ж'),
       QString::fromUtf8("Итог\r\nвсего"), QByteArray("<TEDoc>\x01\xFF</TEDoc>", 17)},
      {-3, -1, qlonglong(-1), false, -2.5, -0.5, -0.5, QDate(1899, 12, 29), QTime(0, 0),
       QDateTime(QDate(1970, 1, 1), QTime(0, 0)), QString(""), QString("x"), QVariant(), QVariant()},
      {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0.0, QDate(1, 1, 1), QVariant(),
       QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
  };
}

PeerTable PeerOf(const QList<QVariantList>& rows) {
  PeerTable t;
  for (const Kind& k : kKinds) t.columns << PeerColumn{k.name, k.peer, k.size, k.peer == ColumnKind::Bcd ? 2 : 0};
  for (const QVariantList& r : rows) t.rows.push_back(r);
  return t;
}

std::unique_ptr<data::MemTable> ProgramOf(const QList<QVariantList>& rows) {
  auto t = std::make_unique<data::MemTable>();
  for (const Kind& k : kKinds) {
    t->AddFieldDef(k.name, k.program, k.size);
    if (k.program == data::FieldType::BCD) {
      t->FieldDefs().back().precision = 18;
      t->FieldDefs().back().scale = 2;
    }
  }
  t->CreateTable();
  t->Open();
  for (const QVariantList& r : rows) {
    t->Append();
    for (int i = 0; i < r.size(); ++i)
      if (r[i].isValid() && !r[i].isNull()) t->GetField(i)->SetValue(r[i]);
    t->Post();
  }
  t->First();
  return t;
}

// A value as either side holds it, for comparing: decimals as their text with two places.
QString Shown(const QVariant& v, ColumnKind kind) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("<null>");
  if (kind == ColumnKind::Bcd || kind == ColumnKind::Money || kind == ColumnKind::Double)
    return QString::number(v.toString().toDouble(), 'f', 3);
  if (kind == ColumnKind::Blob) return QString::fromLatin1(v.toByteArray().toHex());
  if (kind == ColumnKind::TimeStamp) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (kind == ColumnKind::Time) return v.toTime().toString(Qt::ISODateWithMs);
  if (kind == ColumnKind::Bool) return v.toBool() ? "true" : "false";
  return v.toString();
}

TEST(PeerPacket, WritesTheProgramsBytesAndEachSideReadsTheOther) {
  const QList<QVariantList> rows = Rows();
  auto program = ProgramOf(rows);
  const QByteArray programBytes = data::WriteDataPacket(*program);
  QString error;
  const QByteArray peerBytes = treasurypeer::WritePeerPacket(PeerOf(rows), error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(peerBytes.toHex(' '), programBytes.toHex(' ')) << "the same table, the same bytes";

  // The program's packet through the peer's reader.
  PeerTable read;
  ASSERT_TRUE(treasurypeer::ReadPeerPacket(programBytes, read, error)) << error.toStdString();
  ASSERT_EQ(read.columns.size(), int(std::size(kKinds)));
  ASSERT_EQ(read.rows.size(), size_t(rows.size()));
  for (int c = 0; c < read.columns.size(); ++c) {
    EXPECT_EQ(read.columns[c].name, kKinds[c].name);
    EXPECT_EQ(read.columns[c].kind, kKinds[c].peer) << kKinds[c].name;
  }
  // The peer's packet through the program's reader.
  data::MemTable back;
  data::ReadDataPacket(peerBytes, back);
  back.Open();
  ASSERT_EQ(back.RecordCount(), rows.size());
  back.First();
  for (int r = 0; r < rows.size(); ++r, back.Next())
    for (int c = 0; c < int(std::size(kKinds)); ++c) {
      const ColumnKind kind = kKinds[c].peer;
      QVariant expected = rows[r][c];
      // What the format cannot tell apart: an empty blob is a null, the day before day one no
      // date at all.
      const QString want = Shown(expected, kind);
      EXPECT_EQ(Shown(read.rows[size_t(r)][c], kind), want) << "peer reads program, row " << r << " " << kKinds[c].name;
      const data::Field* f = back.GetField(c);
      EXPECT_EQ(Shown(f->IsNull() ? QVariant() : f->Value(), kind), want) << "program reads peer, row " << r << " " << kKinds[c].name;
    }
}

TEST(PeerPacket, RefusesWhatItCannotReadWhole) {
  QString error;
  const QByteArray good = treasurypeer::WritePeerPacket(PeerOf(Rows()), error);
  ASSERT_FALSE(good.isEmpty());
  QByteArray changeLog = good;
  changeLog[qFromLittleEndian<quint16>(good.constData() + 22)] = 0x04;  // the first row marked inserted
  QByteArray magic = good;
  magic[0] = 0x00;
  const struct {
    const char* name;
    QByteArray bytes;
    const char* says;
  } cases[] = {
      {"truncated header", good.left(10), "обрывается"},
      {"truncated descriptors", good.left(40), "обрывается"},
      {"truncated rows", good.left(good.size() - 3), "обрывается"},
      {"trailing bytes", good + QByteArray(1, '\0'), "лишние байты"},
      {"another magic", magic, "сигнатура"},
      {"a change log", changeLog, "журнал изменений"},
  };
  for (const auto& c : cases) {
    PeerTable t;
    EXPECT_FALSE(treasurypeer::ReadPeerPacket(c.bytes, t, error)) << c.name;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.name << ": " << error.toStdString();
  }
  // A value its column cannot hold is refused, not cut.
  PeerTable narrow;
  narrow.columns << PeerColumn{"NAME", ColumnKind::String, 3, 0} << PeerColumn{"SUMMA", ColumnKind::Bcd, 4, 2};
  narrow.rows.push_back({QString("abcd"), QString("1.00")});
  EXPECT_TRUE(treasurypeer::WritePeerPacket(narrow, error).isEmpty());
  EXPECT_TRUE(error.contains("NAME")) << error.toStdString();
  narrow.rows[0] = {QString("abc"), QString("123.45")};
  EXPECT_TRUE(treasurypeer::WritePeerPacket(narrow, error).isEmpty());
  EXPECT_TRUE(error.contains("SUMMA")) << error.toStdString();
}

}  // namespace
