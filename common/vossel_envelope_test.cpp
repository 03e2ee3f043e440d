// The binding with the real libvossel.so: envelopes, their names and facts, packing, and the
// card flavour that stays the program's own.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/edoc_prop.h"
#include "common/vossel.h"
#include "common/xml_service.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString libraryPath() { return testsupport::BinDir() + QStringLiteral("/libvossel.so"); }

struct Stream {
  explicit Stream(const QByteArray& bytes = {}) : data(bytes), device(&data) {
    device.open(QIODevice::ReadWrite);
    device.seek(data.size());
  }
  QByteArray data;
  QBuffer device;
};

QByteArray randomBytes(qsizetype n) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator g(7);
  for (auto& c : b) c = char(g.bounded(256));
  return b;
}

QString cardText(int domain = 24000) {
  TEDocInfo card;
  card.SetDocNum(QStringLiteral("15"));
  card.SetDocDate(QStringLiteral("01/02/2026"));
  card.DocType.DocTypeId = 1;
  card.DocType.DocName = QStringLiteral("Платёжное поручение");
  card.Addressee.Domen.DomenId = domain;
  return win1251::toUnicode(card.SaveToString());
}

class VosselEnvelope : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib.loaded()) << libraryPath().toStdString(); }

  QByteArray envelope(const QString& fileName, const QByteArray& data, const QString& card = cardText()) const {
    Stream source(data), dest;
    lib.CSCreateXMLEDoc(card, fileName, source.device, dest.device);
    return dest.data;
  }

  Vossel lib{libraryPath()};
};

TEST_F(VosselEnvelope, DataAndNamesComeBack) {
  const QByteArray data = randomBytes(1 << 20);
  Stream source(data), dest("AB");
  lib.CSCreateXMLEDoc(cardText(), QStringLiteral("счет 5.pdf"), source.device, dest.device);
  EXPECT_TRUE(source.device.atEnd());
  ASSERT_TRUE(dest.data.startsWith("AB<?xml"));
  const QByteArray doc = dest.data.mid(2);
  Stream in(doc), back;
  lib.CSExtractDataFromXMLEDoc(in.device, back.device);
  EXPECT_EQ(back.data, data);
  QString name;
  lib.CSEDocDataFileName(in.device, name);
  EXPECT_EQ(name, QStringLiteral("счет_5.pdf"));
  lib.CSEDocXmlFileName(in.device, name);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\\AE#24000#[0-9A-F]{8}\\.XML\\z")).match(name).hasMatch()) << name.toStdString();

  for (const QString& odd : {QStringLiteral("a,b.pdf"), QStringLiteral("кавычка\".txt")}) {
    Stream e(envelope(odd, "x"));
    lib.CSEDocDataFileName(e.device, name);
    EXPECT_EQ(name, odd);
  }
}

TEST_F(VosselEnvelope, PackThenUnpackGivesTheInputBack) {
  for (const QByteArray& data : {QByteArray(), randomBytes(1 << 20)}) {
    Stream source(data), packed;
    lib.CSMimeEncodeAndPack(source.device, packed.device);
    EXPECT_FALSE(packed.data.isEmpty());
    Stream in(packed.data), back;
    lib.CSMimeDecodeAndUnpack(in.device, back.device);
    EXPECT_EQ(back.data, data);
  }
  // Damaged packed text is the library's failure, in its words.
  Stream bad("eJw="), out;
  try {
    lib.CSMimeDecodeAndUnpack(bad.device, out.device);
    ADD_FAILURE() << "no exception";
  } catch (const ECSException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Ошибка распаковки данных: данные повреждены"));
  }
  EXPECT_TRUE(out.data.isEmpty());
}

// The envelope as signing leaves it: a Signatures element with that many signatures.
QByteArray withSignatures(QByteArray doc, int count) {
  QByteArray signatures = "<Signatures>";
  for (int i = 0; i < count; ++i) signatures += "<Signature><SignatureValue>AAAA</SignatureValue></Signature>";
  signatures += "</Signatures></TEDoc>";
  const qsizetype end = doc.lastIndexOf("</TEDoc>");
  return doc.replace(end, 8, signatures);
}

TEST_F(VosselEnvelope, FactsOfAStoredEnvelope) {
  const QByteArray plain = envelope(QStringLiteral("счет 5.pdf"), "payload");
  const QRegularExpressionMatch guid = QRegularExpression(QStringLiteral("<TEDoc Id=\"(\\{[0-9A-F-]{36}\\})\""))
                                           .match(QString::fromLatin1(plain));
  ASSERT_TRUE(guid.hasMatch());
  const struct {
    int signatures;
    int count;
  } cases[] = {{3, 3}, {300, 44}, {0, 0}};
  for (const auto& c : cases) {
    const QByteArray doc = c.signatures ? withSignatures(plain, c.signatures) : plain;
    Stream stream(doc);
    TEDocProp prop;
    prop.LoadFromStream(stream.device);
    EXPECT_EQ(stream.device.pos(), 0);
    EXPECT_TRUE(prop.IsTEDoc);
    EXPECT_EQ(prop.Card.DocNum(), QStringLiteral("15"));
    EXPECT_EQ(prop.Card.DocDate(), QStringLiteral("01.02.2026"));
    EXPECT_EQ(prop.Card.DocType.DocTypeId, 1);
    EXPECT_EQ(prop.Id, guid.captured(1));
    EXPECT_EQ(prop.FileName, QStringLiteral("счет_5.pdf"));
    EXPECT_EQ(int(prop.SignCount), c.count) << c.signatures;
    // The checksum is the one of the library's file name and of GetXMLElemCRC32.
    QString name;
    lib.CSEDocXmlFileName(stream.device, name);
    EXPECT_EQ(name, QStringLiteral("E#24000#%1.XML").arg(quint32(prop.CRC32), 8, 16, QLatin1Char('0')).toUpper());
    EXPECT_EQ(quint32(prop.CRC32), GetXMLElemCRC32(QStringLiteral("TEDocCommon"), doc));
  }

  // A root Id that is no braced GUID gives none; the rest is read as before.
  for (const char* id : {"abc", "{1234}", "12345678-1234-1234-1234-123456789012", "{12345678-1234-1234-1234-12345678901G}"}) {
    QByteArray doc = plain;
    doc.replace(guid.captured(1).toLatin1(), id);
    TEDocProp prop;
    prop.LoadFromBytes(doc);
    EXPECT_TRUE(prop.IsTEDoc);
    EXPECT_TRUE(prop.Id.isEmpty()) << id;
    EXPECT_EQ(prop.FileName, QStringLiteral("счет_5.pdf"));
  }
  const QString lower = QStringLiteral("{0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d}");
  QByteArray doc = plain;
  doc.replace(guid.captured(1).toLatin1(), lower.toLatin1());
  TEDocProp prop;
  prop.LoadFromBytes(doc);
  EXPECT_EQ(prop.Id, lower);

  // Text that is no envelope: nothing read, the card as it was, every fact cleared.
  prop.Card.SetDocNum(QStringLiteral("keep"));
  for (const QByteArray& other : {QByteArray("просто текст"), QByteArray("<Other><EDocInfo><DocNum>9</DocNum></EDocInfo></Other>"),
                                  QByteArray()}) {
    Stream stream(other);
    prop.LoadFromStream(stream.device);
    EXPECT_EQ(stream.device.pos(), 0);
    EXPECT_FALSE(prop.IsTEDoc);
    EXPECT_EQ(prop.Card.DocNum(), QStringLiteral("keep"));
    EXPECT_TRUE(prop.Id.isEmpty());
    EXPECT_TRUE(prop.FileName.isEmpty());
    EXPECT_EQ(prop.CRC32, 0);
    EXPECT_EQ(prop.SignCount, 0);
  }
}

TEST_F(VosselEnvelope, TheLibraryKeepsItsOwnCardFlavour) {
  SetCardStripsXmlChars(true);
  const QString card = QStringLiteral(
      "<EDocInfo><DocNum>1</DocNum><DocType><DocTypeId>1</DocTypeId></DocType><DocSource><OrgInfo>"
      "<OrgName>Ромашка &amp; Ко</OrgName></OrgInfo><Domen><DomenName>&lt;Узел&gt;</DomenName></Domen></DocSource></EDocInfo>");
  const QByteArray doc = envelope(QStringLiteral("a.pdf"), "x", card);
  SCOPED_TRACE(doc.toStdString());
  EXPECT_TRUE(doc.contains(win1251::fromUnicode(u"<OrgName>Ромашка &amp; Ко</OrgName>")));
  EXPECT_TRUE(doc.contains(win1251::fromUnicode(u"<DomenName>&lt;Узел&gt;</DomenName>")));
  // The program's reading of the same envelope drops the characters.
  TEDocProp prop;
  prop.LoadFromBytes(doc);
  EXPECT_EQ(prop.Card.DocSource.OrgInfo.OrgName(), QStringLiteral("Ромашка  Ко"));
  EXPECT_EQ(prop.Card.DocSource.Domen.DomenName(), QStringLiteral("Узел"));
  SetCardStripsXmlChars(false);
}

}  // namespace
