#pragma once
// The parameter block of the adapter library's crypto operations, passed between the
// programs and the library as XML.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>

#include "common/xml_object.h"

class TCSParams : public XmlPersistent {
 public:
  // Published, in XML order.
  QString Host = QStringLiteral("127.0.0.1");
  std::uint16_t Port = 49018;
  std::uint8_t CodePage = 0;
  QString XmlBoxId;
  QString Recipients;

  // Not in the XML: the crypto operation 0..6, set by each export after reading the block.
  std::uint8_t Operation = 0;

  // Reads the properties from the block's XML; false when it is not a TCSParams document.
  bool LoadFromBuffer(const char* buf, qint64 len);
  // Writes the XML form with its declaration.
  void SaveToStream(QIODevice& stream) const;
  QByteArray ToXml() const;

  QString className() const override { return QStringLiteral("TCSParams"); }
  std::vector<XmlProperty> properties() override;
};
