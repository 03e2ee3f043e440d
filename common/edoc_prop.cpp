#include "common/edoc_prop.h"

#include <QBuffer>
#include <QRegularExpression>

#include "common/crc.h"
#include "common/xml_dom.h"
#include "common/xml_object.h"
#include "common/xml_service.h"

namespace {

bool isBracedGuid(const QString& text) {
  static const QRegularExpression guid(QStringLiteral(
      "\\A\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}\\z"));
  return guid.match(text).hasMatch();
}

}  // namespace

void TEDocProp::LoadFromStream(QIODevice& stream) {
  QByteArray bytes;
  if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
    bytes = buffer->data();  // shared, not copied
  } else {
    stream.seek(0);
    bytes = stream.readAll();
  }
  stream.seek(0);
  LoadFromBytes(bytes);
}

void TEDocProp::LoadFromBytes(QByteArrayView bytes) {
  Id.clear();
  FileName.clear();
  SignCount = 0;
  CRC32 = 0;
  const auto doc = XmlDocument::parse(bytes);
  const XmlNode* root = doc ? doc->root() : nullptr;
  IsTEDoc = root && FindXMLElem(root, QStringLiteral("TEDoc"), true);
  if (!IsTEDoc) return;
  // The card as TEDocInfo::LoadFromStream reads it, from the one parse.
  if (const XmlNode* card = FindXMLElem(root, ObjectElementName(Card), true)) DeserializeElement(Card, *card);
  if (const XmlNode* common = FindXMLElem(root, QStringLiteral("TEDocCommon"), true))
    CRC32 = std::int32_t(StreamCRC32All(WriteXmlElement(*common)));
  const QString id = root->attribute(QStringLiteral("Id"));
  if (isBracedGuid(id)) Id = id;
  if (const XmlNode* data = FindXMLElem(root, QStringLiteral("EDocData"), true))
    FileName = data->attribute(QStringLiteral("FileName")).left(kShortTextLength);
  if (const XmlNode* signatures = FindXMLElem(root, QStringLiteral("Signatures"), true))
    SignCount = std::uint8_t(signatures->childElements().size());
}
