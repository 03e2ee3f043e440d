#include "printserver/edocument.h"

#include "common/codec.h"
#include "common/edoc_envelope.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"

namespace brinly {

TEDocument::TEDocument() : Header(QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА")) {}

QString ShortenAttachmentName(const QString& name) {
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  const qsizetype dot = name.lastIndexOf(u'.');
  const qsizetype extAt = dot > slash ? dot : name.size();
  const QString stem = AnsiUpperCase(name.left(extAt));
  if (stem.size() <= 50) return name;
  return stem.left(50) + name.mid(extAt);
}

void TEDocument::LoadFromStream(QIODevice& stream) {
  stream.seek(0);
  LoadFromBytes(stream.readAll());
}

void TEDocument::LoadFromBytes(const QByteArray& bytes) {
  EDocEnvelopeParts parts;
  ReadEDocEnvelope(bytes, Card, SignInfo, parts);
  Data = parts.data;
  AttachmentName = parts.packed ? QString() : ShortenAttachmentName(parts.dataFileName);
  ConfirmationXml = parts.addPart1;
  SecondAdditionXml = parts.addPart2;
}

QStringList SplitReasonLines(const QString& reason) {
  constexpr qsizetype kPiece = 90, kLowestBlank = 83, kRest = 255;
  QStringList lines;
  if (reason.size() < kPiece) {
    lines << reason;
    return lines;
  }
  QString rest = reason;
  while (!rest.isEmpty()) {
    const QString piece = rest.left(kPiece);
    if (piece.size() < kPiece) {
      lines << piece;
      break;
    }
    // Positions 90 down to 83, counted from 1.
    for (qsizetype j = kPiece; j >= kLowestBlank; --j) {
      if (piece[j - 1] == u' ') {
        lines << piece.left(j);
        rest = rest.mid(j, kRest);
        break;
      }
    }
    if (rest.contains(piece)) {
      lines << piece;
      rest = rest.mid(piece.size(), kRest);
    }
  }
  return lines;
}

namespace {

struct Confirmation {
  enum { None, Accepted, Refused } state = None;
  QString DocNumber, GetDate, UserCode, FullName, Note, TreasuryName;
};

Confirmation readConfirmation(const QByteArray& xml) {
  Confirmation c;
  if (xml.isEmpty()) return c;
  // The part was written alone, without the declaration that names its code page.
  const QByteArray text = xml.trimmed().startsWith("<?xml") ? xml : QByteArray(kXmlDeclaration) + "\r\n" + xml;
  const auto doc = XmlDocument::parse(text);
  if (!doc) throw XmlReadError("Ответ казначейства в ЭД не является документом XML");
  const XmlNode* element = FindXMLElem(doc->root(), QStringLiteral("NotConfirmationDoc"), false);
  if (element) {
    c.state = Confirmation::Refused;
  } else if ((element = FindXMLElem(doc->root(), QStringLiteral("ConfirmationDoc"), false))) {
    c.state = Confirmation::Accepted;
  } else {
    return c;
  }
  const auto value = [&](const char* name) {
    const XmlNode* child = FindXMLElem(element, QString::fromLatin1(name), false);
    return child && child != element ? child->text().trimmed() : QString();
  };
  c.DocNumber = value("DocNumber");
  c.GetDate = value("GetDate");
  c.UserCode = value("UserCode");
  c.FullName = value("FullName");
  c.Note = value("Note");
  c.TreasuryName = value("TreasuryName");
  return c;
}

}  // namespace

void TEDocument::GetStampLines(QStringList& lines) const {
  const Confirmation c = readConfirmation(ConfirmationXml);
  const int kind = Card.DocType.DocTypeId;
  QString headingA, headingB;
  QStringList confirmation;
  if (c.state != Confirmation::None) {
    if (kind == 221) {
      headingA = QStringLiteral("Справка с номером ") + c.DocNumber + QStringLiteral(" согласована:");
      headingB = QStringLiteral("Справка с номером ") + c.GetDate + QStringLiteral(" утверждена:");
    }
    const QString org =
        Card.DocSource.Domen.DomenId == 22000 ? Card.DocSource.OrgInfo.OrgName() : Card.Addressee.OrgInfo.OrgName();
    const QString worker = c.FullName.isEmpty()
                               ? QStringLiteral("Номер уполномоченного работника в Ostrel ") + c.UserCode
                               : QStringLiteral("Номер уполномоченного работника в Ostrel ") + c.UserCode +
                                     QStringLiteral(" (") + c.FullName + QStringLiteral(")");
    if (!org.isEmpty()) confirmation << org;
    if (c.state == Confirmation::Accepted) {
      confirmation << QStringLiteral("Сообщает, что ваш документ №") + c.DocNumber + QStringLiteral(" принят к исполнению")
                   << QStringLiteral("Дата принятия к исполнению ") + c.GetDate;
    } else {
      confirmation << QStringLiteral("Сообщает, что ваш документ №") + c.DocNumber +
                          QStringLiteral(" не принят к исполнению по причине:")
                   << SplitReasonLines(c.Note) << QStringLiteral("Дата отказа в принятии ") + c.GetDate;
    }
    confirmation << worker << QString();
  }

  QStringList signLines;
  SignInfo.GetSignLines(signLines);
  if (signLines.isEmpty()) {
    lines << confirmation;
    return;
  }
  const QString blank = QStringLiteral(" ");
  if (!c.DocNumber.isEmpty()) lines << headingA << blank;
  for (qsizetype i = 0; i < signLines.size(); ++i) {
    lines << signLines[i];
    if (i != 3) continue;
    if (kind != 221) lines << confirmation;
    if (!c.GetDate.isEmpty()) lines << headingB << blank;
  }
}

}  // namespace brinly
