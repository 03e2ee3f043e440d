#pragma once
// Containers for the print server's tests, made by the real adapter library: the envelope of
// a card and an attachment, the treasury office's answer added as the library adds it, and
// signatures taken from a signed envelope.
#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <cstdlib>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/vossel.h"

namespace brinly_test {

struct Card {
  int kind = 1;
  int viewCode = 0;
  int senderDomain = 24000;
  QString senderOrg = QStringLiteral("Казначейство № 1");
  QString addresseeOrg = QStringLiteral("ГУ «Школа № 5»");
};

inline QString CardText(const Card& c) {
  TEDocInfo card;
  card.SetDocNum(QStringLiteral("15"));
  card.SetDocDate(QStringLiteral("01.02.2026"));
  card.DocType.DocTypeId = c.kind;
  card.ViewDoc.ViewCode = c.viewCode;
  card.DocSource.Domen.DomenId = c.senderDomain;
  card.DocSource.OrgInfo.SetOrgName(c.senderOrg);
  card.Addressee.Domen.DomenId = 24000;
  card.Addressee.OrgInfo.SetOrgName(c.addresseeOrg);
  return win1251::toUnicode(card.SaveToString());
}

inline QByteArray MakeContainer(const Vossel& lib, const Card& card, const QString& fileName, const QByteArray& data) {
  QByteArray in = data, out;
  QBuffer source(&in), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  lib.CSCreateXMLEDoc(CardText(card), fileName, source, dest);
  return out;
}

// The tag as the library's AddTagToXMLEDoc puts it into TEDocAdd.
inline QByteArray AddTag(const Vossel& lib, const QByteArray& doc, const QByteArray& tag) {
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

// The first count signatures of a signed envelope appended to the document's signatures.
inline QByteArray WithSignatures(QByteArray doc, const QByteArray& signedEnvelope, int count) {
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

}  // namespace brinly_test
