#include "viewer/edocument.h"

#include <QBuffer>
#include <QFile>
#include <array>

#include "common/codec.h"
#include "common/edoc_envelope.h"
#include "common/file_errors.h"
#include "common/format.h"
#include "common/vossel.h"
#include "common/work_folder.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "core/fileutils.h"
#include "viewer/amount_words.h"

namespace lumbrel {

namespace {

// The head of a print document, where the markers of containers and waybills are looked for.
constexpr qsizetype kHeadBytes = 500;
// "From position 500 on", position 500 counted from 1.
constexpr qsizetype kAfterHead = kHeadBytes - 1;

// The fragment, written alone by our writer in windows-1251, with the declaration that says so.
QByteArray declared(const QByteArray& fragment) { return QByteArray(kXmlDeclaration) + "\r\n" + fragment; }

bool inHead(const QByteArray& text, QByteArrayView what) {
  return QByteArrayView(text).first(std::min(kHeadBytes, text.size())).contains(what);
}

QByteArray unpackPart(QByteArrayView packed) {
  if (packed.isEmpty()) return {};
  QByteArray in = packed.toByteArray(), out;
  QBuffer source(&in), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  CSMimeDecodeAndUnpack(source, dest);
  return out;
}

// The exact text between the element's first opening tag and the closing tag after it.
QByteArray elementContent(const QByteArray& text, QByteArrayView name) {
  const QByteArray open = '<' + name.toByteArray() + '>', close = "</" + name.toByteArray() + '>';
  const qsizetype start = text.indexOf(open);
  if (start < 0) return {};
  const qsizetype from = start + open.size();
  const qsizetype end = text.indexOf(close, from);
  return end < 0 ? QByteArray() : text.mid(from, end - from);
}

// Removes the first <Signature> block up to its matching closing tag.
void removeSignature(QByteArray& text) {
  static constexpr QByteArrayView kOpen = "<Signature>", kClose = "</Signature>";
  const qsizetype start = text.indexOf(kOpen);
  if (start < 0) return;
  qsizetype at = start + kOpen.size();
  int depth = 1;
  while (depth > 0) {
    const qsizetype close = text.indexOf(kClose, at);
    if (close < 0) return;
    const qsizetype open = text.indexOf(kOpen, at);
    if (open >= 0 && open < close) {
      ++depth;
      at = open + kOpen.size();
    } else {
      --depth;
      at = close + kClose.size();
    }
  }
  text.remove(start, at - start);
}

// The text from the first of the opening markers to the end of the closing tag after it; what
// is not found is not cut.
QByteArray cutPart(QByteArray text, std::initializer_list<std::pair<QByteArrayView, QByteArrayView>> markers) {
  for (const auto& [open, close] : markers) {
    const qsizetype start = text.indexOf(open);
    if (start < 0) continue;
    text.remove(0, start);
    break;
  }
  for (const auto& [open, close] : markers) {
    const qsizetype end = text.indexOf(close);
    if (end < 0) continue;
    text.truncate(end + close.size());
    break;
  }
  return text;
}

QByteArray leadingBlanks(QByteArrayView piece) {
  qsizetype n = 0;
  while (n < piece.size() && (piece[n] == ' ' || piece[n] == '\t' || piece[n] == '\r' || piece[n] == '\n')) ++n;
  return piece.first(n).toByteArray();
}

// The closing tag of the element the piece opens; empty when it opens none.
QByteArray closingTagOf(QByteArrayView piece) {
  const QByteArrayView t = piece.trimmed();
  const qsizetype lt = t.indexOf('<');
  if (lt < 0) return {};
  qsizetype end = lt + 1;
  while (end < t.size() && !QByteArrayView(" \t\r\n/>").contains(t[end])) ++end;
  if (end == lt + 1) return {};
  return "</" + t.sliced(lt + 1, end - lt - 1).toByteArray() + '>';
}

// A body piece from UTF-8 into windows-1251; false when it is no valid UTF-8.
bool appendConverted(QByteArray& out, QByteArrayView piece) {
  bool ascii = true;
  for (char c : piece)
    if (uchar(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    out += piece;
    return true;
  }
  if (!QtPrivate::isValidUtf8(piece)) return false;
  out += win1251::fromUnicode(QString::fromUtf8(piece));
  return true;
}

struct Total {
  QByteArrayView name;
  QByteArrayView tag;  // the opening tag with its closing ">"
  QString (*words)(double);
};

const std::array<Total, 4> kTotals = {{{"TotalAmountCharges", "<TotalAmountCharges>", RoublesInWords},
                                       {"TotalAmount", "<TotalAmount>", RoublesInWords},
                                       {"TotalGrossWeight", "<TotalGrossWeight>", WeightInWords},
                                       {"TotalDespatchUnitQuantity", "<TotalDespatchUnitQuantity>", QuantityInWords}}};

// The element of a total's name plus "Sum" with its value in words, before the total.
void appendTotalInWords(QByteArray& out, const QByteArray& text, qsizetype pieceStart, qsizetype pieceEnd) {
  const QByteArrayView piece = QByteArrayView(text).sliced(pieceStart, pieceEnd - pieceStart);
  if (!piece.contains("<Total")) return;
  for (const Total& total : kTotals) {
    if (!piece.contains(total.tag)) continue;
    QByteArrayView value = QByteArrayView(text).sliced(pieceEnd, std::min<qsizetype>(20, text.size() - pieceEnd));
    const qsizetype lt = value.indexOf('<');
    if (lt >= 0) value.truncate(lt);
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = u'.';
    const double number = StrToFloat(QString::fromUtf8(value), fs);
    const QByteArray lead = leadingBlanks(piece);
    const QByteArray name = total.name.toByteArray() + "Sum";
    out += lead + '<' + name + '>' + win1251::fromUnicode(total.words(number)) + lead + "</" + name + '>';
    return;
  }
}

}  // namespace

TEDocument::TEDocument() : Header(QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА")) {}

TEDocument::~TEDocument() = default;

std::vector<XmlProperty> TEDocument::properties() {
  return {XmlProperty::text(QStringLiteral("Header"), Header), XmlProperty::text(QStringLiteral("DocBody"), DocBody),
          XmlProperty::objectOf(QStringLiteral("SignInfo"), &SignInfo)};
}

void TEDocument::LoadFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(path, file.errorString());
  LoadFromStream(file);
}

void TEDocument::LoadFromStream(QIODevice& stream) {
  if (!stream.isSequential()) stream.seek(0);
  LoadFromBytes(stream.readAll());
}

void TEDocument::LoadFromBytes(const QByteArray& bytes) {
  Card = TEDocInfo();
  SignInfo.Signs.clear();
  Data.clear();
  AddPart1.clear();
  AddPart2.clear();
  DataFileName.clear();
  dataDocument_.reset();
  dataRead_ = false;
  EDocEnvelopeParts parts;
  ReadEDocEnvelope(bytes, Card, SignInfo, parts);
  Data = parts.data;
  DataFileName = parts.dataFileName;
  AddPart1 = parts.addPart1;
  AddPart2 = parts.addPart2;
}

const XmlDocument* TEDocument::dataDocument() const {
  if (!dataRead_) {
    dataRead_ = true;
    if (!Data.isEmpty()) dataDocument_ = XmlDocument::parse(Data);
  }
  return dataDocument_.get();
}

QString TEDocument::GetDocKind() const {
  const int kind = Card.DocType.DocTypeId;
  if (kind == 235 || kind == 243) return QStringLiteral("BLRWBL");
  if (const XmlDocument* doc = dataDocument()) return doc->root()->name();
  return QStringLiteral("UNKNOW");
}

QByteArray TEDocument::GetPrintXml() {
  const QByteArray object = SaveObjectToXML(*this, true);
  QByteArray body;
  if (const XmlDocument* doc = dataDocument()) {
    body = WriteXmlElement(*doc->root());
  } else {
    XmlNode text(XmlNode::Element, QStringLiteral("TEXT"));
    text.setText(win1251::toUnicode(Data));
    body = WriteXmlElement(text);
  }
  const auto addToBody = [](const QByteArray& part, const QByteArray& document) {
    const QByteArray result = AddXMLTextToElem(QStringLiteral("DocBody"), declared(part), document);
    if (result.isEmpty()) throw XmlReadError("Данные электронного документа не образуют документ XML для просмотра");
    return result;
  };
  QByteArray xml = addToBody(body, object);
  const QByteArray waybill = PrepareWaybillXml(xml);
  if (!waybill.isEmpty()) xml = waybill;
  const QString folder = GetWorkFolder();
  if (QFile::exists(folder + QStringLiteral("printXML.prn"))) WriteFileAtomically(folder + QStringLiteral("f.XML"), xml);
  if (!AddPart1.isEmpty()) xml = addToBody(AddPart1, xml);
  if (!AddPart2.isEmpty()) xml = addToBody(AddPart2, xml);
  return xml;
}

QByteArray ExtractEdiParts(const QByteArray& text) {
  if (!inHead(text, "<EDI>")) return text;
  static constexpr QByteArrayView kBody = "<DocBody>", kBodyEnd = "</DocBody>";
  const qsizetype body = text.indexOf(kBody);
  const qsizetype bodyEnd = text.indexOf(kBodyEnd);
  if (body < 0 || bodyEnd < 0) return text;
  QByteArray data1 = unpackPart(elementContent(text, "Data1"));
  QByteArray data2 = unpackPart(elementContent(text, "Data2"));
  QByteArray act = unpackPart(elementContent(text, "DataAct"));
  removeSignature(data1);
  removeSignature(data2);
  removeSignature(act);
  const QByteArray part1 = cutPart(data1, {{"<BLRWBL", "</BLRWBL>"}, {"<BLRDLN", "</BLRDLN>"}});
  const QByteArray part2 = cutPart(data2, {{"<BLRWBR", "</BLRWBR>"}, {"<BLRDNR", "</BLRDNR>"}});
  const QByteArray part3 = act.isEmpty() ? QByteArray() : cutPart(act, {{"<BLRADF", "</BLRADF>"}});
  static constexpr QByteArrayView kJoin = "\n\r";
  QByteArray result;
  result.reserve(body + part1.size() + part2.size() + part3.size() + (text.size() - bodyEnd) + 16);
  result += QByteArrayView(text).first(body + kBody.size());
  result += part1;
  result += kJoin;
  result += part2;
  result += kJoin;
  if (!part3.isEmpty()) {
    result += part3;
    result += kJoin;
  }
  result += QByteArrayView(text).sliced(bodyEnd);
  return result;
}

QByteArray PrepareWaybillXml(const QByteArray& text) {
  QByteArray t = ExtractEdiParts(text);
  QByteArray open, close, open2, close2;
  if (inHead(t, "<BLRWBL")) {
    open = "<BLRWBL", close = "</BLRWBL", open2 = "<BLRWBR", close2 = "</BLRWBR";
  } else if (inHead(t, "<BLRDLN")) {
    open = "<BLRDLN", close = "</BLRDLN", open2 = "<BLRDNR", close2 = "</BLRDNR";
  } else {
    return {};
  }

  // Nothing between the body's opening tag and the waybill.
  const qsizetype body = t.indexOf("<DocBody>");
  const qsizetype first = t.indexOf(open);
  if (body >= 0 && body + 9 <= first) t.remove(body + 9, first - (body + 9));

  // Between the waybill and the answer only the first character after the waybill stays.
  const qsizetype closeAt = t.indexOf(close, kAfterHead);
  if (closeAt >= 0) {
    const qsizetype gt = t.indexOf('>', closeAt);
    const qsizetype open2At = gt < 0 ? -1 : t.indexOf(open2, gt + 1);
    if (open2At > gt + 2) t.remove(gt + 2, open2At - (gt + 2));
  }
  for (int i = 0; i < 2; ++i) {
    const qsizetype at = t.indexOf("</EDIDOC>", kAfterHead);
    if (at < 0) break;
    t.remove(at, 9);
  }

  const QByteArray finalTag = t.contains("</BLRADF>") ? QByteArray("</BLRADF>") : t.contains(close2) ? close2 : close;
  if (!inHead(t, open)) return {};

  QByteArray result;
  result.reserve(t.size() + t.size() / 8 + 256);
  qsizetype previousStart = 0, previousEnd = 0;  // the previous piece; empty when forgotten
  bool inBody = false;
  qsizetype pos = 0;
  const qsizetype n = t.size();
  while (pos < n) {
    const qsizetype gt = t.indexOf('>', pos);
    const qsizetype end = gt < 0 ? n : gt + 1;
    const QByteArrayView piece = QByteArrayView(t).sliced(pos, end - pos);
    appendTotalInWords(result, t, pos, end);
    if (piece.contains("/>")) {
      result += piece;
      previousStart = previousEnd = pos = end;
      continue;
    }
    if (!inBody) {
      inBody = piece.contains(open) || piece.contains(open2);
    } else if (piece.contains(finalTag)) {
      result += QByteArrayView(t).sliced(pos);
      return result;
    }
    if (inBody) {
      if (!appendConverted(result, piece))
        result += closingTagOf(QByteArrayView(t).sliced(previousStart, previousEnd - previousStart));
    } else {
      result += piece;
    }
    previousStart = pos;
    previousEnd = end;
    pos = end;
  }
  return result;
}

}  // namespace lumbrel
