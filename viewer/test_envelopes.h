#pragma once
// Envelopes for the viewer's tests, made by the real adapter library from a card and an
// attached file, with signatures taken from the signed fixture of common/testdata and
// additional parts put into TEDocAdd as the library's AddTagToXMLEDoc puts them.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdlib>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/vossel.h"

namespace lumbrel_test {

struct Card {
  int kind = 1;
  int viewCode = 0;
  QString number = QStringLiteral("15");
  QString date = QStringLiteral("01.02.2026");
  QString senderOrg = QStringLiteral("Фонд соцзащиты");
  QString addresseeOrg = QStringLiteral("ГУ «Школа № 5»");
};

inline QString CardText(const Card& c) {
  TEDocInfo card;
  card.SetDocNum(c.number);
  card.SetDocDate(c.date);
  card.DocType.DocTypeId = c.kind;
  card.ViewDoc.ViewCode = c.viewCode;
  card.DocSource.Domen.DomenId = 24000;
  card.DocSource.OrgInfo.SetOrgName(c.senderOrg);
  card.Addressee.Domen.DomenId = 24000;
  card.Addressee.OrgInfo.SetOrgName(c.addresseeOrg);
  return win1251::toUnicode(card.SaveToString());
}

inline QByteArray MakeEnvelope(const Card& card, const QString& fileName, const QByteArray& data) {
  QByteArray in = data, out;
  QBuffer source(&in), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  AdapterLibrary().CSCreateXMLEDoc(CardText(card), fileName, source, dest);
  return out;
}

inline QByteArray AddTag(const QByteArray& doc, const QByteArray& tag) {
  const Vossel& lib = AdapterLibrary();
  char* buf = nullptr;
  std::int32_t len = 0;
  const auto status = lib.entries().AddTagToXMLEDoc(doc.constData(), std::int32_t(doc.size()), tag.constData(),
                                                    std::int32_t(tag.size()), &buf, &len);
  QByteArray result = status == 0 && buf ? QByteArray(buf, len) : QByteArray();
  if (buf && lib.entries().CSFreeBuffer)
    lib.entries().CSFreeBuffer(buf);
  else
    std::free(buf);
  return result;
}

// The two signatures of the signed fixture in the source tree appended to the envelope's.
inline QByteArray WithTwoSignatures(QByteArray doc, const QString& sourceDir) {
  QFile f(sourceDir + QStringLiteral("/common/testdata/two_signatures.xml"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray signedEnvelope = f.readAll();
  const qsizetype start = signedEnvelope.indexOf("<Signatures>");
  const qsizetype end = signedEnvelope.indexOf("</Signatures>") + qsizetype(sizeof("</Signatures>") - 1);
  const qsizetype close = doc.lastIndexOf("</TEDoc>");
  return doc.insert(close, signedEnvelope.mid(start, end - start));
}

}  // namespace lumbrel_test
