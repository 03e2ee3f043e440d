// The XML form of the data packet: its layout, the type names of the column descriptors, the
// value texts and their escaping.
#include "data/xml_data_packet.h"

#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/xml_dom.h"
#include "data/data_packet.h"

namespace {

using namespace data;

FieldDef def(const QString& name, FieldType type, int size = 0, int precision = 0, int scale = 0) {
  FieldDef d;
  d.name = name;
  d.type = type;
  d.size = size;
  d.precision = precision;
  d.scale = scale;
  return d;
}

TEST(XmlDataPacket, LayoutTypesAndValues) {
  XmlDataPacketWriter writer({def("NAME", FieldType::String, 20), def("SUM", FieldType::BCD, 0, 12, 2),
                              def("QTY", FieldType::BCD, 0, 5, 0), def("DAY", FieldType::Date), def("OK", FieldType::Boolean),
                              def("N", FieldType::Integer), def("S", FieldType::Smallint), def("BIG", FieldType::LargeInt),
                              def("F", FieldType::Float), def("MONEY", FieldType::Currency), def("AT", FieldType::DateTime),
                              def("T", FieldType::Time), def("MEMO", FieldType::Memo), def("BIN", FieldType::Blob)});
  writer.AppendRow({QStringLiteral("Иванов"), QStringLiteral("-12.50"), qlonglong(30000), QDate(2026, 2, 1), true, 7, -2,
                    qlonglong(1) << 40, 2.5, qlonglong(15000), QDateTime(QDate(2026, 2, 1), QTime(13, 4, 5, 6), Qt::UTC),
                    QTime(1, 2, 3), QStringLiteral("m"), QByteArray("\x01\x02")});
  writer.AppendRow({QVariant(), qlonglong(12345), QVariant(), QVariant(), false, QVariant(), QVariant(), QVariant(), QVariant(),
                    QVariant(), QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC)});
  EXPECT_EQ(writer.RowCount(), 2);
  const QByteArray expected =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"20\"/>"
      "<FIELD attrname=\"SUM\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"12\"/>"
      "<FIELD attrname=\"QTY\" fieldtype=\"fixed\" WIDTH=\"5\"/>"
      "<FIELD attrname=\"DAY\" fieldtype=\"date\"/>"
      "<FIELD attrname=\"OK\" fieldtype=\"boolean\"/>"
      "<FIELD attrname=\"N\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"S\" fieldtype=\"i2\"/>"
      "<FIELD attrname=\"BIG\" fieldtype=\"i8\"/>"
      "<FIELD attrname=\"F\" fieldtype=\"r8\"/>"
      "<FIELD attrname=\"MONEY\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
      "<FIELD attrname=\"AT\" fieldtype=\"dateTime\"/>"
      "<FIELD attrname=\"T\" fieldtype=\"time\"/>"
      "<FIELD attrname=\"MEMO\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
      "<FIELD attrname=\"BIN\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA>"
      "<ROW NAME=\"" +
      win1251::fromUnicode(u"Иванов") +
      "\" SUM=\"-12.50\" QTY=\"3\" DAY=\"20260201\" OK=\"TRUE\" N=\"7\" S=\"-2\" "
      "BIG=\"1099511627776\" F=\"2.5\" MONEY=\"1.5\" AT=\"20260201T13:04:05006\" T=\"01:02:03000\" MEMO=\"m\" BIN=\"AQI=\"/>"
      "<ROW SUM=\"1.2345\" OK=\"FALSE\" AT=\"20260201\"/>"
      "</ROWDATA></DATAPACKET>";
  EXPECT_EQ(writer.Finish(), expected);
}

TEST(XmlDataPacket, EscapingNamesAndTheLastChild) {
  XmlDataPacketWriter writer({def("MY FIELD(1)", FieldType::String, 40), def("B", FieldType::String, 5)});
  writer.AppendRow({QStringLiteral("a&b<c>\"d\" 'e'\r\n\tf\\g"), QString()});
  const QByteArray packet = writer.Finish("<Signs/>\r\n");
  EXPECT_TRUE(packet.contains("<FIELD attrname=\"MY_FIELD_1_\" fieldname=\"MY FIELD(1)\" fieldtype=\"string\" WIDTH=\"40\"/>"));
  EXPECT_TRUE(
      packet.contains("<ROW MY_FIELD_1_=\"a&amp;b&lt;c&gt;&quot;d&quot; &apos;e&apos;&#013;&#010;&#009;f&#092;g\" B=\"\"/>"));
  EXPECT_TRUE(packet.endsWith("</ROWDATA><Signs/>\r\n</DATAPACKET>"));
  // The parser gives back every character as it was.
  const auto doc = XmlDocument::parse(packet);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->root()->childElements()[1]->childElements()[0]->attribute(QStringLiteral("MY_FIELD_1_")),
            QStringLiteral("a&b<c>\"d\" 'e'\r\n\tf\\g"));
  EXPECT_EQ(doc->root()->childElements().back()->name(), QStringLiteral("Signs"));
}

TEST(XmlDataPacket, RefusedColumnsAndValues) {
  EXPECT_THROW(XmlDataPacketWriter({def("X", FieldType::Unknown)}), DataPacketError);
  XmlDataPacketWriter writer({def("SUM", FieldType::BCD, 0, 10, 2)});
  writer.AppendRow({QStringLiteral("1.5")});
  try {
    writer.AppendRow({QStringLiteral("1,5")});
    ADD_FAILURE() << "a text that is no number was taken";
  } catch (const DataPacketError& e) {
    EXPECT_EQ(e.fieldName(), QStringLiteral("SUM"));
  }
  // The refused row leaves nothing behind.
  EXPECT_EQ(writer.RowCount(), 1);
  EXPECT_TRUE(writer.Finish().contains("<ROWDATA><ROW SUM=\"1.5\"/></ROWDATA>"));
}

}  // namespace
