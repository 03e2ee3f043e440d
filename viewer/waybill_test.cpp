// Electronic waybills: the two-file container unpacked into one body in windows-1251, the
// signature blocks removed, and the totals also written in words.
#include <gtest/gtest.h>

#include <QBuffer>
#include <memory>

#include "common/codec.h"
#include "common/edi_container.h"
#include "common/format.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/testsupport.h"
#include "viewer/edocument.h"

namespace {

using lumbrel::TEDocument;

QByteArray waybill(const QByteArray& amount = "1234.50", const QByteArray& note = "обычная") {
  QByteArray items;
  for (int i = 1; i <= 3; ++i)
    items += "    <LineItem>\n      <LineItemName>Товар №" + QByteArray::number(i) +
             "</LineItemName>\n      <Quantity>2</Quantity>\n"
             "    </LineItem>\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BLRWBL version=\"0.1\">\n  <MessageHeader>\n    "
         "<MessageID>77</MessageID>\n"
         "  </MessageHeader>\n  <DeliveryNote>\n    <Shipper>\n      <Name>ООО «Ромашка»</Name>\n    </Shipper>\n"
         "    <Empty/>\n    <Note>" +
         note + "</Note>\n" + items + "    <TotalAmountCharges>12.30</TotalAmountCharges>\n    <TotalAmount>" + amount +
         "</TotalAmount>\n"
         "    <TotalGrossWeight>2.5</TotalGrossWeight>\n    <TotalDespatchUnitQuantity>3</TotalDespatchUnitQuantity>\n"
         "  </DeliveryNote>\n  <Signature>\n    <SignatureValue>SIGNED-WAYBILL</SignatureValue>\n  </Signature>\n</BLRWBL>\n";
}

const QByteArray kAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BLRWBR version=\"0.1\">\n  <Receiver>\n    <Name>ЗАО «Получатель»</Name>\n"
    "  </Receiver>\n  <Signature>\n    <SignatureValue>SIGNED-ANSWER</SignatureValue>\n  </Signature>\n</BLRWBR>\n";

class Waybill : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
  }
  void TearDown() override { FreeAdapterLibrary(); }

  // The kind-235 envelope of the two-file container of the waybill and its answer.
  std::unique_ptr<TEDocument> document(const QByteArray& ttn) {
    dir.write(QStringLiteral("ttn.xml"), ttn);
    dir.write(QStringLiteral("answer.xml"), kAnswer);
    QString written;
    MakeEDIContainer(dir.file(QStringLiteral("ttn.xml")), dir.file(QStringLiteral("answer.xml")), QString(), written);
    EXPECT_FALSE(written.isEmpty());
    const QByteArray envelope = testsupport::MakeEnvelope(testsupport::EnvelopeCard{.kind = 235}, QStringLiteral("_ttn.xml"),
                                                           dir.read(QStringLiteral("_ttn.xml")));
    auto doc = std::make_unique<TEDocument>();
    doc->LoadFromBytes(testsupport::WithSignatures(envelope, testsupport::SignedFixture(), 2));
    return doc;
  }

  testsupport::TempDir dir;
};

QByteArray cp(const char16_t* text) { return win1251::fromUnicode(QStringView(text)); }

TEST_F(Waybill, OneBodyInWindows1251WithTotalsInWords) {
  const auto doc = document(waybill());
  EXPECT_EQ(doc->GetDocKind(), QStringLiteral("BLRWBL"));
  const QByteArray xml = doc->GetPrintXml();
  EXPECT_TRUE(xml.left(500).contains("<BLRWBL"));
  EXPECT_FALSE(xml.left(xml.indexOf("</DocBody>")).contains("<Signature>"));  // the signature list has its own
  EXPECT_FALSE(xml.contains("SIGNED-"));
  EXPECT_FALSE(xml.contains("<EDI>"));
  EXPECT_TRUE(xml.contains(cp(u"<Name>ООО «Ромашка»</Name>")));
  EXPECT_TRUE(xml.contains(cp(u"<Name>ЗАО «Получатель»</Name>")));
  // The answer follows the waybill after the first of the two joining characters.
  EXPECT_TRUE(xml.contains("</BLRWBL>\n<BLRWBR version=\"0.1\">"));
  EXPECT_TRUE(xml.contains("</TotalAmountCharges>\n    <TotalAmountSum>" +
                           cp(u"Одна тысяча двести тридцать четыре  руб. 50 коп.") +
                           "\n    </TotalAmountSum>\n    <TotalAmount>1234.50</TotalAmount>"));

  const auto print = XmlDocument::parse(xml);
  ASSERT_TRUE(print) << xml.constData();
  const XmlNode* body = FindXMLElem(print->root(), QStringLiteral("DocBody"), false);
  ASSERT_EQ(body->childElements().size(), 2u);
  EXPECT_EQ(body->childElements()[0]->name(), QStringLiteral("BLRWBL"));
  EXPECT_EQ(body->childElements()[1]->name(), QStringLiteral("BLRWBR"));
  EXPECT_EQ(FindXMLElem(body, QStringLiteral("Name"), true)->text(), QStringLiteral("ООО «Ромашка»"));
  EXPECT_EQ(FindXMLElem(body, QStringLiteral("LineItemName"), true)->text(), QStringLiteral("Товар №1"));

  const XmlNode* note = FindXMLElem(body, QStringLiteral("DeliveryNote"), true);
  std::vector<QString> totals;
  for (const XmlNode* c : note->childElements())
    if (c->name().startsWith(QLatin1String("Total"))) totals.push_back(c->name() + u'=' + c->text().trimmed());
  EXPECT_EQ(totals, (std::vector<QString>{
                        QStringLiteral("TotalAmountChargesSum=Двенадцать  руб. 30 коп."),
                        QStringLiteral("TotalAmountCharges=12.30"),
                        QStringLiteral("TotalAmountSum=Одна тысяча двести тридцать четыре  руб. 50 коп."),
                        QStringLiteral("TotalAmount=1234.50"),
                        QStringLiteral("TotalGrossWeightSum=Две  тонны пятьсот  килограмм"),
                        QStringLiteral("TotalGrossWeight=2.5"),
                        QStringLiteral("TotalDespatchUnitQuantitySum=Три"),
                        QStringLiteral("TotalDespatchUnitQuantity=3"),
                    }));
  // The signatures of the envelope follow the body.
  EXPECT_EQ(FindXMLElem(print->root(), QStringLiteral("Signs"), true)->childElements().size(), 2u);
}

TEST_F(Waybill, APieceThatIsNoUtf8BecomesTheClosingTag) {
  const QByteArray xml = document(waybill("1234.50", "\xFF\xFE bad"))->GetPrintXml();
  EXPECT_TRUE(xml.contains("<Note></Note>")) << xml.constData();
  EXPECT_FALSE(xml.contains("bad"));
  EXPECT_TRUE(XmlDocument::parse(xml));
}

TEST_F(Waybill, ATotalThatIsNoNumberRaises) {
  const auto doc = document(waybill("12,34"));
  EXPECT_THROW(doc->GetPrintXml(), EConvertError);
}

QString packed(const QByteArray& bytes) {
  QByteArray in = bytes, out;
  QBuffer source(&in), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  CSMimeEncodeAndPack(source, dest);
  return QString::fromLatin1(out);
}

TEST_F(Waybill, PartsJoinedByLineFeedAndCarriageReturn) {
  const QByteArray part1 = "<BLRWBL><A>Да</A></BLRWBL>", part2 = "<BLRWBR><B/></BLRWBR>", act = "<BLRADF><C>акт</C></BLRADF>";
  const QByteArray head = "<?xml version=\"1.0\"?><EDocument><DocBody>";
  const QByteArray tail = "</DocBody><SignInfo/></EDocument>";
  const auto container = [&](bool withAct) {
    QByteArray edi = "<EDI><FileName1>a</FileName1><Data1>" +
                     packed("<?xml version=\"1.0\"?>\n" + part1 + "\n<Signature>x</Signature>").toLatin1() + "</Data1><Data2>" +
                     packed("<Signature><Signature>y</Signature></Signature>" + part2).toLatin1() + "</Data2>";
    if (withAct) edi += "<DataAct>" + packed("lead " + act + " trail").toLatin1() + "</DataAct>";
    return head + "\r\n    " + edi + "</EDI>\r\n  " + tail;
  };
  EXPECT_EQ(lumbrel::ExtractEdiParts(container(false)), head + part1 + "\n\r" + part2 + "\n\r" + tail);
  EXPECT_EQ(lumbrel::ExtractEdiParts(container(true)), head + part1 + "\n\r" + part2 + "\n\r" + act + "\n\r" + tail);
  // The act is the body's end: its Cyrillic is converted as well.
  const QByteArray withAct = lumbrel::PrepareWaybillXml(container(true));
  EXPECT_TRUE(withAct.contains(cp(u"<C>акт</C>"))) << withAct.constData();
  EXPECT_TRUE(withAct.contains(cp(u"<A>Да</A>")));
  // A text far from a container, or with its marker after the head, stays as it is.
  const QByteArray late = QByteArray(500, ' ') + container(false);
  EXPECT_EQ(lumbrel::ExtractEdiParts(late), late);
  EXPECT_TRUE(lumbrel::PrepareWaybillXml("<EDocument><DocBody><Other/></DocBody></EDocument>").isEmpty());
}

TEST_F(Waybill, AScanWithoutItsFinalTagEndsAtTheEndOfTheText) {
  const QByteArray text = "<EDocument><DocBody><BLRWBL>" + QByteArray(600, ' ') + "<A>Тест</A><TotalAmount>5";
  const QByteArray result = lumbrel::PrepareWaybillXml(text);
  EXPECT_EQ(result, "<EDocument><DocBody><BLRWBL>" + QByteArray(600, ' ') +
                        cp(u"<A>Тест</A><TotalAmountSum>Пять  руб. 00 коп.</TotalAmountSum><TotalAmount>5"));
}

}  // namespace
