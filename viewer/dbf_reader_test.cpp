// Our dBase reader on tables made byte by byte: values by field type, the code pages, and
// damaged tables, which give an error and are never read past their end.
#include <gtest/gtest.h>

#include <QtEndian>

#include "common/codec.h"
#include "common/xml_dom.h"
#include "viewer/dbf_table.h"
#include "viewer/test_dbf.h"

namespace {

using lumbrel::DbfTable;
using lumbrel::EDbfError;
using lumbrel_test::DbfColumn;

const std::vector<DbfColumn> kColumns = {{"NAME", 'C', 12}, {"SUM", 'N', 10, 2}, {"RATE", 'F', 8, 3},
                                         {"DAY", 'D', 8},   {"OK", 'L', 1},      {"TEXT", 'M', 10}};

std::vector<std::vector<QVariant>> records(const DbfTable& table) {
  std::vector<std::vector<QVariant>> out;
  table.forEachRecord([&](const std::vector<QVariant>& v) { out.push_back(v); });
  return out;
}

TEST(DbfReader, ValuesByFieldType) {
  const std::vector<std::vector<QByteArray>> rows = {
      {"\x88\xA2\xA0\xAD\xAE\xA2 \xF0", "1234.50", "0.125", "20260201", "T", "         1"},  // "Иванов Ё" in code page 866
      {"", "", "", "        ", "?", ""},
      {"deleted", "1", "1", "20260101", "F", ""},
      {"  lead", "-5", "***", "20261399", "n", ""},
  };
  const QByteArray bytes = lumbrel_test::MakeDbf(
      kColumns, 4, [&](quint32 r, std::size_t c) { return rows[r][c]; }, 0x65, [](quint32 r) { return r == 2; });
  const DbfTable table(bytes, QStringLiteral("t.dbf"));
  EXPECT_EQ(table.recordCount(), 4u);
  ASSERT_EQ(table.fields().size(), 6u);
  EXPECT_EQ(table.fields()[1].name, QStringLiteral("SUM"));
  EXPECT_EQ(table.fields()[1].offset, 13);

  const auto read = records(table);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0][0], QVariant(QStringLiteral("Иванов Ё")));
  EXPECT_EQ(read[0][1], QVariant(QStringLiteral("1234.50")));
  EXPECT_EQ(read[0][2], QVariant(QStringLiteral("0.125")));
  EXPECT_EQ(read[0][3], QVariant(QDate(2026, 2, 1)));
  EXPECT_EQ(read[0][4], QVariant(true));
  EXPECT_FALSE(read[0][5].isValid());  // memos live in a file the container does not carry
  EXPECT_EQ(read[1][0], QVariant(QString()));
  for (int c = 1; c < 6; ++c) EXPECT_FALSE(read[1][std::size_t(c)].isValid()) << c;
  EXPECT_EQ(read[2][0], QVariant(QStringLiteral("  lead")));
  EXPECT_EQ(read[2][1], QVariant(QStringLiteral("-5")));
  EXPECT_FALSE(read[2][2].isValid());  // a number that overflowed its field
  EXPECT_FALSE(read[2][3].isValid());  // no such day
  EXPECT_EQ(read[2][4], QVariant(false));

  const std::vector<data::FieldDef> defs = table.fieldDefs();
  EXPECT_EQ(defs[0].type, data::FieldType::String);
  EXPECT_EQ(defs[0].size, 12);
  EXPECT_EQ(defs[1].type, data::FieldType::BCD);
  EXPECT_EQ(defs[1].precision, 10);
  EXPECT_EQ(defs[1].scale, 2);
  EXPECT_EQ(defs[3].type, data::FieldType::Date);
  EXPECT_EQ(defs[4].type, data::FieldType::Boolean);
  EXPECT_EQ(defs[5].type, data::FieldType::Memo);
}

TEST(DbfReader, CodePageByLanguageDriver) {
  const QByteArray ansi = win1251::fromUnicode(u"Щука"), dos = "\x99\xE3\xAA\xA0";
  const struct {
    quint8 driver;
    QByteArray bytes;
  } rows[] = {{0x65, dos}, {0x26, dos}, {0x00, dos}, {0xC9, ansi}, {0x57, ansi}};
  for (const auto& row : rows) {
    const DbfTable table(lumbrel_test::MakeDbf(
                             {{"N", 'C', 4}}, 1, [&](quint32, std::size_t) { return row.bytes; }, row.driver),
                         QStringLiteral("t.dbf"));
    EXPECT_EQ(records(table).at(0).at(0), QVariant(QStringLiteral("Щука"))) << int(row.driver);
  }
}

TEST(DbfReader, DamagedTablesRaise) {
  const QByteArray good = lumbrel_test::MakeDbf(kColumns, 3, [](quint32, std::size_t) { return QByteArray("1"); });
  const auto patched = [&](int at, QByteArrayView bytes) {
    QByteArray b = good;
    b.replace(at, bytes.size(), bytes.toByteArray());
    return b;
  };
  const auto le16 = [](quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
  };
  const struct {
    const char* name;
    QByteArray bytes;
  } rows[] = {
      {"empty", QByteArray()},
      {"header cut", good.left(20)},
      {"records cut", good.left(good.size() - 6)},
      {"count too large", patched(4, QByteArray("\xFF\xFF\xFF\xFF", 4))},
      {"header longer than the file", patched(8, le16(0xFFFF))},
      {"header too short", patched(8, le16(20))},
      {"record length 0", patched(10, le16(0))},
      {"fields beyond the record", patched(10, le16(5))},
      {"field of length 0", patched(32 + 16, QByteArray(1, '\0'))},
      {"unknown field type", patched(32 + 11, "X")},
      {"field without a name", patched(32, QByteArray(11, '\0'))},
      // Found by the fuzzer: names that are no names of the data packet's XML.
      {"name of no letters", patched(32, QByteArray("SU\xFE\x02", 5))},
      {"name beginning with a digit", patched(32, QByteArray("1SUM", 5))},
      {"two fields of one name", patched(64, QByteArray("NAME\0", 5))},
      {"no fields", patched(32, "\x0D")},
  };
  for (const auto& row : rows) {
    try {
      DbfTable table(row.bytes, QStringLiteral("t.dbf"));
      records(table);
      ADD_FAILURE() << row.name << " was read";
    } catch (const EDbfError& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Таблица dBase \"t.dbf\" не читается: "))) << row.name;
    }
  }
  // Every cut of a sound table is read whole or refused, never read past its end.
  for (qsizetype n = 0; n < good.size(); ++n) {
    try {
      records(DbfTable(good.left(n), QStringLiteral("t.dbf")));
    } catch (const EDbfError&) {
    }
  }
}

TEST(DbfReader, DataPacketOfTheTable) {
  const QByteArray bytes = lumbrel_test::MakeDbf(
      {{"NAME", 'C', 8}, {"SUM", 'N', 10, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1}}, 2,
      [](quint32 r, std::size_t c) {
        static const QByteArray v[2][4] = {{"\x8F\xA5\xE2\xE0\xAE\xA2", "12.30", "20260201", "Y"}, {"A&B", "", "", "F"}};
        return v[r][c];
      },
      0x65);
  const QByteArray packet = lumbrel::DbfToDataPacket(DbfTable(bytes, QStringLiteral("t.dbf")), "<Signs/>");
  EXPECT_EQ(packet,
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
            "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"8\"/>"
            "<FIELD attrname=\"SUM\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"10\"/>"
            "<FIELD attrname=\"DAY\" fieldtype=\"date\"/><FIELD attrname=\"OK\" fieldtype=\"boolean\"/>"
            "</FIELDS><PARAMS/></METADATA><ROWDATA>"
            "<ROW NAME=\"" +
                win1251::fromUnicode(u"Петров") +
                "\" SUM=\"12.30\" DAY=\"20260201\" OK=\"TRUE\"/>"
                "<ROW NAME=\"A&amp;B\" OK=\"FALSE\"/></ROWDATA><Signs/></DATAPACKET>");
}

// Found by the fuzzer: a text field with control bytes made a data packet that was no XML, so
// the viewer could show nothing of the table. They read as blanks.
TEST(DbfReader, ControlBytesOfATextReadAsBlanks) {
  const QByteArray bytes = lumbrel_test::MakeDbf(
      {{"NAME", 'C', 8}}, 1, [](quint32, std::size_t) { return QByteArray("\x8F\x1D\x01x\x00y", 6); }, 0x65);
  const DbfTable table(bytes, QStringLiteral("t.dbf"));
  ASSERT_EQ(records(table).size(), 1u);
  EXPECT_EQ(records(table)[0][0], QVariant(QStringLiteral("П  x y")));
  const QByteArray packet = lumbrel::DbfToDataPacket(table);
  EXPECT_TRUE(XmlDocument::parse(packet)) << packet.toStdString();
}

}  // namespace
