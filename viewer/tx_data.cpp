#include "viewer/tx_data.h"

#include "common/codec.h"
#include "common/xml_dom.h"

namespace lumbrel {

namespace {

QByteArray escaped(const QString& text, bool attribute = false) {
  QByteArray out;
  AppendXmlText(out, text, attribute);
  return out;
}

}  // namespace

QByteArray BuildTXData(const QByteArray& text, const QString& addresseeName, const QString& fileName, const QString& number,
                       const QString& date, const QString& sourceName) {
  static constexpr QByteArrayView kOpen = "<TEXT>", kClose = "</TEXT>";
  const qsizetype open = text.indexOf(kOpen);
  const qsizetype close = open < 0 ? -1 : text.indexOf(kClose, open + kOpen.size());
  if (close < 0) return text;

  const QByteArray k = fileName.size() >= 4 ? win1251::fromUnicode(fileName.mid(3, 1)) : QByteArray();
  QByteArray x = "<TXData><Addressee>" + escaped(addresseeName) + "</Addressee>";
  x += "<EDocFile FileName=\"" + escaped(fileName.left(4), true) + "\">1==</EDocFile>";
  x += "<Shs><Sh><Lines>";
  if (k != "S") {
    x += win1251::fromUnicode(u"РЕЕСТР </Lines></Sh><Sh><Lines>");
    x += win1251::fromUnicode(u"финансирования выплат пенсий и пособий за счет средств ФСЗН</Lines></Sh><Sh><Lines>");
  } else {
    x += win1251::fromUnicode(u"СПРАВОЧНИК получателей средств ФСЗН</Lines></Sh><Sh><Lines>");
  }
  x +=
      win1251::fromUnicode(u"№ ") + escaped(number) + win1251::fromUnicode(u" от  ") + escaped(date) + "</Lines></Sh><Sh><Lines>";
  x += escaped(sourceName) + "</Lines></Sh></Shs><Txs><T" + k + "><Lines>";
  x += QByteArrayView(text).sliced(open + kOpen.size(), close - open - kOpen.size());
  x.replace("\r\n", "</Lines></T" + k + "><T" + k + "><Lines>");
  x += "</Lines></T" + k + "></Txs></TXData>";

  QByteArray result = QByteArrayView(text).first(open).toByteArray() + x;
  const QByteArrayView rest = QByteArrayView(text).sliced(close + kClose.size());
  static constexpr QByteArrayView kNote = "<Note>", kNoteEnd = "</Note>";
  const qsizetype note = rest.indexOf(kNote);
  const qsizetype noteEnd = note < 0 ? -1 : rest.indexOf(kNoteEnd, note + kNote.size());
  const qsizetype textAt = note + kNote.size();
  if (noteEnd > textAt) {
    QByteArray parts = rest.sliced(textAt, noteEnd - textAt).toByteArray();
    parts.replace("#", "</Lines></Note><Note><Lines>");
    result += rest.first(note);
    result += "<Notes><Note><Lines>" + parts + "</Lines></Note></Notes>";
    result += rest.sliced(noteEnd + kNoteEnd.size());
  } else {
    result += rest;
  }
  return result;
}

}  // namespace lumbrel
