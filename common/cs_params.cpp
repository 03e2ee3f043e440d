#include "common/cs_params.h"

#include "common/xml_dom.h"

std::vector<XmlProperty> TCSParams::properties() {
  return {XmlProperty::text(QStringLiteral("Host"), Host), XmlProperty::integer(QStringLiteral("Port"), Port),
          XmlProperty::integer(QStringLiteral("CodePage"), CodePage), XmlProperty::text(QStringLiteral("XmlBoxId"), XmlBoxId),
          XmlProperty::text(QStringLiteral("Recipients"), Recipients)};
}

bool TCSParams::LoadFromBuffer(const char* buf, qint64 len) {
  if (!buf || len <= 0) return false;
  return DeserializeObject(*this, QByteArrayView(buf, len));
}

void TCSParams::SaveToStream(QIODevice& stream) const { stream.write(ToXml()); }

QByteArray TCSParams::ToXml() const {
  // The serializer walks the properties through non-const bindings; a copy keeps this const.
  TCSParams copy = *this;
  return SerializeObject(copy, kXmlDeclaration);
}
