#include "common/xml_service.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "common/codec.h"
#include "common/crc.h"
#include "common/xml_dom.h"

namespace {

QByteArray cp(const char16_t* s) { return win1251::fromUnicode(QString::fromUtf16(s)); }

TEST(XmlWriter, DocumentLayoutWithIndentedTopElement) {
  XmlDocument doc(QStringLiteral("Root"));
  doc.root()->setAttribute(QStringLiteral("Id"), QStringLiteral("x"));
  XmlNode* a = doc.root()->addElement(QStringLiteral("A"));
  a->addElement(QStringLiteral("Empty"));
  a->addElement(QStringLiteral("Value"), QStringLiteral("v"));
  EXPECT_EQ(doc.write(),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
            "  <Root Id=\"x\">\r\n"
            "    <A>\r\n"
            "      <Empty/>\r\n"
            "      <Value>v</Value>\r\n"
            "    </A>\r\n"
            "  </Root>\r\n");
  EXPECT_EQ(WriteXmlElement(*a), "<A>\r\n  <Empty/>\r\n  <Value>v</Value>\r\n</A>\r\n");
}

TEST(XmlWriter, ReadDocumentKeepsCrLfInTextAndCyrillic) {
  const QByteArray in = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<R>\r\n  <T>line1\r\nline2</T>\r\n  <N>" +
                        cp(u"Имя") + "</N>\r\n</R>\r\n";
  const auto doc = XmlDocument::parse(in);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->root()->childElements()[0]->text(), QStringLiteral("line1\r\nline2"));
  EXPECT_EQ(doc->write(), in);
}

TEST(XmlWriter, SpecialCharactersAreEscapedAndReadBack) {
  XmlDocument doc(std::make_unique<XmlNode>(XmlNode::Element, QStringLiteral("R")));
  doc.root()->setAttribute(QStringLiteral("a"), QStringLiteral("\"Рога & копыта\" <ООО>"));
  doc.root()->addElement(QStringLiteral("T"), QStringLiteral("a & b < c > d"));
  const QByteArray text = doc.write();
  EXPECT_TRUE(text.contains("<T>a &amp; b &lt; c &gt; d</T>"));
  EXPECT_TRUE(text.contains("a=\"&quot;" + cp(u"Рога") + " &amp; "));
  const auto back = XmlDocument::parse(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->root()->attribute(QStringLiteral("a")), QStringLiteral("\"Рога & копыта\" <ООО>"));
  EXPECT_EQ(back->root()->childElements()[0]->text(), QStringLiteral("a & b < c > d"));
  EXPECT_EQ(back->write(), text);
}

TEST(XmlReader, RefusesWhatIsNoSafeWellFormedDocument) {
  const char* bad[] = {
      "",
      "plain text",
      "<a><b></a>",
      "<a>&undefined;</a>",
      "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
      "<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\"><a/>",
      "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
  };
  for (const char* b : bad) EXPECT_FALSE(XmlDocument::parse(QByteArrayView(b, qstrlen(b)))) << b;
  EXPECT_FALSE(IsWellFormedXMLText(QString()));
  EXPECT_TRUE(IsWellFormedXMLText(QStringLiteral("<a>текст</a>")));
}

TEST(XmlService, FindXMLElemDeepTakesDocumentOrderAndIgnoresCase) {
  const auto doc = XmlDocument::parse("<r><a><deep><x n=\"1\"/></deep></a><x n=\"2\"/></r>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(FindXMLElem(doc->root(), QStringLiteral("X"), true)->attribute(QStringLiteral("n")), QStringLiteral("1"));
  EXPECT_EQ(FindXMLElem(doc->root(), QStringLiteral("x"), false)->attribute(QStringLiteral("n")), QStringLiteral("2"));
  EXPECT_EQ(FindXMLElem(doc->root(), QStringLiteral("R"), false), doc->root());
  EXPECT_EQ(FindXMLElem(doc->root(), QStringLiteral("deep"), false), nullptr);
  const auto cyr = XmlDocument::parse(cp(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?><Корень><Узел/></Корень>"));
  ASSERT_TRUE(cyr);
  EXPECT_NE(FindXMLElem(cyr->root(), QStringLiteral("УЗЕЛ"), true), nullptr);
}

TEST(XmlService, IsXMLWithElem) {
  EXPECT_TRUE(IsXMLWithElem("<a><b/></a>", QStringLiteral("B")));
  EXPECT_TRUE(IsXMLWithElem("<a><b/></a>", QStringLiteral("a")));
  EXPECT_TRUE(IsXMLWithElem("<a/>"));
  EXPECT_FALSE(IsXMLWithElem("<a><b/></a>", QStringLiteral("c")));
  EXPECT_FALSE(IsXMLWithElem("no xml", {}));
}

TEST(XmlService, AddXMLTextToElem) {
  const QByteArray doc = "<r><add/></r>";
  EXPECT_EQ(AddXMLTextToElem(QStringLiteral("add"), "  <tag k=\"v\">t</tag>\r\n", doc),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<r>\r\n  <add>\r\n    <tag k=\"v\">t</tag>\r\n  </add>\r\n</r>\r\n");
  EXPECT_TRUE(AddXMLTextToElem(QStringLiteral("add"), "<tag>", doc).isEmpty());
  EXPECT_TRUE(AddXMLTextToElem(QStringLiteral("none"), "<tag/>", doc).isEmpty());
  EXPECT_TRUE(AddXMLTextToElem(QStringLiteral("add"), "<tag/>", "no xml").isEmpty());
}

// The checksum of the mail packet format, written out from its definition.
quint32 referenceChecksum(const QByteArray& bytes) {
  quint32 table[256];
  for (quint32 i = 0; i < 256; ++i) {
    quint32 r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  quint32 v = 0;
  unsigned char buf[4] = {0, 0, 0, 0};
  for (qsizetype pos = 0; pos < bytes.size(); pos += 4) {
    for (qsizetype k = 0; k < 4 && pos + k < bytes.size(); ++k) buf[k] = uchar(bytes[pos + k]);
    quint32 r = 0xFFFFFFFFu;
    for (unsigned char b : buf) r = table[r >> 24] ^ (r << 8) ^ b;
    for (int s = 24; s >= 0; s -= 8) r = table[r >> 24] ^ (r << 8) ^ ((v >> s) & 0xFF);
    v = r;
  }
  return v;
}

TEST(XmlService, ElementTextAndChecksum) {
  const QByteArray doc = "<?xml version=\"1.0\"?>\n<r>\n <Common Id=\"c\">\n  <v>1</v>\n </Common>\n</r>";
  const QByteArray text = GetXMLElemText(QStringLiteral("COMMON"), QByteArrayView(doc));
  EXPECT_EQ(text, "<Common Id=\"c\">\r\n  <v>1</v>\r\n</Common>\r\n");
  EXPECT_EQ(GetXMLElemCRC32(QStringLiteral("common"), doc), referenceChecksum(text));
  EXPECT_EQ(GetXMLElemCRC32(QStringLiteral("none"), doc), 0u);
  EXPECT_EQ(GetXMLElemCRC32(QStringLiteral("r"), "not xml"), 0u);
  QBuffer stream;
  stream.setData(doc);
  stream.open(QIODevice::ReadOnly);
  stream.seek(stream.size());
  EXPECT_EQ(GetXMLElemText(QStringLiteral("v"), stream), "<v>1</v>\r\n");
  EXPECT_EQ(stream.pos(), 0);
}

TEST(XmlService, ReformatXMLDateTime) {
  EXPECT_EQ(ReformatXMLDateTime(QStringLiteral("2019-11-11T09:30:00")), QStringLiteral("11.11.2019 09:30:00"));
  EXPECT_EQ(ReformatXMLDateTime(QStringLiteral("2019-11-11")), QStringLiteral("11.11.2019 00:00:00"));
  EXPECT_EQ(ReformatXMLDateTime(QString()), QString());
  EXPECT_THROW(ReformatXMLDateTime(QStringLiteral("yesterday")), XmlReadError);
  EXPECT_THROW(ReformatXMLDateTime(QStringLiteral("2019-13-40T00:00:00")), XmlReadError);
}

TEST(XmlService, StreamCRC32FromStepsThrough4096ByteBlocks) {
  QBuffer stream;
  const QByteArray data(4096, 'a');
  stream.setData(QByteArray(10, 'z') + data);
  stream.open(QIODevice::ReadOnly);
  const quint32 first = CrcStep(reinterpret_cast<const unsigned char*>(data.constData()), 4096, 0);
  EXPECT_EQ(StreamCRC32From(stream, 10), CrcStep(nullptr, 0, first));
  EXPECT_EQ(StreamCRC32From(stream, 99999), CrcStep(nullptr, 0, 0));
}

TEST(XmlService, FindXMLNode) {
  const auto doc = XmlDocument::parse("<r id=\"7\"><a><b><c>t</c></b></a><d/></r>");
  ASSERT_TRUE(doc);
  XmlNode* root = doc->root();
  XmlNode* attr = FindXMLNode(root, QStringLiteral("id"), XmlNode::Attribute, false);
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(attr->value(), QStringLiteral("7"));
  ASSERT_NE(FindXMLNode(root, QStringLiteral("C"), XmlNode::Element, true), nullptr);
  EXPECT_EQ(FindXMLNode(root, QStringLiteral("c"), XmlNode::Element, false), nullptr);
  EXPECT_NE(FindXMLNode(root, QStringLiteral("d"), 0, false), nullptr);
  EXPECT_EQ(FindXMLDocElement(*doc, QStringLiteral("r")), nullptr);  // the start node is no candidate
  EXPECT_NE(FindXMLDocElement(*doc, QStringLiteral("c"), FindXMLElement(QStringLiteral("b"), root)), nullptr);
}

}  // namespace

namespace {

TEST(XmlReader, EveryWindows1251ByteSurvivesReadAndWrite) {
  QByteArray high;
  for (int b = 0x80; b <= 0xFF; ++b) high += char(b);
  for (const char* decl : {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "<?xml version='1.0' encoding='WINDOWS-1251'?>"}) {
    const QByteArray in = QByteArray(decl) + "\r\n<R a=\"" + high + "\">\r\n  <T>x\r\n" + high + "</T>\r\n</R>\r\n";
    const auto doc = XmlDocument::parse(in);
    ASSERT_TRUE(doc) << decl;
    EXPECT_EQ(doc->root()->attribute(QStringLiteral("a")), win1251::toUnicode(high));
    EXPECT_EQ(doc->root()->childElements()[0]->text(), QStringLiteral("x\r\n") + win1251::toUnicode(high));
    EXPECT_EQ(doc->write().mid(qstrlen(decl)), in.mid(qstrlen(decl)));
  }
}

}  // namespace
