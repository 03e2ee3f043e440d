#include "framework/html_transform.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/xml_dom.h"

namespace {

QByteArray u8(const char* s) { return QByteArray(s); }

const char kCardXml[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Card><Org>X</Org><Item>1</Item><Item>2</Item></Card>";

const char kSimpleXsl[] =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"html\"/>"
    "<xsl:template match=\"/\"><p><xsl:value-of select=\"Card/Org\"/></p></xsl:template></xsl:stylesheet>";

// The message a transformation raised, empty when it raised none.
QString RaisedBy(const QByteArray& xml, const QByteArray& xsl) {
  try {
    TransformXmlToHtml(xml, xsl);
  } catch (const XmlReadError& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

TEST(HtmlTransform, StylesheetsAndTheirResults) {
  struct Case {
    const char* name;
    QByteArray xml, xsl;
    QString html;  // the result holds it
  };
  const QByteArray cyrillicXml = win1251::fromUnicode(
      QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Card><Org>Школа № 5</Org></Card>"));
  const Case cases[] = {
      {"an empty stylesheet gives the XML text", u8(kCardXml), "  \r\n", QString::fromLatin1(kCardXml)},
      {"a plain stylesheet", u8(kCardXml), u8(kSimpleXsl), QStringLiteral("<p>X</p>")},
      {"msxsl:node-set over a tree fragment", u8(kCardXml),
       u8("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
          "xmlns:msxsl=\"urn:schemas-microsoft-com:xslt\" exclude-result-prefixes=\"msxsl\"><xsl:output method=\"html\"/>"
          "<xsl:variable name=\"rows\"><r>a</r><r>b</r><r>c</r></xsl:variable>"
          "<xsl:template match=\"/\"><b><xsl:value-of select=\"count(msxsl:node-set($rows)/r)\"/>"
          "<xsl:value-of select=\"msxsl:node-set($rows)/r[2]\"/></b></xsl:template></xsl:stylesheet>"),
       QStringLiteral("<b>3b</b>")},
      {"windows-1251 output decodes to Cyrillic", cyrillicXml,
       win1251::fromUnicode(QStringLiteral(
           "<?xml version=\"1.0\" encoding=\"windows-1251\"?><xsl:stylesheet version=\"1.0\" "
           "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:output method=\"html\" encoding=\"windows-1251\"/>"
           "<xsl:template match=\"/\"><td>Организация: <xsl:value-of select=\"Card/Org\"/></td></xsl:template>"
           "</xsl:stylesheet>")),
       QStringLiteral("<td>Организация: Школа № 5</td>")},
      {"HTML output without an encoding keeps the Cyrillic", cyrillicXml,
       u8("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:output method=\"html\"/>"
          "<xsl:template match=\"/\"><html><body><i><xsl:value-of select=\"Card/Org\"/></i></body></html></xsl:template>"
          "</xsl:stylesheet>"),
       QStringLiteral("<i>Школа № 5</i>")},
      {"UTF-8 output decodes to Cyrillic", cyrillicXml,
       u8("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
          "<xsl:output method=\"xml\" encoding=\"UTF-8\" omit-xml-declaration=\"yes\"/>"
          "<xsl:template match=\"/\"><i><xsl:value-of select=\"Card/Org\"/></i></xsl:template></xsl:stylesheet>"),
       QStringLiteral("<i>Школа № 5</i>")},
  };
  for (const Case& c : cases) EXPECT_TRUE(TransformXmlToHtml(c.xml, c.xsl).contains(c.html)) << c.name << ": "
                                                                                            << TransformXmlToHtml(c.xml, c.xsl).toStdString();
  EXPECT_EQ(TransformXmlToHtml("", u8(kSimpleXsl)), QString()) << "a blank XML text";
  EXPECT_EQ(TransformXmlToHtml(" \r\n ", ""), QString());
}

TEST(HtmlTransform, TextsThatDoNotLoadTellWhyAndWhere) {
  const QString prefix = QStringLiteral("Ошибка при загрузке документа [\" ]\r\n");
  // A mismatched tag on line 2: the reason, the position and the line's text.
  const QString mismatched = RaisedBy("<Card>\r\n  <Org>X</Orgs>\r\n</Card>", u8(kSimpleXsl));
  EXPECT_TRUE(mismatched.startsWith(prefix)) << mismatched.toStdString();
  EXPECT_TRUE(mismatched.contains(QStringLiteral("\r\n\r\nстрока: 2, символ: "))) << mismatched.toStdString();
  EXPECT_TRUE(mismatched.endsWith(QStringLiteral("\r\n   <Org>X</Orgs>"))) << mismatched.toStdString();
  EXPECT_TRUE(mismatched.contains(QStringLiteral("Orgs"))) << "the reason names the tag";

  const QString badStyle = RaisedBy(u8(kCardXml), "<xsl:stylesheet version=\"1.0\"");
  EXPECT_TRUE(badStyle.startsWith(prefix)) << badStyle.toStdString();
  EXPECT_TRUE(badStyle.contains(QStringLiteral("строка: 1"))) << badStyle.toStdString();

  // Well-formed but no stylesheet: libxslt's own words, without a position.
  const QString notCompiled = RaisedBy(u8(kCardXml),
                                       "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                       "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template></xsl:stylesheet>");
  EXPECT_TRUE(notCompiled.startsWith(prefix)) << notCompiled.toStdString();
  EXPECT_GT(notCompiled.size(), prefix.size() + 4);
  EXPECT_FALSE(notCompiled.contains(QStringLiteral("строка:")));

  const QString failing = RaisedBy(u8(kCardXml),
                                   "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                   "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop here</xsl:message>"
                                   "</xsl:template></xsl:stylesheet>");
  EXPECT_TRUE(failing.startsWith(prefix)) << failing.toStdString();
  EXPECT_TRUE(failing.contains(QStringLiteral("stop here"))) << failing.toStdString();

  EXPECT_EQ(HtmlLoadErrorText(QStringLiteral("file:///a.xml"), QStringLiteral("why"), 3, 7, QStringLiteral("<a>")),
            QStringLiteral("Ошибка при загрузке документа [\"file:///a.xml ]\r\nwhy\r\n\r\nстрока: 3, символ: 7\r\n <a>"));
}

TEST(HtmlTransform, AStylesheetWritesNoFiles) {
  const QString path = QDir::tempPath() + QStringLiteral("/orvane-xslt-written.txt");
  QFile::remove(path);
  const QByteArray xsl = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                         "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">"
                         "<xsl:template match=\"/\"><exsl:document href=\"" +
                         path.toUtf8() + "\">x</exsl:document></xsl:template></xsl:stylesheet>";
  EXPECT_FALSE(RaisedBy(u8(kCardXml), xsl).isEmpty());
  EXPECT_FALSE(QFile::exists(path));
}

TEST(HtmlTransform, TheHookSeesBothTextsOfEveryTransformation) {
  QList<QPair<QByteArray, QByteArray>> seen;
  const HtmlTransformHook previous = SetHtmlTransformHook([&](const QByteArray& xsl, const QByteArray& xml) { seen.append({xsl, xml}); });
  TransformXmlToHtml(u8(kCardXml), u8(kSimpleXsl));
  RaisedBy("<a><b></a>", u8(kSimpleXsl));
  SetHtmlTransformHook(previous);
  TransformXmlToHtml(u8(kCardXml), u8(kSimpleXsl));
  ASSERT_EQ(seen.size(), 2) << "a failed transformation too; none after the hook went";
  EXPECT_EQ(seen[0].first, u8(kSimpleXsl));
  EXPECT_EQ(seen[0].second, u8(kCardXml));
  EXPECT_EQ(seen[1].second, u8("<a><b></a>"));
}

}  // namespace
