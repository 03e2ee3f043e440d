// The viewer's envelope reader and its print document, on envelopes made by the real adapter
// library with the signatures of the signed fixture.
#include "viewer/edocument.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "common/codec.h"
#include "common/edoc_envelope.h"
#include "common/file_errors.h"
#include "common/packing.h"
#include "common/vossel.h"
#include "common/work_folder.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/testsupport.h"

namespace {

using lumbrel::TEDocument;
using Card = testsupport::EnvelopeCard;

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
    QFile::remove(GetWorkFolder() + QStringLiteral("printXML.prn"));
    QFile::remove(GetWorkFolder() + QStringLiteral("f.XML"));
  }
  void TearDown() override { FreeAdapterLibrary(); }

  static std::unique_ptr<TEDocument> read(const QByteArray& bytes) {
    auto doc = std::make_unique<TEDocument>();
    doc->LoadFromBytes(bytes);
    return doc;
  }
};

const QByteArray kReport = win1251::fromUnicode(
    u"<?xml version=\"1.0\" encoding=\"windows-1251\"?><Report><Row>Кириллица &amp; всё</Row><Row>2</Row></Report>");

std::vector<QString> childNames(const XmlNode* e) {
  std::vector<QString> names;
  if (e)
    for (const XmlNode* c : e->childElements()) names.push_back(c->name());
  return names;
}

TEST_F(Reader, UsualFormWithAdditionalPartsAndSignatures) {
  QByteArray envelope = testsupport::MakeEnvelope(Card{}, QStringLiteral("отчет.xml"), kReport);
  envelope = testsupport::AddTag(envelope, win1251::fromUnicode(u"<First>первая</First>"));
  envelope = testsupport::AddTag(envelope, "<Second>2</Second>");
  auto doc = read(testsupport::WithSignatures(envelope, testsupport::SignedFixture(), 2));
  EXPECT_EQ(doc->Data, kReport);
  EXPECT_EQ(doc->DataFileName, QStringLiteral("отчет.xml"));
  EXPECT_TRUE(doc->AddPart1.startsWith("<First>")) << doc->AddPart1.constData();
  EXPECT_TRUE(doc->AddPart2.startsWith("<Second>")) << doc->AddPart2.constData();
  EXPECT_EQ(doc->Card.DocNum(), QStringLiteral("15"));
  ASSERT_EQ(doc->SignInfo.Signs.count(), 2);
  EXPECT_EQ(doc->GetDocKind(), QStringLiteral("Report"));

  const QByteArray xml = doc->GetPrintXml();
  EXPECT_TRUE(xml.startsWith(QByteArray(kXmlDeclaration) + "\r\n<EDocument>\r\n"));
  const auto print = XmlDocument::parse(xml);
  ASSERT_TRUE(print);
  const XmlNode* root = print->root();
  EXPECT_EQ(root->name(), QStringLiteral("EDocument"));
  EXPECT_EQ(childNames(root), (std::vector<QString>{"Header", "DocBody", "SignInfo"}));
  EXPECT_EQ(FindXMLElem(root, QStringLiteral("Header"), false)->text(), QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"));
  const XmlNode* body = FindXMLElem(root, QStringLiteral("DocBody"), false);
  EXPECT_EQ(childNames(body), (std::vector<QString>{"Report", "First", "Second"}));
  EXPECT_EQ(FindXMLElem(body, QStringLiteral("Row"), true)->text(), QStringLiteral("Кириллица & всё"));
  EXPECT_EQ(FindXMLElem(body, QStringLiteral("First"), false)->text(), QStringLiteral("первая"));
  const XmlNode* signs = FindXMLElem(FindXMLElem(root, QStringLiteral("SignInfo"), false), QStringLiteral("Signs"), false);
  EXPECT_EQ(childNames(signs), (std::vector<QString>{"SignItem", "SignItem"}));
  EXPECT_EQ(FindXMLElem(signs, QStringLiteral("KeyName"), true)->text(), QStringLiteral("alice"));

  // Without TEDocAdd children there are no additional parts.
  const auto plain = read(testsupport::MakeEnvelope(Card{}, QStringLiteral("a.xml"), kReport));
  EXPECT_TRUE(plain->AddPart1.isEmpty());
  EXPECT_TRUE(plain->AddPart2.isEmpty());
  EXPECT_EQ(plain->SignInfo.Signs.count(), 0);
}

QByteArray packedEnvelope(const QByteArray& data) {
  const QByteArray inner = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Root><FileData>" +
                           PackBytes(EncodeBase64Lines(data), true) + "</FileData></Root>";
  QByteArray held = "<Data>";
  AppendXmlText(held, win1251::toUnicode(inner));
  held += "</Data>";
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><TEDoc><EDocInfo><DocType><DocTypeId>5</DocTypeId></DocType>"
         "</EDocInfo><TEDocData>" +
         held + "</TEDocData></TEDoc>";
}

TEST_F(Reader, PackedFormGivesItsDataAndNoName) {
  const QByteArray data = win1251::fromUnicode(u"строки отчета\r\n").repeated(40);
  const auto doc = read(testsupport::WithSignatures(packedEnvelope(data), testsupport::SignedFixture(), 2));
  EXPECT_EQ(doc->Data, data);
  EXPECT_TRUE(doc->DataFileName.isEmpty());
  EXPECT_TRUE(doc->AddPart1.isEmpty());
  EXPECT_EQ(doc->Card.DocType.DocTypeId, 5);
  EXPECT_EQ(doc->SignInfo.Signs.count(), 2);
}

TEST_F(Reader, PlainTextDataGoesIntoTEXT) {
  const QByteArray text = win1251::fromUnicode(u"первая строка\r\nвторая <строка> & третья\r\n");
  auto doc = read(testsupport::MakeEnvelope(Card{}, QStringLiteral("SPFR01.txt"), text));
  EXPECT_EQ(doc->GetDocKind(), QStringLiteral("UNKNOW"));
  const QByteArray xml = doc->GetPrintXml();
  // The line breaks stay in the element text as they came.
  EXPECT_TRUE(
      xml.contains("<TEXT>" + win1251::fromUnicode(u"первая строка\r\nвторая &lt;строка&gt; &amp; третья\r\n") + "</TEXT>"))
      << xml.constData();
  const auto print = XmlDocument::parse(xml);
  ASSERT_TRUE(print);
  const XmlNode* body = FindXMLElem(print->root(), QStringLiteral("DocBody"), false);
  EXPECT_EQ(childNames(body), (std::vector<QString>{"TEXT"}));
  EXPECT_EQ(body->childElements()[0]->text(), win1251::toUnicode(text));
}

TEST_F(Reader, KindOfTheDocument) {
  const QByteArray text = "plain text";
  const struct {
    int kind;
    QByteArray data;
    const char* expected;
  } rows[] = {{235, text, "BLRWBL"},  {243, kReport, "BLRWBL"}, {235, kReport, "BLRWBL"},
              {1, kReport, "Report"}, {1, text, "UNKNOW"},      {1, QByteArray(), "UNKNOW"}};
  for (const auto& row : rows) {
    const auto doc = read(testsupport::MakeEnvelope(Card{.kind = row.kind}, QStringLiteral("a.bin"), row.data));
    EXPECT_EQ(doc->GetDocKind(), QLatin1String(row.expected)) << row.kind << " " << row.data.constData();
  }
}

TEST_F(Reader, WhatIsNoEnvelopeRaisesThePartText) {
  for (const QByteArray& bad : {QByteArray("no xml"), QByteArray("<Other><EDocInfo/></Other>"), QByteArray()}) {
    try {
      read(bad);
      ADD_FAILURE() << "no exception for " << bad.constData();
    } catch (const EEDocFormatError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Данный ФОРМАТ ЭД НЕ поддерживается!"));
    }
  }
  TEDocument doc;
  testsupport::TempDir dir;
  EXPECT_THROW(doc.LoadFromFile(dir.file(QStringLiteral("missing.xml"))), EFOpenError);
  // Data the library cannot unpack is its failure.
  QByteArray damaged = testsupport::MakeEnvelope(Card{}, QStringLiteral("a.xml"), kReport);
  const qsizetype at = damaged.indexOf("FileName=");
  const qsizetype from = damaged.indexOf('>', at) + 1;
  damaged.replace(from, damaged.indexOf("</EDocData>") - from, "AAAAAAAA");
  EXPECT_THROW(read(damaged), ECSException);
}

TEST_F(Reader, WithoutTheLibraryDataAndSignaturesStayEmpty) {
  const QByteArray envelope = testsupport::WithSignatures(
      testsupport::MakeEnvelope(Card{}, QStringLiteral("a.xml"), kReport), testsupport::SignedFixture(), 2);
  FreeAdapterLibrary();
  auto doc = read(envelope);
  EXPECT_TRUE(doc->Data.isEmpty());
  EXPECT_TRUE(doc->DataFileName.isEmpty());
  EXPECT_EQ(doc->SignInfo.Signs.count(), 0);
  EXPECT_EQ(doc->Card.DocNum(), QStringLiteral("15"));
  EXPECT_TRUE(doc->GetPrintXml().contains("<DocBody>\r\n    <TEXT/>\r\n  </DocBody>"));
}

TEST_F(Reader, DebugSwitchFileWritesThePrintDocumentBeforeTheParts) {
  const QString folder = GetWorkFolder();
  QByteArray envelope = testsupport::MakeEnvelope(Card{}, QStringLiteral("a.xml"), kReport);
  envelope = testsupport::AddTag(envelope, "<First>1</First>");
  auto doc = read(envelope);
  doc->GetPrintXml();
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("f.XML")));

  QFile(folder + QStringLiteral("printXML.prn")).open(QIODevice::WriteOnly);
  const QByteArray xml = doc->GetPrintXml();
  QFile copy(folder + QStringLiteral("f.XML"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  const QByteArray written = copy.readAll();
  EXPECT_TRUE(written.contains("<Report>"));
  EXPECT_FALSE(written.contains("<First>"));
  EXPECT_TRUE(xml.contains("<First>"));
  QFile::remove(folder + QStringLiteral("printXML.prn"));
  QFile::remove(folder + QStringLiteral("f.XML"));
}

}  // namespace
