#include "printserver/report_set.h"

#include "common/codec.h"
#include "common/edoc_envelope.h"
#include "common/xml_dom.h"

namespace brinly {

std::vector<XmlProperty> SFile::properties() {
  return {XmlProperty::text(QStringLiteral("NameF"), NameF), XmlProperty::text(QStringLiteral("DataF"), DataF)};
}

std::vector<XmlProperty> TSvodOtt::properties() { return {XmlProperty::collectionOf(QStringLiteral("SFiles"), &SFiles)}; }

namespace {

const XmlNode* findExactly(const XmlNode& node, const QString& name) {
  if (node.isElement() && node.name() == name) return &node;
  for (const auto& child : node.children())
    if (child->isElement())
      if (const XmlNode* found = findExactly(*child, name)) return found;
  return nullptr;
}

// The name in the attribute as our reader decodes it again; other names keep their bytes.
QByteArray attributeText(const QString& name) {
  QByteArray out = win1251::fromUnicode(name);
  out.replace('&', "&amp;").replace('<', "&lt;").replace('"', "&quot;");
  return out;
}

}  // namespace

void ReadReportSet(const QByteArray& data, TSvodOtt& set) {
  set.SFiles.clear();
  const auto doc = XmlDocument::parse(data);
  if (!doc) throw XmlReadError("Набор отчетов ЭД не является документом XML");
  if (const XmlNode* element = findExactly(*doc->root(), set.className())) DeserializeElement(set, *element);
}

QByteArray ReportSetContainer(const QByteArray& received, const SFile& file) {
  static const QByteArray kAttribute = "FileName=";
  const qsizetype at = received.indexOf(kAttribute);
  if (at < 0 || at + kAttribute.size() >= received.size()) throw EEDocFormatError();
  const qsizetype valueAt = at + kAttribute.size() + 1;  // after the opening quote
  const qsizetype end = received.indexOf("</EDocData>", valueAt);
  if (end < 0) throw EEDocFormatError();
  return received.left(valueAt) + attributeText(file.NameF) + "\">" + win1251::fromUnicode(file.DataF) + received.mid(end);
}

}  // namespace brinly
