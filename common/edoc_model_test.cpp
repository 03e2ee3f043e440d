// The parameter block, the card and the envelope with the service's answers.
#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>

#include "common/codec.h"
#include "common/cs_params.h"
#include "common/edoc_card.h"
#include "common/edoc_elements.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"

namespace {

QByteArray cp(const QString& s) { return win1251::fromUnicode(s); }
const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

TEST(CSParams, DefaultBlockBytes) {
  EXPECT_EQ(TCSParams().ToXml(), kDecl +
                                     "\r\n<TCSParams>\r\n\t<Host>127.0.0.1</Host>\r\n\t<Port>49018</Port>\r\n\t<CodePage>0</CodePage>"
                                     "\r\n\t<XmlBoxId></XmlBoxId>\r\n\t<Recipients></Recipients>\r\n</TCSParams>");
}

TEST(CSParams, RoundTripKeepsEveryProperty) {
  TCSParams p;
  p.Host = QStringLiteral("crypto.local");
  p.Port = 65535;
  p.CodePage = 255;
  p.XmlBoxId = QStringLiteral("CommonBox");
  p.Recipients = QStringLiteral("k1;k&2");
  const QByteArray xml = p.ToXml();
  TCSParams q;
  ASSERT_TRUE(q.LoadFromBuffer(xml.constData(), xml.size()));
  EXPECT_EQ(q.Host, p.Host);
  EXPECT_EQ(q.Port, p.Port);
  EXPECT_EQ(q.CodePage, p.CodePage);
  EXPECT_EQ(q.XmlBoxId, p.XmlBoxId);
  EXPECT_EQ(q.Recipients, p.Recipients);
}

TEST(CSParams, PartialUnknownAndForeignBlocks) {
  const QByteArray only = "<TCSParams><Other>1</Other><XmlBoxId>Box</XmlBoxId><Other><Deep/></Other></TCSParams>";
  TCSParams p;
  ASSERT_TRUE(p.LoadFromBuffer(only.constData(), only.size()));
  EXPECT_EQ(p.XmlBoxId, QStringLiteral("Box"));
  EXPECT_EQ(p.Host, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(p.Port, 49018);
  EXPECT_EQ(p.CodePage, 0);
  const QByteArray badPort = "<TCSParams><Port>70000</Port></TCSParams>";
  ASSERT_TRUE(p.LoadFromBuffer(badPort.constData(), badPort.size()));
  EXPECT_EQ(p.Port, 49018);
  for (const QByteArray& bad : {QByteArray("not xml"), QByteArray("<Other><Host>x</Host></Other>")}) {
    TCSParams q;
    EXPECT_FALSE(q.LoadFromBuffer(bad.constData(), bad.size()));
    EXPECT_EQ(q.Host, QStringLiteral("127.0.0.1"));
  }
}

TEST(Card, SettersTrimAndNormalise) {
  TEDocInfo card;
  card.SetDocDate(QStringLiteral("  01/02/2020 "));
  card.SetDocNum(QStringLiteral("  N 5 "));
  EXPECT_EQ(card.DocDate(), QStringLiteral("01.02.2020"));
  EXPECT_EQ(card.DocNum(), QStringLiteral("N 5"));
  card.DocSource.OrgInfo.SetOrgName(QStringLiteral("\"Рога & <копыта>\""));
  EXPECT_EQ(card.DocSource.OrgInfo.OrgName(), QStringLiteral("\"Рога & <копыта>\""));
  SetCardStripsXmlChars(true);
  card.DocSource.OrgInfo.SetOrgName(QStringLiteral("\"Рога & <копыта>\""));
  card.Addressee.Domen.SetDomenName(QStringLiteral("a<b>&c"));
  SetCardStripsXmlChars(false);
  EXPECT_EQ(card.DocSource.OrgInfo.OrgName(), QStringLiteral("\"Рога  копыта\""));
  EXPECT_EQ(card.Addressee.Domen.DomenName(), QStringLiteral("abc"));
}

QByteArray routeXml(int depth) {
  const QByteArray i(2 * depth, ' ');
  return i + "<OrgInfo>\r\n" + i + "  <OrgName/>\r\n" + i + "  <UNP/>\r\n" + i + "  <UNK>0</UNK>\r\n" + i + "  <FinId>0</FinId>\r\n" + i +
         "  <TreasuryCode>0</TreasuryCode>\r\n" + i + "</OrgInfo>\r\n" + i + "<Domen>\r\n" + i + "  <DomenName/>\r\n" + i +
         "  <DomenId>0</DomenId>\r\n" + i + "</Domen>\r\n";
}

TEST(Card, FreshCardLayoutAndRoundTrip) {
  TEDocInfo card;
  const QByteArray today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
  const QByteArray expected = "<EDocInfo>\r\n  <DocNum/>\r\n  <DocDate>" + today +
                              "</DocDate>\r\n  <DocType>\r\n    <DocName/>\r\n    <DocTypeId>-1</DocTypeId>\r\n  </DocType>\r\n"
                              "  <CountSign>1</CountSign>\r\n  <ViewDoc>\r\n    <ViewCode>0</ViewCode>\r\n    <ViewName/>\r\n"
                              "  </ViewDoc>\r\n  <DocSource>\r\n" +
                              routeXml(2) + "  </DocSource>\r\n  <Addressee>\r\n" + routeXml(2) + "  </Addressee>\r\n</EDocInfo>\r\n";
  EXPECT_EQ(card.SaveToString(), expected);
  EXPECT_EQ(card.SaveToStream(), kDecl + "\r\n" + expected);

  card.SetDocNum(QStringLiteral("12"));
  card.DocType.DocTypeId = 31;
  card.DocType.DocName = QStringLiteral("Справка & <акт>");
  card.CountSign = 2;
  card.Addressee.Domen.DomenId = 24000;
  card.DocSource.OrgInfo.UNP = QStringLiteral("190000001");
  card.DocSource.OrgInfo.TreasuryCode = 65535;
  TEDocInfo back;
  ASSERT_TRUE(back.LoadFromStream(card.SaveToStream()));
  EXPECT_EQ(back.SaveToString(), card.SaveToString());
  EXPECT_EQ(back.DocType.DocName, QStringLiteral("Справка & <акт>"));
}

TEST(Card, ReadsNestedCardAndKeepsWhatIsMissing) {
  const QByteArray doc = "<TEDoc><Body><edocinfo Id=\"CardBox\"><DocNum> 7 </DocNum><Unknown>1</Unknown>"
                         "<DocType><DocTypeId>83</DocTypeId></DocType><CountSign/></edocinfo></Body></TEDoc>";
  TEDocInfo card;
  ASSERT_TRUE(card.LoadFromStream(doc));
  EXPECT_EQ(card.DocNum(), QStringLiteral("7"));
  EXPECT_EQ(card.DocType.DocTypeId, 83);
  EXPECT_EQ(card.CountSign, 1);
  TEDocInfo untouched;
  EXPECT_FALSE(untouched.LoadFromStream("plain text"));
  EXPECT_EQ(untouched.DocType.DocTypeId, -1);
}

TEST(Envelope, LayoutOfAnEmptyEnvelope) {
  TEDocCommon edoc;
  const QByteArray xml = edoc.SaveToStream();
  const auto doc = XmlDocument::parse(xml);
  ASSERT_TRUE(doc);
  const QString id = doc->root()->attribute(QStringLiteral("Id"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")).match(id).hasMatch())
      << id.toStdString();
  const QByteArray head = kDecl + "\r\n  <TEDoc Id=\"" + id.toLatin1() +
                          "\">\r\n    <TEDocBody Id=\"EDocBodyBox\">\r\n      <TEDocCommon Id=\"CommonBox\">\r\n"
                          "        <EDocInfo Id=\"CardBox\">\r\n          <DocNum/>\r\n";
  EXPECT_TRUE(xml.startsWith(head)) << xml.toStdString();
  EXPECT_TRUE(xml.endsWith("        </EDocInfo>\r\n        <EDocData Id=\"BodyBox\" FileName=\"\"/>\r\n      </TEDocCommon>\r\n"
                           "      <TEDocAdd Id=\"AddBox\"/>\r\n    </TEDocBody>\r\n  </TEDoc>\r\n"))
      << xml.toStdString();
}

TEST(Envelope, ReadsBackPayloadAndFileNameExactly) {
  TEDocCommon edoc;
  edoc.EDocData = QStringLiteral("QUJD\r\nREVG\r\n");
  edoc.FileName = QStringLiteral("Счёт & <1>.pdf");
  edoc.EDocInfo.DocSource.OrgInfo.SetOrgName(QStringLiteral("ООО \"Рога & копыта\""));
  const QByteArray xml = edoc.SaveToStream();
  EXPECT_TRUE(xml.contains("FileName=\"" + cp(QStringLiteral("Счёт")) + " &amp; &lt;1&gt;.pdf\">QUJD\r\nREVG\r\n</EDocData>"));
  TEDocCommon back;
  ASSERT_TRUE(back.LoadFromStream(xml));
  EXPECT_EQ(back.EDocData, edoc.EDocData);
  EXPECT_EQ(back.FileName, edoc.FileName);
  EXPECT_EQ(back.EDocInfo.DocSource.OrgInfo.OrgName(), QStringLiteral("ООО \"Рога & копыта\""));
  EXPECT_FALSE(TEDocCommon().LoadFromStream("<TEDoc/>"));
}

TEST(Envelope, NextReferenceOnlyAtTopOrFirstLevel) {
  QByteArray top = "<TEDoc><a/></TEDoc>";
  ASSERT_TRUE(AddNextReference(top, QStringLiteral("CommonBox")));
  EXPECT_EQ(top, kDecl + "\r\n<TEDoc>\r\n  <a/>\r\n  <NextReference URI=\"#CommonBox\"/>\r\n</TEDoc>\r\n");
  QByteArray child = "<r><TEDoc/></r>";
  EXPECT_TRUE(AddNextReference(child, QStringLiteral("B")));
  QByteArray deep = "<r><x><TEDoc/></x></r>";
  EXPECT_FALSE(AddNextReference(deep, QStringLiteral("B")));
  EXPECT_EQ(deep, "<r><x><TEDoc/></x></r>");
  QByteArray plain = "data";
  EXPECT_FALSE(AddNextReference(plain, QStringLiteral("B")));
}

TEST(Envelope, DataFormHandsOverTheInnerDocument) {
  QByteArray form = "<TEDoc><TEDocData><Inner>&lt;?xml version=\"1.0\" encoding=\"windows-1251\"?&gt;&lt;Doc&gt;" +
                    cp(QStringLiteral("Текст")) + "&lt;/Doc&gt;</Inner></TEDocData></TEDoc>";
  form.prepend(kDecl);
  ASSERT_TRUE(ExtractTEDocDataContent(form));
  EXPECT_EQ(form, kDecl + "\r\n<Doc>" + cp(QStringLiteral("Текст")) + "</Doc>\r\n");
  QByteArray cdata = "<TEDoc><TEDocData><![CDATA[<Doc>x</Doc>]]></TEDocData></TEDoc>";
  ASSERT_TRUE(ExtractTEDocDataContent(cdata));
  EXPECT_EQ(cdata, kDecl + "\r\n<Doc>x</Doc>\r\n");
  // Names match without regard to letter case, and a UTF-16 document is read as well.
  QByteArray otherCase = "<tedoc><tedocdata><![CDATA[<Doc/>]]></tedocdata></tedoc>";
  ASSERT_TRUE(ExtractTEDocDataContent(otherCase));
  EXPECT_EQ(otherCase, kDecl + "\r\n<Doc/>\r\n");
  const QString wide = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><TEDoc><TEDocData><![CDATA[<Doc/>]]></TEDocData></TEDoc>");
  QByteArray utf16("\xFF\xFE", 2);
  utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
  ASSERT_TRUE(ExtractTEDocDataContent(utf16));
  EXPECT_EQ(utf16, kDecl + "\r\n<Doc/>\r\n");
  for (QByteArray no : {QByteArray("<TEDoc><TEDocData/></TEDoc>"), QByteArray("<TEDoc><x><TEDocData><a/></TEDocData></x></TEDoc>"),
                        QByteArray("<Other><TEDocData><a>x</a></TEDocData></Other>"), QByteArray("text")}) {
    const QByteArray before = no;
    EXPECT_FALSE(ExtractTEDocDataContent(no)) << before.toStdString();
    EXPECT_EQ(no, before);
  }
}

TEST(ServiceAnswers, RecipientKeyIds) {
  const QByteArray doc = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><EncryptedDocument>"
                         "<Recipient><KeyOId Value=\" K1 \"/></Recipient><recipient><KeyOId Value=\"skip\"/></recipient>"
                         "<Recipient><KeyOId Value=\"a b,\"/></Recipient><Recipient/>"
                         "<Recipient><KeyOId Value=\"" +
                         QStringLiteral("Ключ").toUtf8() + "\"/></Recipient></EncryptedDocument>";
  EXPECT_EQ(GetRecipientKeyIds(doc), QStringLiteral("K1,\"a b,\",,Ключ"));
  EXPECT_EQ(GetRecipientKeyIds("<Other><Recipient><KeyOId Value=\"x\"/></Recipient></Other>"), QString());
}

const QByteArray kSignatures =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?><TEDoc><Signatures><Signature>"
    "<SignedInfo><Reference URI=\" #CommonBox \"/></SignedInfo><SignatureValue> AAAA </SignatureValue>"
    "<KeyInfo><KeyName> key-1 </KeyName><CertificateInfo><OwnerName>Иванов</OwnerName><SerialNumber>01</SerialNumber>"
    "<Unknown>z</Unknown></CertificateInfo></KeyInfo>"
    "<Object><SigningTime Local=\"2020-03-04T05:06:07\"/></Object></Signature>"
    "<Signature><SignatureValue>BBBB</SignatureValue></Signature></Signatures>"
    "<Signs><Sign><SignDate>old</SignDate></Sign></Signs></TEDoc>";

TEST(ServiceAnswers, SignaturesFormWinsAndRoundTrips) {
  TSignInfo info;
  info.LoadFromStream(cp(QString::fromUtf8(kSignatures)));
  ASSERT_EQ(info.Signs.count(), 2);
  const SignItem& s = *info.Signs[0];
  EXPECT_EQ(s.URI, QStringLiteral("#CommonBox"));
  EXPECT_EQ(s.Signature, QStringLiteral("AAAA"));
  EXPECT_EQ(s.KeyName, QStringLiteral("key-1"));
  EXPECT_EQ(s.SignDate, QStringLiteral("04.03.2020 05:06:07"));
  EXPECT_EQ(s.Certificate.OwnerName, QStringLiteral("Иванов"));
  EXPECT_EQ(s.Certificate.SerialNumber, QStringLiteral("01"));
  EXPECT_TRUE(info.Signs[1]->SignDate.isEmpty());

  const QByteArray xml = info.SaveToStream();
  EXPECT_TRUE(xml.startsWith(kDecl + "\r\n<TSignInfo>\r\n\t<Signs>\r\n\t\t<SignItem>\r\n\t\t\t<SignDate>04.03.2020 05:06:07</SignDate>"));
  TSignInfo back;
  ASSERT_TRUE(DeserializeObject(back, xml));
  ASSERT_EQ(back.Signs.count(), 2);
  EXPECT_EQ(back.SaveToStream(), xml);
}

TEST(ServiceAnswers, OlderSignsForm) {
  TSignInfo info;
  info.LoadFromStream("<TEDoc><Signs><Item><SignDate> 01.01.2019 </SignDate><Signature>S</Signature><KeyName>K</KeyName>"
                      "<Certificate><SerialNumber>9</SerialNumber><StartDate>a</StartDate><FinishDate>b</FinishDate>"
                      "<OwnerId>o</OwnerId><OwnerName>n</OwnerName><OwnerCity>c</OwnerCity></Certificate></Item></Signs></TEDoc>");
  ASSERT_EQ(info.Signs.count(), 1);
  const SignItem& s = *info.Signs[0];
  EXPECT_EQ(s.SignDate, QStringLiteral("01.01.2019"));
  EXPECT_EQ(s.Certificate.StartTime, QStringLiteral("a"));
  EXPECT_EQ(s.Certificate.FinishTime, QStringLiteral("b"));
  EXPECT_EQ(s.Certificate.OwnerPosition, QStringLiteral("c"));
  TSignInfo none;
  none.LoadFromStream("<TEDoc/>");
  EXPECT_EQ(none.Signs.count(), 0);
}

TEST(ServiceAnswers, CertificateDataAndItsXml) {
  const QByteArray answer = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Answer><CertificateInfo>"
                            "<SerialNumber> 1A </SerialNumber><PublicKeyOId>1.2.3</PublicKeyOId><PrivateKeyType>T</PrivateKeyType>"
                            "<CertificateValidityStartTime>2020-01-02T03:04:05</CertificateValidityStartTime>"
                            "<CertificateValidityEndTime>2021-01-02</CertificateValidityEndTime>"
                            "<OwnersNick>" + QStringLiteral("ник").toUtf8() + "</OwnersNick><OwnersName>" +
                            QStringLiteral("Петров П.П.").toUtf8() + "</OwnersName><OwnerCity>" + QStringLiteral("Минск").toUtf8() +
                            "</OwnerCity><OwnersOrganization>" + QStringLiteral("ООО & Ко").toUtf8().replace("&", "&amp;") +
                            "</OwnersOrganization></CertificateInfo></Answer>";
  TCertificate cert;
  ASSERT_TRUE(cert.LoadFromStream(answer));
  EXPECT_EQ(cert.SerialNumber, QStringLiteral("1A"));
  EXPECT_EQ(cert.PublicKeyId, QStringLiteral("1.2.3"));
  EXPECT_EQ(cert.StartTime, QStringLiteral("02.01.2020 03:04:05"));
  EXPECT_EQ(cert.FinishTime, QStringLiteral("02.01.2021 00:00:00"));
  EXPECT_EQ(cert.OwnerId, QStringLiteral("ник"));
  EXPECT_EQ(cert.OwnerName, QStringLiteral("Петров П.П."));
  EXPECT_EQ(cert.OwnerPosition, QStringLiteral("Минск"));
  EXPECT_EQ(cert.OrgName, QStringLiteral("ООО & Ко"));
  const QByteArray xml = cert.SaveToStream();
  EXPECT_TRUE(xml.startsWith(kDecl + "\r\n<TCertificate>\r\n\t<SerialNumber>1A</SerialNumber>\r\n\t<PublicKeyId>1.2.3</PublicKeyId>"));
  EXPECT_TRUE(xml.contains("<OrgName>" + cp(QStringLiteral("ООО")) + " &amp; " + cp(QStringLiteral("Ко")) + "</OrgName>"));
  TCertificate back;
  ASSERT_TRUE(DeserializeObject(back, xml));
  EXPECT_EQ(back.SaveToStream(), xml);
  TCertificate none;
  EXPECT_FALSE(none.LoadFromStream("<Answer><SerialNumber>1</SerialNumber></Answer>"));
  EXPECT_TRUE(none.SerialNumber.isEmpty());
}

TEST(ServiceAnswers, VerificationReport) {
  TSignerList list;
  list.LoadFromStream("<Answer><SignatureVerifyingReport><Signer ReturnCode=\"0\"><Message> ok </Message><Nick>n</Nick>"
                      "<SerialNumber>5</SerialNumber></Signer><Signer ReturnCode=\"x\"/><Signer/></SignatureVerifyingReport></Answer>");
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list[0]->ReturnCode, 0);
  EXPECT_EQ(list[0]->OutMessage, QStringLiteral("ok"));
  EXPECT_EQ(list[0]->Nick, QStringLiteral("n"));
  EXPECT_EQ(list[0]->SerialNumber, QStringLiteral("5"));
  EXPECT_EQ(list[1]->ReturnCode, -1);
  EXPECT_EQ(list[2]->ReturnCode, -1);
  TSignerList deep;
  deep.LoadFromStream("<a><b><SignatureVerifyingReport><Signer ReturnCode=\"0\"/></SignatureVerifyingReport></b></a>");
  EXPECT_EQ(deep.count(), 0);
}

}  // namespace
