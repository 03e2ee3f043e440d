#include "common/sign_list.h"

#include <atomic>

#include "common/xml_dom.h"

namespace signlist {

namespace {
std::atomic<bool> mainProgram{false};
}

void SetSignListMainProgram(bool on) { mainProgram = on; }
bool SignListMainProgram() { return mainProgram; }

std::vector<XmlProperty> TCertificate::properties() {
  std::vector<XmlProperty> p = {XmlProperty::text(QStringLiteral("SerialNumber"), SerialNumber, kShortTextLength),
                                XmlProperty::text(QStringLiteral("StartTime"), StartTime, kShortTextLength),
                                XmlProperty::text(QStringLiteral("FinishTime"), FinishTime, kShortTextLength),
                                XmlProperty::text(QStringLiteral("OwnerId"), OwnerId, kShortTextLength),
                                XmlProperty::text(QStringLiteral("OwnerName"), OwnerName),
                                XmlProperty::text(QStringLiteral("OwnerPosition"), OwnerPosition),
                                XmlProperty::text(QStringLiteral("OrgUNP"), OrgUNP, kShortTextLength),
                                XmlProperty::text(QStringLiteral("OrgName"), OrgName, kShortTextLength)};
  if (!mainProgram) p.push_back(XmlProperty::text(QStringLiteral("Organization"), Organization, kShortTextLength));
  return p;
}

std::vector<XmlProperty> SignItem::properties() {
  return {XmlProperty::text(QStringLiteral("SignDate"), SignDate, kShortTextLength),
          XmlProperty::text(QStringLiteral("Signature"), Signature), XmlProperty::text(QStringLiteral("KeyName"), KeyName),
          XmlProperty::text(QStringLiteral("URI"), URI, kShortTextLength),
          XmlProperty::objectOf(QStringLiteral("Certificate"), &Certificate)};
}

std::vector<XmlProperty> TSignInfo::properties() { return {XmlProperty::collectionOf(QStringLiteral("Signs"), &Signs)}; }

void TSignInfo::LoadFromStream(QIODevice& stream) {
  stream.seek(0);
  LoadFromBytes(stream.readAll());
}

namespace {

// The first element of that exact name in document order.
const XmlNode* firstNamed(const XmlNode* node, const QString& name) {
  if (node->isElement() && node->name() == name) return node;
  for (const auto& child : node->children())
    if (child->isElement())
      if (const XmlNode* found = firstNamed(child.get(), name)) return found;
  return nullptr;
}

}  // namespace

void TSignInfo::LoadFromBytes(QByteArrayView bytes) {
  const auto doc = XmlDocument::parse(bytes);
  if (!doc) return;
  const XmlNode* info = firstNamed(doc->root(), className());
  if (!info) return;
  for (const auto& child : info->children()) {
    if (!child->isElement() || child->name() != QLatin1String("Signs")) continue;
    Signs.clear();
    for (const XmlNode* item : child->childElements())
      if (item->name() == QLatin1String("SignItem")) DeserializeElement(*Signs.add(), *item);
  }
}

void TSignInfo::GetSignLines(QStringList& lines) const {
  lines.clear();
  const bool shortLines = mainProgram;
  const QString blank = QStringLiteral(" ");
  for (const auto& item : Signs) {
    const TCertificate& c = item->Certificate;
    lines << QStringLiteral(" ЭЦП: ") + item->Signature.trimmed();
    if (shortLines) {
      lines << blank + item->SignDate.trimmed() + blank + c.OwnerName.trimmed();
      lines << blank + c.OrgName.trimmed();
    } else {
      lines << blank + item->SignDate.trimmed() + blank + c.OwnerName.trimmed() + blank + c.OwnerPosition.trimmed();
      lines << blank + c.OrgName.trimmed() + c.Organization.trimmed();
    }
    lines << QString();
  }
}

}  // namespace signlist
