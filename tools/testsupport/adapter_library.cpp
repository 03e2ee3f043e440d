#include "tools/testsupport/adapter_library.h"

#include <QBuffer>
#include <QFile>
#include <cstdlib>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "tools/testsupport/testsupport.h"

namespace testsupport {

QString CardText(const EnvelopeCard& c) {
  TEDocInfo card;
  card.SetDocNum(c.number);
  card.SetDocDate(c.date);
  card.DocType.DocTypeId = c.kind;
  card.ViewDoc.ViewCode = c.viewCode;
  card.DocSource.Domen.DomenId = c.senderDomain;
  card.DocSource.OrgInfo.SetOrgName(c.senderOrg);
  card.Addressee.Domen.DomenId = 24000;
  card.Addressee.OrgInfo.SetOrgName(c.addresseeOrg);
  return win1251::toUnicode(card.SaveToString());
}

QByteArray MakeEnvelope(const Vossel& lib, const EnvelopeCard& card, const QString& fileName, const QByteArray& data) {
  QByteArray in = data, out;
  QBuffer source(&in), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  lib.CSCreateXMLEDoc(CardText(card), fileName, source, dest);
  return out;
}

QByteArray MakeEnvelope(const EnvelopeCard& card, const QString& fileName, const QByteArray& data) {
  return MakeEnvelope(AdapterLibrary(), card, fileName, data);
}

QByteArray AddTag(const Vossel& lib, const QByteArray& doc, const QByteArray& tag) {
  char* buf = nullptr;
  std::int32_t len = 0;
  const auto status =
      lib.entries().AddTagToXMLEDoc(doc.constData(), std::int32_t(doc.size()), tag.constData(), std::int32_t(tag.size()), &buf, &len);
  QByteArray result = status == 0 && buf ? QByteArray(buf, len) : QByteArray();
  if (buf && lib.entries().CSFreeBuffer)
    lib.entries().CSFreeBuffer(buf);
  else
    std::free(buf);
  return result;
}

QByteArray AddTag(const QByteArray& doc, const QByteArray& tag) { return AddTag(AdapterLibrary(), doc, tag); }

QByteArray SignedFixture() {
  QFile f(SourceDir() + QStringLiteral("/common/testdata/two_signatures.xml"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray WithSignatures(QByteArray doc, const QByteArray& signedEnvelope, int count) {
  if (count == 0) return doc;
  QByteArray signatures = "<Signatures>";
  qsizetype from = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype start = signedEnvelope.indexOf("<Signature>", from);
    const qsizetype end = signedEnvelope.indexOf("</Signature>", start) + qsizetype(sizeof("</Signature>") - 1);
    signatures += signedEnvelope.mid(start, end - start);
    from = end;
  }
  signatures += "</Signatures></TEDoc>";
  const qsizetype close = doc.lastIndexOf("</TEDoc>");
  return doc.replace(close, 8, signatures);
}

std::vector<const void*> LibraryExports(const VosselEntryPoints& e) {
  return {reinterpret_cast<const void*>(e.MimeEncodeAndPack),      reinterpret_cast<const void*>(e.MimeDecodeAndUnpack),
          reinterpret_cast<const void*>(e.CreateXMLEDoc),          reinterpret_cast<const void*>(e.CreateXMLEDocWithDlg),
          reinterpret_cast<const void*>(e.AddTagToXMLEDoc),        reinterpret_cast<const void*>(e.ExtractDataFromXMLEDoc),
          reinterpret_cast<const void*>(e.ExtractSignsFromXMLEDoc), reinterpret_cast<const void*>(e.ExtractCardFromXMLEDoc),
          reinterpret_cast<const void*>(e.SignData),               reinterpret_cast<const void*>(e.SignDataReestr),
          reinterpret_cast<const void*>(e.VerifySignData),         reinterpret_cast<const void*>(e.EnCryptData),
          reinterpret_cast<const void*>(e.DeCryptData),            reinterpret_cast<const void*>(e.RunTestMode),
          reinterpret_cast<const void*>(e.CreateXMLEDocCard),      reinterpret_cast<const void*>(e.CertData),
          reinterpret_cast<const void*>(e.CertDataOnUserId),       reinterpret_cast<const void*>(e.CrptKeysIdByUserId),
          reinterpret_cast<const void*>(e.EDocXmlFileName),        reinterpret_cast<const void*>(e.EDocDataFileName),
          reinterpret_cast<const void*>(e.LoadXMLEDocToArchive),   reinterpret_cast<const void*>(e.XMLEDocFromArchive),
          reinterpret_cast<const void*>(e.XMLEDocCryptStateUpd),   reinterpret_cast<const void*>(e.XMLEDocRelationToArchive)};
}

}  // namespace testsupport
