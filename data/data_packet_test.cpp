#include "data/data_packet.h"

#include <QFile>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/codec.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/testsupport/test_database.h"

using namespace data;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QByteArray hex(const char* s) { return QByteArray::fromHex(s); }

// The worked examples of the format's description. They were built from its rules, not
// captured from a peer.
const QByteArray kExample1 = hex(
    "96 19 E0 BD 01 00 00 00 18 00 00 00 02 00 02 00"
    "00 00 03 00 00 00 3E 00 02 49 44 04 00 01 00 00"
    "00 00 00 04 4E 41 4D 45 01 00 49 00 00 00 01 00"
    "05 57 49 44 54 48 02 00 02 00 14 00 00 00 00 00"
    "01 00 00 00 06 C8 E2 E0 ED EE E2 00 04 02 00 00"
    "00");
const QByteArray kExample2 = hex(
    "96 19 E0 BD 01 00 00 00 18 00 00 00 02 00 02 00"
    "00 00 03 00 00 00 56 00 07 43 52 45 41 54 45 44"
    "08 00 08 00 00 00 00 00 08 54 4F 54 41 4C 53 55"
    "4D 0B 00 05 00 00 00 02 00 08 44 45 43 49 4D 41"
    "4C 53 02 00 02 00 02 00 05 57 49 44 54 48 02 00"
    "02 00 12 00 00 00 00 00 00 20 44 7E AC 08 CD 42"
    "12 02 00 00 00 00 00 00 12 34 56 00 00 00 00 00"
    "00 00 00 00 00 00 94 D2 EC 07 CD 42 12 82 00 00"
    "00 00 00 00 00 00 50 00 00 00 00 00 00 00");
const QByteArray kExample3 = hex(
    "96 19 E0 BD 01 00 00 00 18 00 00 00 02 00 02 00"
    "00 00 03 00 00 00 4A 00 07 44 4F 43 44 41 54 45"
    "04 00 06 00 00 00 00 00 04 4E 4F 54 45 04 00 4B"
    "00 00 00 01 00 07 53 55 42 54 59 50 45 02 00 49"
    "00 05 00 54 65 78 74 00 00 00 00 00 90 46 0B 00"
    "06 00 00 00 C8 F2 EE E3 0D 0A 00 05");
const QByteArray kExample4 = hex(
    "96 19 E0 BD 02 00 00 00 18 00 00 00 03 00 01 00"
    "00 00 03 00 00 00 43 00 02 49 44 04 00 01 00 00"
    "00 00 00 07 44 45 54 41 49 4C 53 01 00 0E 05 00"
    "00 00 00 03 51 54 59 02 00 01 00 00 00 00 00 00"
    "00 00 00 00 00 01 00 00 00 02 00 00 00 00 00 05"
    "00 00 00 07 00");

// Example 1 with the third row (3, "").
QByteArray example1Variant() {
  QByteArray p = kExample1 + hex("00 00 03 00 00 00 01 00");
  p[14] = 3;
  return p;
}

// Packets put together piece by piece, for the forms the examples do not show.
QByteArray le16(int v) {
  QByteArray b(2, '\0');
  qToLittleEndian<quint16>(quint16(v), b.data());
  return b;
}
QByteArray le32(qint64 v) {
  QByteArray b(4, '\0');
  qToLittleEndian<quint32>(quint32(v), b.data());
  return b;
}
QByteArray named(const QByteArray& name) { return char(name.size()) + name; }
QByteArray u16Prop(const char* name, int v) { return named(name) + le32(0x00020002) + le16(v); }
QByteArray i32Prop(const char* name, int v) { return named(name) + le32(0x00010004) + le32(v); }
QByteArray textProp(const char* name, const QByteArray& text) {
  return named(name) + le32(0x00490002) + le16(int(text.size()) + 1) + text + '\0';
}
QByteArray field(const QByteArray& name, quint32 typeWord, const QList<QByteArray>& props = {}, int attributes = 0) {
  QByteArray b = named(name) + le32(typeWord) + le16(attributes) + le16(int(props.size()));
  for (const QByteArray& p : props) b += p;
  return b;
}
// Header, the descriptors, the packet properties and the rows.
QByteArray makePacket(int columns, const QList<QByteArray>& fields, int rows, const QByteArray& rowBytes,
                  const QList<QByteArray>& packetProps = {}, int major = 1) {
  QByteArray meta;
  for (const QByteArray& f : fields) meta += f;
  meta += le16(int(packetProps.size()));
  for (const QByteArray& p : packetProps) meta += p;
  QByteArray h = le32(0xBDE01996) + le16(major) + le16(0) + le32(24) + le16(columns) + le32(rows) + le32(3) +
                 le16(24 + int(meta.size()));
  return h + meta + rowBytes;
}
// One column, one row holding the given value bytes.
QByteArray oneValue(quint32 typeWord, const QList<QByteArray>& props, const QByteArray& value, const char* name = "V") {
  return makePacket(1, {field(name, typeWord, props)}, 1, QByteArray(2, '\0') + value);
}

// Values of a dataset's rows as text, one string a row: "type:value|..." ("-" for NULL).
std::string valueText(const QVariant& v) {
  if (!v.isValid()) return "-";
  QString s;
  switch (v.typeId()) {
    case QMetaType::QByteArray: s = QString::fromLatin1(v.toByteArray().toHex()); break;
    case QMetaType::QDateTime: s = v.toDateTime().toString(Qt::ISODateWithMs); break;
    case QMetaType::Double: s = QString::number(v.toDouble(), 'g', 17); break;
    default: s = v.toString();
  }
  return std::string(v.typeName()) + ":" + s.toStdString();
}
std::vector<std::string> rowsOf(DataSet& ds) {
  std::vector<std::string> out;
  for (int r = 0; r < ds.ViewRowCount(); ++r) {
    std::string line;
    for (int c = 0; c < ds.FieldCount(); ++c) line += (c ? "|" : "") + valueText(ds.ViewValue(r, *ds.GetField(c)));
    out.push_back(line);
  }
  return out;
}
// The reason of the format error a read gives, or "" when it reads.
std::string readError(const QByteArray& bytes) {
  MemTable t;
  try {
    ReadDataPacket(bytes, t);
  } catch (const DataPacketError& e) {
    EXPECT_TRUE(e.message().startsWith(u("Неверный формат пакета данных: "))) << e.message().toStdString();
    return e.reason().toStdString();
  }
  return "";
}

const std::string kId1 = "qlonglong:1", kIvanov = "QString:" + u("Иванов").toStdString();

struct DecodeCase {
  const char* name;
  QByteArray bytes;
  std::vector<std::string> rows;
};

}  // namespace

TEST(DataPacket, ExamplesDecodeAndEncodeBackByteForByte) {
  const std::vector<DecodeCase> cases = {
      {"example 1", kExample1, {kId1 + "|" + kIvanov, "qlonglong:2|-"}},
      {"example 1 with (3, \"\")", example1Variant(), {kId1 + "|" + kIvanov, "qlonglong:2|-", "qlonglong:3|QString:"}},
      {"example 2",
       kExample2,
       {"QDateTime:2024-03-15T10:30:00.000Z|qlonglong:12345600", "QDateTime:2024-01-01T00:00:00.000Z|qlonglong:-5000"}},
      {"example 3", kExample3, {"QDate:2024-03-15|QString:" + u("Итог\r\n").toStdString(), "-|-"}},
  };
  ASSERT_EQ(kExample1.size(), 81);
  ASSERT_EQ(kExample2.size(), 142);
  ASSERT_EQ(kExample3.size(), 92);
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemTable t;
    ReadDataPacket(c.bytes, t);
    EXPECT_EQ(rowsOf(t), c.rows);
    EXPECT_EQ(WriteDataPacket(t).toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString());
  }
  MemTable t;
  ReadDataPacket(kExample2, t);
  EXPECT_EQ(t.FieldByName("TOTALSUM").AsString(), "1234,56");
  EXPECT_EQ(t.FieldByName("TOTALSUM").DataType(), FieldType::BCD);
  EXPECT_EQ(t.FieldDefs()[1].precision, 18);
  EXPECT_EQ(t.FieldDefs()[1].scale, 2);
}

TEST(DataPacket, TheProvidersFormReadsToTheSameValues) {
  // WIDTH and DECIMALS as i32 (WIDTH first), an empty string as length 0, a BCD type word of
  // size 12, and WIDTH 254 with a one-byte prefix.
  const QByteArray name = field("NAME", 0x00490001, {i32Prop("WIDTH", 20)});
  const QByteArray ex1 = makePacket(2, {field("ID", 0x00010004), name}, 3,
                                hex("00 00 01 00 00 00 06 C8 E2 E0 ED EE E2 00 04 02 00 00 00 00 00 03 00 00 00 00"));
  const QByteArray ex2 =
      makePacket(2, {field("CREATED", 0x00080008), field("TOTALSUM", 0x0005000C, {i32Prop("WIDTH", 18), i32Prop("DECIMALS", 2)})}, 2,
             kExample2.mid(0x56));
  const QByteArray ex3 = makePacket(2, {field("DOCDATE", 0x00060004), field("NOTE", 0x004B0004, {i32Prop("WIDTH", 1), textProp("SUBTYPE", "Text")})},
                                2, kExample3.mid(0x4A));
  const QByteArray longText(254, '\xC0');
  const QByteArray wide = makePacket(1, {field("NOTE", 0x00490001, {i32Prop("WIDTH", 254)})}, 2,
                                 hex("00 00 FE") + longText + hex("00 00 02 41 42"));
  const std::vector<std::pair<QByteArray, QByteArray>> cases = {
      {ex1, example1Variant()}, {ex2, kExample2}, {ex3, kExample3}};
  for (const auto& [provider, canonical] : cases) {
    MemTable a, b;
    ReadDataPacket(provider, a);
    ReadDataPacket(canonical, b);
    EXPECT_EQ(rowsOf(a), rowsOf(b));
  }
  MemTable t;
  ReadDataPacket(wide, t);
  EXPECT_EQ(rowsOf(t), (std::vector<std::string>{"QString:" + win1251::toUnicode(longText).toStdString(), "QString:AB"}));
  EXPECT_EQ(t.FieldByName("NOTE").Size(), 254);
}

TEST(DataPacket, NestedTableParsesLevelByLevelAndAFlatReadRefusesIt) {
  const PacketContent p = ParseDataPacket(kExample4);
  ASSERT_EQ(p.structure.fields.size(), 2u);
  EXPECT_EQ(p.structure.fields[1].name, "DETAILS");
  ASSERT_EQ(p.structure.details.size(), 1u);
  ASSERT_EQ(p.structure.details[0].fields.size(), 1u);
  EXPECT_EQ(p.structure.details[0].fields[0].name, "QTY");
  EXPECT_EQ(p.structure.details[0].fields[0].type, FieldType::Smallint);
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_EQ(p.rows[0][0].toLongLong(), 1);
  const QVariantList details = p.rows[0][1].toList();
  ASSERT_EQ(details.size(), 2);
  EXPECT_EQ(details[0].toList()[0].toLongLong(), 5);
  EXPECT_EQ(details[1].toList()[0].toLongLong(), 7);

  MemTable t;
  try {
    ReadDataPacket(kExample4, t);
    FAIL() << "a nested table was read into a flat one";
  } catch (const DataPacketError& e) {
    EXPECT_EQ(e.message(), u("Неверный формат пакета данных: вложенные таблицы не поддерживаются (описание полей, поле DETAILS, смещение 35)"));
  }
}

TEST(DataPacket, MalformedPacketsAreRefusedWithTheirReason) {
  auto patched = [](QByteArray b, int at, const QByteArray& bytes) { return b.replace(at, bytes.size(), bytes); };
  const std::string truncated = "пакет обрывается";
  const std::string changeLog = "пакет содержит журнал изменений";
  struct Case {
    const char* name;
    QByteArray bytes;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"empty", QByteArray(), "пакет короче заголовка"},
      {"half a header", kExample1.left(12), "пакет короче заголовка"},
      {"header only", kExample1.left(24), truncated},
      {"in a descriptor's name", kExample1.left(26), truncated},
      {"after the first descriptor", kExample1.left(0x23), truncated},
      {"in a field property", kExample1.left(0x38), truncated},
      {"before the packet properties", kExample1.left(0x3C), truncated},
      {"before the rows", kExample1.left(0x3E), "число строк больше, чем вмещает пакет"},
      {"inside the first row", kExample1.left(0x42), truncated},
      {"inside a string", kExample1.left(0x48), "длина 6 выходит за конец пакета"},
      {"after the first row", kExample1.left(0x4B), truncated},
      {"a string length past the end", patched(kExample1, 0x44, "\x7F"), "длина 127 выходит за конец пакета"},
      {"a property length past the end", patched(kExample3, 0x41, le16(0x4000)), "длина 16384 выходит за конец пакета"},
      {"a row count the bytes cannot hold", patched(kExample1, 14, le32(100000)), "число строк больше, чем вмещает пакет"},
      {"a blob length past the end", patched(kExample3, 0x50, le32(0x7FFFFFFF)), "длина 2147483647 выходит за конец пакета"},
      {"wrong magic", patched(kExample1, 0, hex("CD AB 00 00")), "неверная сигнатура пакета"},
      {"the XML form", QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>"), "пакет в виде XML не поддерживается"},
      {"major version 4", patched(kExample1, 4, le16(4)), "неподдерживаемая версия пакета 4.0"},
      {"flag bit 0 clear", patched(kExample1, 18, le32(2)), "пакет без описания полей"},
      {"a data-offset mismatch", patched(kExample1, 22, le16(0x3F)), "смещение строк 63 не совпадает с концом описания полей 62"},
      {"trailing bytes", kExample1 + '\0', "лишние байты после последней строки"},
      {"a CHANGE_LOG property",
       makePacket(1, {field("ID", 0x00010004)}, 0, {}, {named("CHANGE_LOG") + le32(0x00820004) + le32(1) + le32(0)}),
       changeLog},
      {"a DATASET_DELTA property", makePacket(1, {field("ID", 0x00010004)}, 0, {}, {named("DATASET_DELTA") + le32(0x00030002) + le16(1)}),
       changeLog},
      {"row status 4", patched(kExample1, 0x4B, "\x04"), changeLog},
      {"a not-changed flag", patched(kExample1, 0x4C, "\x08"), changeLog},
      {"both flag bits", patched(kExample1, 0x3F, "\x03"), "неверные признаки пустого значения"},
      {"a blob not fetched", patched(kExample3, 0x50, le32(0x80000006)), "значение BLOB не загружено"},
      {"a nested count not fetched", patched(kExample4, 0x49, le32(0x80000002)), "вложенные таблицы не поддерживаются"},
      {"an ADT column", makePacket(2, {field("A", 0x010C0001), field("X", 0x00010004)}, 0, {}), "поля-объекты не поддерживаются"},
      {"an array column", makePacket(2, {field("A", 0x030D0001), field("X", 0x00010004)}, 0, {}), "поля-массивы не поддерживаются"},
      {"a reference column", makePacket(1, {field("A", 0x010F0000)}, 0, {}), "поля-ссылки не поддерживаются"},
      {"an unknown type", makePacket(1, {field("A", 0x00150004)}, 0, {}), "неподдерживаемый тип поля 00150004"},
      {"a string without WIDTH", makePacket(1, {field("A", 0x00490001)}, 0, {}), "нет свойства WIDTH"},
      {"an empty field name", makePacket(1, {field("", 0x00010004)}, 0, {}), "пустое имя поля"},
      {"a field name twice", makePacket(2, {field("ID", 0x00010004), field("id", 0x00010004)}, 0, {}), "повторяется имя поля"},
      {"a nested table wider than the header", patched(kExample4, 0x2B, hex("05")), "вложенные таблицы не поддерживаются"},
      {"WIDTH as a string", makePacket(1, {field("A", 0x00490001, {textProp("WIDTH", "20")})}, 0, {}), "свойство WIDTH неверного типа"},
      {"a property prefix of 3 bytes", makePacket(1, {field("A", 0x00010004, {named("X") + le32(0x00490003)})}, 0, {}),
       "неверный тип свойства X"},
      {"UINT 8 above 2^63-1", oneValue(0x00020008, {}, hex("00 00 00 00 00 00 00 80")), "целое без знака больше 9 223 372 036 854 775 807"},
      {"a time past midnight", oneValue(0x00070004, {}, le32(86400000)), "неверное время"},
      {"a negative date", oneValue(0x00060004, {}, le32(-5)), "неверная дата"},
      {"an odd UTF-16 length", oneValue(0x004A0001, {u16Prop("WIDTH", 20)}, hex("03 41 00 42")), "нечётная длина строки UTF-16"},
      {"a BCD digit above 9", oneValue(0x0005000B, {u16Prop("WIDTH", 18)}, hex("02 00 A0") + QByteArray(15, '\0')), "неверная цифра числа BCD"},
  };
  for (const Case& c : cases) EXPECT_EQ(readError(c.bytes), c.reason) << c.name;

  // Nested tables read level by level: the tree reader sees their own faults.
  try {
    ParseDataPacket(patched(kExample4, 0x49, le32(0x80000002)));
    FAIL();
  } catch (const DataPacketError& e) {
    EXPECT_EQ(e.reason(), u("строки вложенной таблицы не загружены"));
    EXPECT_EQ(e.fieldName(), "DETAILS");
    EXPECT_EQ(e.offset(), 0x49);
  }
  EXPECT_THROW(ParseDataPacket(patched(kExample4, 0x2B, hex("05"))), DataPacketError);

  // The error names the place, and a failed read leaves the table as it was.
  MemTable t;
  ReadDataPacket(kExample2, t);
  try {
    ReadDataPacket(patched(kExample1, 0x4C, "\x08"), t);
    FAIL();
  } catch (const DataPacketError& e) {
    EXPECT_EQ(e.message(), u("Неверный формат пакета данных: пакет содержит журнал изменений (строка 2, поле NAME, смещение 76)"));
  }
  EXPECT_EQ(t.FieldCount(), 2);
  EXPECT_EQ(t.GetField(0)->FieldName(), "CREATED");
  EXPECT_EQ(t.RecordCount(), 2);
}

namespace {

// A memory table of one column holding the given values.
struct OneColumn {
  MemTable t;
  OneColumn(FieldType type, const QVariantList& values, int size = 0, int precision = 0, int scale = 0) {
    t.AddFieldDef("V", type, size);
    t.FieldDefs().back().precision = precision;
    t.FieldDefs().back().scale = scale;
    t.CreateTable();
    t.Open();
    for (const QVariant& v : values) {
      t.Append();
      t.FieldByName("V").SetValue(v);
      t.Post();
    }
  }
};

// The value bytes of the first row of a one-column packet (after status and flags).
QByteArray firstValue(const QByteArray& packet) {
  const int dataOffset = qFromLittleEndian<quint16>(packet.constData() + 22);
  return packet.mid(dataOffset + 2);
}

}  // namespace

TEST(DataPacket, ExactNumbers) {
  struct Case {
    const char* name;
    QByteArray bcd;  // the 18 bytes
    qint64 units;    // 1/10000
  };
  auto bcd = [](int precision, int signPlaces, const char* digits) {
    QByteArray b(18, '\0');
    b[0] = char(precision);
    b[1] = char(signPlaces);
    const QByteArray d = hex(digits);
    b.replace(2, d.size(), d);
    return b;
  };
  const std::vector<Case> cases = {
      {"positive", bcd(18, 0x02, "00 00 00 00 00 00 12 34 56"), 12345600},
      {"negative", bcd(18, 0x82, "00 00 00 00 00 00 00 00 50"), -5000},
      {"scale 0", bcd(10, 0x00, "00 00 01 23 45"), 123450000},
      {"precision 32, 2 places, from a peer", bcd(32, 0x02, "00 00 00 00 00 00 00 00 00 00 00 00 00 12 34 56"), 12345600},
      {"garbage after the precision", bcd(4, 0x02, "12 34 FF FF"), 123400},
      {"five places, the fifth zero", bcd(18, 0x05, "00 00 00 00 00 00 12 34 50"), 12345},
      {"the upper limit", bcd(19, 0x04, "92 23 37 20 36 85 47 75 80 70"), std::numeric_limits<qint64>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemTable t;
    ReadDataPacket(oneValue(0x0005000B, {u16Prop("DECIMALS", 2), u16Prop("WIDTH", 18)}, c.bcd), t);
    EXPECT_EQ(t.FieldByName("V").AsCurrency(), c.units);
  }
  const std::vector<std::pair<QByteArray, const char*>> refused = {
      {bcd(18, 0x05, "00 00 00 00 00 00 12 34 51"), "ненулевая цифра после четвёртого знака"},
      {bcd(20, 0x00, "92 23 37 20 36 85 47 75 80 80"), "число вне диапазона"},
      {bcd(32, 0x00, "10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), "число вне диапазона"},
  };
  for (const auto& [bytes, reason] : refused) {
    const std::string error = readError(oneValue(0x0005000B, {u16Prop("WIDTH", 18)}, bytes, "TOTALSUM"));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    try {
      MemTable t;
      ReadDataPacket(oneValue(0x0005000B, {u16Prop("WIDTH", 18)}, bytes, "TOTALSUM"), t);
    } catch (const DataPacketError& e) {
      EXPECT_EQ(e.fieldName(), "TOTALSUM");
    }
  }

  // Written in the canonical form: precision WIDTH, places DECIMALS, digits right-aligned.
  OneColumn n(FieldType::BCD, {QVariant(-1234.5)}, 0, 9, 2);
  EXPECT_EQ(firstValue(WriteDataPacket(n.t)).toHex(' '), bcd(9, 0x82, "00 01 23 45 00").toHex(' '));
  // A value its column cannot carry is refused, not rounded.
  OneColumn tooFine(FieldType::BCD, {QVariant(1.2345)}, 0, 18, 2);
  EXPECT_THROW(WriteDataPacket(tooFine.t), DataPacketError);
  OneColumn tooWide(FieldType::BCD, {QVariant(123456.0)}, 0, 4, 2);
  EXPECT_THROW(WriteDataPacket(tooWide.t), DataPacketError);
  MemTable manyPlaces;  // DECIMALS beyond the digits WIDTH holds
  ReadDataPacket(oneValue(0x0005000B, {u16Prop("DECIMALS", 60), u16Prop("WIDTH", 18)}, bcd(18, 0x00, "00 00 00 00 00 00 00 00 10")), manyPlaces);
  EXPECT_THROW(WriteDataPacket(manyPlaces), DataPacketError);
}

TEST(DataPacket, DatesAndTimesGoThroughTheDayNumber) {
  struct Case {
    QDate date;
    qint32 day;
  };
  const std::vector<Case> cases = {
      {QDate(1, 1, 1), 1}, {QDate(1899, 12, 29), 693593}, {QDate(1899, 12, 30), 693594},
      {QDate(1899, 12, 31), 693595}, {QDate(1970, 1, 1), 719163}, {QDate(2024, 3, 15), 738960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
    OneColumn d(FieldType::Date, {c.date});
    const QByteArray bytes = WriteDataPacket(d.t);
    EXPECT_EQ(firstValue(bytes), le32(c.day));
    MemTable back;
    ReadDataPacket(bytes, back);
    EXPECT_EQ(back.FieldByName("V").AsDate(), c.date);

    const QDateTime stamp(c.date, QTime(23, 59, 59, 999), Qt::UTC);
    OneColumn s(FieldType::DateTime, {stamp});
    const QByteArray sb = WriteDataPacket(s.t);
    EXPECT_EQ(qFromLittleEndian<double>(firstValue(sb).constData()), double(c.day) * 86400000.0 + 86399999.0);
    ReadDataPacket(sb, back);
    EXPECT_EQ(back.FieldByName("V").AsDateTime(), stamp);
  }
  for (int ms : {0, 86399999}) {
    OneColumn t(FieldType::Time, {QTime::fromMSecsSinceStartOfDay(ms)});
    const QByteArray bytes = WriteDataPacket(t.t);
    EXPECT_EQ(firstValue(bytes), le32(ms));
    MemTable back;
    ReadDataPacket(bytes, back);
    EXPECT_EQ(back.FieldByName("V").Value().toTime().msecsSinceStartOfDay(), ms);
  }
  // The 16-byte SQL date-time of newer peers.
  MemTable t;
  ReadDataPacket(oneValue(0x00110010, {}, le16(1970) + le16(1) + le16(2) + le16(3) + le16(4) + le16(5) + le32(678)), t);
  EXPECT_EQ(t.FieldByName("V").AsDateTime(), QDateTime(QDate(1970, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
  EXPECT_EQ(firstValue(WriteDataPacket(t)).toHex(), (le16(1970) + le16(1) + le16(2) + le16(3) + le16(4) + le16(5) + le32(678)).toHex());
  EXPECT_EQ(WriteDataPacket(t)[4], 2);  // a type above 11: major version 2
}

TEST(DataPacket, StringsBlobsAndBooleans) {
  const QByteArray width = u16Prop("WIDTH", 20);
  // An empty string stays empty and not null, whichever writer sent it.
  for (const QByteArray& value : {hex("01 00"), hex("00")}) {
    MemTable t;
    ReadDataPacket(oneValue(0x00490001, {width}, value), t);
    EXPECT_FALSE(t.FieldByName("V").IsNull());
    EXPECT_EQ(t.FieldByName("V").AsString(), "");
  }
  OneColumn empty(FieldType::String, {QString("")}, 20);
  EXPECT_EQ(firstValue(WriteDataPacket(empty.t)), hex("01 00"));
  // Read as the peer's engine reads it: up to the first zero byte, cut to WIDTH.
  MemTable cut;
  ReadDataPacket(oneValue(0x00490001, {u16Prop("WIDTH", 3)}, hex("05 41 42 43 44 45")), cut);
  EXPECT_EQ(cut.FieldByName("V").AsString(), "ABC");
  ReadDataPacket(oneValue(0x00490001, {width}, hex("03 41 00 43")), cut);
  EXPECT_EQ(cut.FieldByName("V").AsString(), "A");

  // An empty BLOB comes back null.
  OneColumn blob(FieldType::Blob, {QByteArray("")});
  const QByteArray bytes = WriteDataPacket(blob.t);
  EXPECT_EQ(bytes.right(2), hex("00 01"));
  MemTable back;
  ReadDataPacket(bytes, back);
  EXPECT_TRUE(back.FieldByName("V").IsNull());

  // Boolean: any non-zero value is true; true is written 01 00.
  MemTable b;
  ReadDataPacket(oneValue(0x00030002, {}, hex("FF FF")), b);
  EXPECT_TRUE(b.FieldByName("V").AsBoolean());
  EXPECT_EQ(firstValue(WriteDataPacket(b)), hex("01 00"));

  // UTF-16 strings and wide memos make the round trip, characters outside the code page too.
  const QString text = u("Ωmega ж €");
  OneColumn w(FieldType::WideString, {text}, 12);
  const QByteArray wb = WriteDataPacket(w.t);
  EXPECT_EQ(wb.mid(26, 4), le32(0x004A0001));
  MemTable wback;
  ReadDataPacket(wb, wback);
  EXPECT_EQ(wback.FieldByName("V").DataType(), FieldType::WideString);
  EXPECT_EQ(wback.FieldByName("V").AsString(), text);
  EXPECT_EQ(WriteDataPacket(wback), wb);
  MemTable memo;
  ReadDataPacket(oneValue(0x004B0004, {textProp("SUBTYPE", "WideText")}, le32(4) + hex("A9 03 36 04")), memo);
  EXPECT_EQ(memo.FieldByName("V").DataType(), FieldType::Memo);
  EXPECT_EQ(memo.FieldByName("V").AsString(), u("Ωж"));

  // A long name travels in FIELDNAME.
  const QString longName = "A_FIELD_NAME_OF_MORE_THAN_31_BYTES";
  MemTable named;
  named.AddFieldDef(longName, FieldType::Integer);
  named.CreateTable();
  named.Open();
  const QByteArray nb = WriteDataPacket(named);
  EXPECT_EQ(nb.mid(25, 31), longName.left(31).toLatin1());
  MemTable nback;
  ReadDataPacket(nb, nback);
  EXPECT_EQ(nback.GetField(0)->FieldName(), longName);

  // A value longer than its column's WIDTH is refused rather than cut by the peer.
  OneColumn wideSource(FieldType::String, {QString("ABCDEF")}, 10);
  OneColumn narrow(FieldType::String, {}, 3);
  narrow.t.LoadFromDataSet(wideSource.t);
  EXPECT_THROW(WriteDataPacket(narrow.t), DataPacketError);
}

TEST(DataPacket, DescriptorsTravelWithTheStructure) {
  MemTable read;
  ReadDataPacket(kExample2, read);
  MemTable copy;
  copy.LoadFromDataSet(read);
  EXPECT_TRUE(copy.FieldDefs()[1].packet == read.FieldDefs()[1].packet);
  EXPECT_EQ(WriteDataPacket(copy), kExample2);
  // Provider-sized BCD type words stay as they came.
  const QByteArray provider =
      makePacket(2, {field("CREATED", 0x00080008), field("TOTALSUM", 0x0005000C, {u16Prop("DECIMALS", 2), u16Prop("WIDTH", 18)})}, 2,
             kExample2.mid(0x56));
  MemTable p;
  ReadDataPacket(provider, p);
  MemTable pcopy;
  pcopy.LoadFromDataSet(p);
  EXPECT_EQ(WriteDataPacket(pcopy), provider);
}

namespace {

class DataPacketDatabase : public ::testing::Test {
 protected:
  testsupport::TestDatabase tdb;
  db::Database& dbase = tdb.database();

  void exec(const QString& sql) {
    db::Transaction t(dbase);
    db::Statement s(t, sql);
    s.execute();
    t.commit();
  }
};

}  // namespace

TEST_F(DataPacketDatabase, QueryRoundTripKeepsValuesNullsAndTheDatabaseTypes) {
  dbase.executeImmediate(
      "create table PACKET_TEST (ID integer not null, S smallint, I integer, B bigint, N152 numeric(15,2), N184 numeric(18,4), "
      "D double precision, DT date, TM time, TS timestamp, NAME varchar(20), LONGTEXT varchar(300), MEMO blob sub_type text, "
      "PIC blob sub_type 0)");
  exec(u("insert into PACKET_TEST values (1, -32768, 2147483647, -9223372036854775808, 1234567890123.45, -12345678901234.5678, "
         "0.1, '0001-01-01', '23:59:59.999', '1899-12-30 12:00:00.5', 'Иванов Пётр №1', '") +
       QString(300, QChar(u'ж')) + u("', 'Итог' || ascii_char(13) || ascii_char(10) || 'строка', x'00FF10')"));
  exec("insert into PACKET_TEST (ID) values (2)");
  exec("insert into PACKET_TEST values (3, 0, 0, 0, 0, 0, 0, '1970-01-01', '00:00:00', '2024-03-15 10:30:00', '', 'x', 'y', x'01')");
  db::Transaction tr(dbase);
  Query q;
  q.Transaction = &tr;
  q.SetSQL("select S, I, B, N152, N184, D, DT, TM, TS, NAME, LONGTEXT, MEMO, PIC from PACKET_TEST order by ID");
  q.Open();
  const QByteArray bytes = WriteDataPacket(q);
  MemTable t;
  ReadDataPacket(bytes, t);
  EXPECT_EQ(rowsOf(t), rowsOf(q));
  ASSERT_EQ(t.RecordCount(), 3);
  t.SetRecNo(2);
  for (int c = 0; c < t.FieldCount(); ++c) EXPECT_TRUE(t.GetField(c)->IsNull()) << c;

  struct Descriptor {
    const char* name;
    quint32 typeWord;
    int width, decimals;
    const char* subType;
  };
  const std::vector<Descriptor> expected = {
      {"S", 0x00010002, -1, -1, ""},       {"I", 0x00010004, -1, -1, ""},       {"B", 0x00010008, -1, -1, ""},
      {"N152", 0x0005000B, 18, 2, ""},     {"N184", 0x0005000B, 18, 4, ""},     {"D", 0x00040008, -1, -1, ""},
      {"DT", 0x00060004, -1, -1, ""},      {"TM", 0x00070004, -1, -1, ""},      {"TS", 0x00080008, -1, -1, ""},
      {"NAME", 0x00490001, 20, -1, ""},    {"LONGTEXT", 0x00490002, 300, -1, ""}, {"MEMO", 0x004B0004, -1, -1, "Text"},
      {"PIC", 0x004B0004, -1, -1, "Binary"},
  };
  ASSERT_EQ(t.FieldDefs().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const FieldDef& d = t.FieldDefs()[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(d.name, expected[i].name);
    EXPECT_EQ(d.packet.typeWord, expected[i].typeWord);
    EXPECT_EQ(d.packet.width, expected[i].width);
    EXPECT_EQ(d.packet.decimals, expected[i].decimals);
    EXPECT_EQ(d.packet.subType, expected[i].subType);
  }
  EXPECT_EQ(bytes[4], 1);  // major version 1
  EXPECT_EQ(WriteDataPacket(t), bytes);
}

TEST(DataPacket, EveryFlatTypeReadsAndWritesBack) {
  // One column of each type a flat table can hold, then a row of nulls (a fuzz seed as well).
  QFile file(testsupport::SourceDir() + "/data/fuzz/data_packet/all_types");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  MemTable t;
  ReadDataPacket(bytes, t);
  const std::vector<FieldType> types = {
      FieldType::Smallint, FieldType::LargeInt, FieldType::LargeInt, FieldType::Boolean, FieldType::Float,
      FieldType::Float,    FieldType::Float,    FieldType::BCD,      FieldType::Date,    FieldType::Time,
      FieldType::DateTime, FieldType::DateTime, FieldType::String,   FieldType::WideString, FieldType::Bytes,
      FieldType::Bytes,    FieldType::Memo,     FieldType::Blob};
  ASSERT_EQ(t.FieldCount(), int(types.size()));
  for (int c = 0; c < t.FieldCount(); ++c) EXPECT_EQ(t.GetField(c)->DataType(), types[size_t(c)]) << c;
  const std::vector<std::string> rows = rowsOf(t);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], u("qlonglong:-7|qlonglong:1099511627776|qlonglong:4000000000|bool:true|double:0.10000000000000001|"
                       "double:1|double:1.5|qlonglong:-12345600|QDate:2024-03-15|QTime:10:30:00.000|"
                       "QDateTime:2024-03-15T10:30:00.000Z|QDateTime:2024-03-15T10:30:00.005Z|QString:Иванов|QString:Ωж|"
                       "QByteArray:01020304|QByteArray:00ff|QString:Итог|QByteArray:00")
                         .toStdString());
  EXPECT_EQ(rows[1], "-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-");
  EXPECT_EQ(WriteDataPacket(t).toHex(' ').toStdString(), bytes.toHex(' ').toStdString());
}

// Whole and exact numbers hold exactly their type's range: the ends are taken, stored and
// carried through a packet unchanged; one past either end is refused with the field's name,
// and the field keeps what it held.
TEST(DataPacket, NumbersKeepTheirTypesRangeAndNeverWrap) {
  struct Case {
    FieldType type;
    QString min, max, belowMin, aboveMax;
    int precision = 0, scale = 0;
    FieldType readBack = type;  // the type a packet's column reads as
  };
  const std::vector<Case> cases = {
      {FieldType::Smallint, "-32768", "32767", "-32769", "32768", 0, 0, FieldType::Smallint},
      {FieldType::Word, "0", "65535", "-1", "65536", 0, 0, FieldType::Integer},
      {FieldType::Integer, "-2147483648", "2147483647", "-2147483649", "2147483648", 0, 0, FieldType::Integer},
      {FieldType::LargeInt, "-9223372036854775808", "9223372036854775807", "-9223372036854775809",
       "9223372036854775808", 0, 0, FieldType::LargeInt},
      {FieldType::BCD, "-922337203685477,5807", "922337203685477,5807", "-922337203685477,5808",
       "922337203685477,5808", 19, 4, FieldType::BCD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FieldTypeName(c.type).toStdString());
    OneColumn col(c.type, {c.min, c.max, QStringLiteral("7")}, 0, c.precision, c.scale);
    MemTable& t = col.t;
    Field& f = t.FieldByName("V");
    t.First();
    EXPECT_EQ(f.AsString(), c.min);
    t.Last();
    for (const QVariant& bad : {QVariant(c.belowMin), QVariant(c.aboveMax)}) {
      t.Edit();
      try {
        f.SetValue(bad);
        ADD_FAILURE() << bad.toString().toStdString();
      } catch (const DataError& e) {
        EXPECT_TRUE(e.message().startsWith(u("Значение ") + bad.toString() + u(" вне диапазона поля \"V\": допустимо от ")))
            << e.message().toStdString();
      }
      EXPECT_EQ(f.AsString(), "7");
      t.Cancel();
    }
    MemTable back;
    const QByteArray packet = WriteDataPacket(t);
    ReadDataPacket(packet, back);
    ASSERT_EQ(back.RecordCount(), 3);
    EXPECT_EQ(back.GetField(0)->DataType(), c.readBack);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(back.GetField(0)->ValueAt(row), f.ValueAt(row)) << row;
    EXPECT_EQ(WriteDataPacket(back), packet) << "written back as it came";
  }

  // The measured inputs: numbers as numbers, beyond the column, and doubles.
  OneColumn small(FieldType::Smallint, {});
  small.t.Append();
  EXPECT_THROW(small.t.FieldByName("V").SetValue(40000), DataError);
  EXPECT_THROW(small.t.FieldByName("V").SetValue(40000.0), DataError);
  EXPECT_THROW(small.t.FieldByName("V").SetAsInteger(-40000), DataError);
  OneColumn whole(FieldType::Integer, {});
  whole.t.Append();
  EXPECT_THROW(whole.t.FieldByName("V").SetAsLargeInt(99999999999), DataError);
  EXPECT_THROW(whole.t.FieldByName("V").SetAsString("99999999999"), DataError);
  try {
    whole.t.FieldByName("V").SetAsString("1a");
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_EQ(e.message(), u("Значение \"1a\" не подходит для поля \"V\""));
  }
  EXPECT_TRUE(whole.t.FieldByName("V").IsNull());
  OneColumn money(FieldType::Currency, {});
  money.t.Append();
  EXPECT_THROW(money.t.FieldByName("V").SetValue(1e16), DataError);
  EXPECT_THROW(money.t.FieldByName("V").SetValue(qlonglong(1000000000000000)), DataError);
  money.t.FieldByName("V").SetValue(1e14);
  EXPECT_EQ(money.t.FieldByName("V").AsCurrency(), qint64(1000000000000000000));
}
