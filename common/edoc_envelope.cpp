#include "common/edoc_envelope.h"

#include <QBuffer>

#include "common/packing.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"

EEDocFormatError::EEDocFormatError()
    : std::runtime_error(QStringLiteral("Данный ФОРМАТ ЭД НЕ поддерживается!").toStdString()),
      message_(QString::fromStdString(what())) {}

namespace {

// The packed form's data: base64 of a zlib stream of the base64 text of the data, in the
// first FileData of the inner document. No FileData leaves the data empty.
QByteArray packedData(const XmlNode& teDocData) {
  const XmlNode& first = *teDocData.children().front();
  const QString inner = first.isElement() ? first.text() : first.value();
  const auto innerDoc = XmlDocument::parse(XmlTextBytes(inner));
  if (!innerDoc) throw EEDocFormatError();
  const XmlNode* fileData = FindXMLElem(innerDoc->root(), QStringLiteral("FileData"), true);
  if (!fileData) return {};
  try {
    return DecodeBase64Lenient(UnpackBytes(fileData->text().trimmed().toLatin1(), true));
  } catch (const PackingError&) {
    throw EEDocFormatError();
  }
}

}  // namespace

void ReadEDocEnvelope(const QByteArray& bytes, TEDocInfo& card, signlist::TSignInfo& signs, EDocEnvelopeParts& parts) {
  parts = EDocEnvelopeParts();
  const auto doc = XmlDocument::parse(bytes);
  if (!doc || !FindXMLElem(doc->root(), QStringLiteral("TEDoc"), true)) throw EEDocFormatError();
  parts.packed = FindXMLElem(doc->root(), QStringLiteral("TEDocData"), true) != nullptr;
  card.LoadFromStream(bytes);

  QByteArray copy = bytes;  // shares the bytes; the buffers only read them
  QBuffer source(&copy);
  source.open(QIODevice::ReadOnly);
  if (parts.packed) {
    const XmlNode* teDocData = FindXMLElem(doc->root(), QStringLiteral("TEDocData"), false);
    if (teDocData && !teDocData->children().empty()) parts.data = packedData(*teDocData);
  } else {
    QBuffer data(&parts.data);
    data.open(QIODevice::WriteOnly);
    CSExtractDataFromXMLEDoc(source, data);
    data.close();
    CSEDocDataFileName(source, parts.dataFileName);
    if (const XmlNode* add = FindXMLElem(doc->root(), QStringLiteral("TEDocAdd"), true)) {
      const std::vector<XmlNode*> children = add->childElements();
      if (!children.empty()) parts.addPart1 = WriteXmlElement(*children[0]);
      if (children.size() > 1) parts.addPart2 = WriteXmlElement(*children[1]);
    }
  }

  QByteArray signText;
  QBuffer signStream(&signText);
  signStream.open(QIODevice::WriteOnly);
  CSExtractSignsFromXMLEDoc(source, signStream);
  signStream.close();
  signs.LoadFromBytes(signText);
}
