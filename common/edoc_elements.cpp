#include "common/edoc_elements.h"

#include <QStringDecoder>
#include <QUuid>

#include "common/codec.h"
#include "common/strutils.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"

namespace {

// The element names of the envelope's boxes and their ids, in the order they are marked.
const std::pair<const char*, const char*> kBoxes[] = {{"TEDocBody", "EDocBodyBox"},
                                                       {"TEDocCommon", "CommonBox"},
                                                       {"EDocInfo", "CardBox"},
                                                       {"EDocData", "BodyBox"},
                                                       {"TEDocAdd", "AddBox"}};

QString shortText(const QString& s) { return s.left(kShortTextLength); }

QString trimmedText(const XmlNode* e) { return e ? e->text().trimmed() : QString(); }

}  // namespace

QString Utf8ToAnsiText(const QString& value) {
  const QByteArray bytes = win1251::fromUnicode(value);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);
  if (utf8.hasError()) return value;  // already decoded text, not UTF-8 bytes
  return win1251::toUnicode(win1251::fromUnicode(decoded));
}

QString NewGUIDString() {
  const QUuid id = QUuid::createUuid();
  return id.isNull() ? QString() : id.toString(QUuid::WithBraces).toUpper();
}

// ---- the envelope ----

std::vector<XmlProperty> TEDocCommon::properties() {
  return {XmlProperty::objectOf(QStringLiteral("EDocInfo"), &EDocInfo), XmlProperty::text(QStringLiteral("EDocData"), EDocData)};
}

QByteArray TEDocCommon::SaveToStream() {
  XmlDocument doc(QStringLiteral("TEDoc"));
  doc.root()->setAttribute(QStringLiteral("Id"), NewGUIDString());
  XmlNode* body = doc.root()->addElement(QStringLiteral("TEDocBody"));
  body->appendChild(ObjectToElement(*this, className()));
  body->addElement(QStringLiteral("TEDocAdd"));
  for (const auto& [name, box] : kBoxes) {
    XmlNode* e = FindXMLElem(body, QLatin1String(name), true);
    if (!e) continue;
    e->setAttribute(QStringLiteral("Id"), QLatin1String(box));
    if (qstrcmp(name, "EDocData") == 0) e->setAttribute(QStringLiteral("FileName"), FileName);
  }
  return doc.write();
}

bool TEDocCommon::LoadFromStream(QByteArrayView bytes) {
  const auto doc = XmlDocument::parse(bytes);
  return doc && LoadFromDocument(*doc->root());
}

bool TEDocCommon::LoadFromDocument(XmlNode& root) {
  XmlNode* common = FindXMLElem(&root, className(), true);
  if (!common) return false;
  for (const auto& [name, box] : kBoxes) {
    XmlNode* e = FindXMLElem(common, QLatin1String(name), true);
    if (!e) continue;
    if (qstrcmp(name, "EDocData") == 0) FileName = e->attribute(QStringLiteral("FileName"));
    e->clearAttributes();
  }
  DeserializeElement(*this, *common);
  return true;
}

bool AddNextReference(QByteArray& bytes, const QString& boxId) {
  const auto doc = XmlDocument::parse(bytes);
  if (!doc) return false;
  XmlNode* edoc = FindXMLElem(doc->root(), QStringLiteral("TEDoc"), false);
  if (!edoc) return false;
  edoc->addElement(QStringLiteral("NextReference"))->setAttribute(QStringLiteral("URI"), QLatin1Char('#') + boxId);
  bytes = doc->write();
  return true;
}

bool ExtractTEDocDataContent(QByteArray& bytes) {
  if (!MayNameElement(bytes, QLatin1StringView("TEDocData"))) return false;
  const auto doc = XmlDocument::parse(bytes);
  if (!doc || !FindXMLElem(doc->root(), QStringLiteral("TEDoc"), true)) return false;
  const XmlNode* data = FindXMLElem(doc->root(), QStringLiteral("TEDocData"), false);
  if (!data || data->children().empty()) return false;
  const XmlNode& first = *data->children().front();
  const QString inner = first.isElement() ? first.text() : first.value();
  const auto innerDoc = XmlDocument::parse(XmlTextBytes(inner));
  if (!innerDoc) throw XmlReadError("the data of the document is no XML");
  bytes = innerDoc->write();
  return true;
}

QString GetRecipientKeyIds(QByteArrayView bytes) {
  const auto doc = XmlDocument::parse(bytes);
  if (!doc || !FindXMLElem(doc->root(), QStringLiteral("EncryptedDocument"), true)) return {};
  QStringList items;
  for (const auto& child : doc->root()->children()) {
    if (!child->isElement() || child->name() != QLatin1String("Recipient")) continue;
    const XmlNode* key = FindXMLElem(child.get(), QStringLiteral("KeyOId"), false);
    items << (key ? Utf8ToAnsiText(key->attribute(QStringLiteral("Value"))).trimmed() : QString());
  }
  return JoinCommaText(items);
}

// ---- certificate ----

std::vector<XmlProperty> TCertificate::properties() {
  return {XmlProperty::text(QStringLiteral("SerialNumber"), SerialNumber, kShortTextLength),
          XmlProperty::text(QStringLiteral("PublicKeyId"), PublicKeyId, kShortTextLength),
          XmlProperty::text(QStringLiteral("PrivateKeyType"), PrivateKeyType, kShortTextLength),
          XmlProperty::text(QStringLiteral("StartTime"), StartTime, kShortTextLength),
          XmlProperty::text(QStringLiteral("FinishTime"), FinishTime, kShortTextLength),
          XmlProperty::text(QStringLiteral("OwnerId"), OwnerId, kShortTextLength),
          XmlProperty::text(QStringLiteral("OwnerName"), OwnerName),
          XmlProperty::text(QStringLiteral("OwnerPosition"), OwnerPosition),
          XmlProperty::text(QStringLiteral("OrgUNP"), OrgUNP, kShortTextLength),
          XmlProperty::text(QStringLiteral("OrgName"), OrgName, kShortTextLength),
          XmlProperty::text(QStringLiteral("Organization"), Organization, kShortTextLength)};
}

bool TCertificate::LoadFromStream(QByteArrayView bytes) {
  const auto doc = XmlDocument::parse(bytes);
  if (!doc || !FindXMLElem(doc->root(), QStringLiteral("CertificateInfo"), true)) return false;
  const XmlNode* root = doc->root();
  auto value = [&](const char* name, bool fromUtf8) {
    const XmlNode* e = FindXMLElem(root, QLatin1String(name), true);
    if (!e) return QString();
    return (fromUtf8 ? Utf8ToAnsiText(e->text()) : e->text()).trimmed();
  };
  SerialNumber = shortText(value("SerialNumber", false));
  PublicKeyId = shortText(value("PublicKeyOId", false));
  PrivateKeyType = shortText(value("PrivateKeyType", false));
  StartTime = shortText(ReformatXMLDateTime(value("CertificateValidityStartTime", false)));
  FinishTime = shortText(ReformatXMLDateTime(value("CertificateValidityEndTime", false)));
  OwnerId = shortText(value("OwnersNick", true));
  OwnerName = value("OwnersName", true);
  OwnerPosition = value("OwnerCity", true);
  OrgName = shortText(value("OwnersOrganization", true));
  return true;
}

QByteArray TCertificate::SaveToStream() { return SerializeObject(*this, kXmlDeclaration); }

// ---- signatures ----

std::vector<XmlProperty> SignItem::properties() {
  return {XmlProperty::text(QStringLiteral("SignDate"), SignDate, kShortTextLength),
          XmlProperty::text(QStringLiteral("Signature"), Signature), XmlProperty::text(QStringLiteral("KeyName"), KeyName),
          XmlProperty::text(QStringLiteral("URI"), URI, kShortTextLength),
          XmlProperty::objectOf(QStringLiteral("Certificate"), &Certificate)};
}

std::vector<XmlProperty> TSignInfo::properties() { return {XmlProperty::collectionOf(QStringLiteral("Signs"), &Signs)}; }

void TSignInfo::LoadFromStream(QByteArrayView bytes) {
  const auto doc = XmlDocument::parse(bytes);
  if (!doc) return;
  const XmlNode* root = doc->root();
  if (const XmlNode* list = FindXMLElem(root, QStringLiteral("Signatures"), true)) {
    for (const XmlNode* child : list->childElements()) {
      SignItem* item = Signs.add();
      if (const XmlNode* info = FindXMLElem(child, QStringLiteral("CertificateInfo"), true))
        DeserializeElement(item->Certificate, *info);
      if (const XmlNode* time = FindXMLElem(child, QStringLiteral("SigningTime"), true))
        item->SignDate = shortText(ReformatXMLDateTime(time->attribute(QStringLiteral("Local")).trimmed()));
      item->KeyName = trimmedText(FindXMLElem(child, QStringLiteral("KeyName"), true));
      item->Signature = trimmedText(FindXMLElem(child, QStringLiteral("SignatureValue"), true));
      if (const XmlNode* ref = FindXMLElem(child, QStringLiteral("Reference"), true))
        item->URI = shortText(ref->attribute(QStringLiteral("URI")).trimmed());
    }
    return;
  }
  const XmlNode* list = FindXMLElem(root, QStringLiteral("Signs"), true);
  if (!list) return;
  for (const XmlNode* child : list->childElements()) {
    SignItem* item = Signs.add();
    item->SignDate = shortText(trimmedText(FindXMLElem(child, QStringLiteral("SignDate"), true)));
    item->Signature = trimmedText(FindXMLElem(child, QStringLiteral("Signature"), true));
    item->KeyName = trimmedText(FindXMLElem(child, QStringLiteral("KeyName"), true));
    const XmlNode* cert = FindXMLElem(child, QStringLiteral("Certificate"), false);
    if (!cert) continue;
    auto field = [&](const char* name) { return trimmedText(FindXMLElem(cert, QLatin1String(name), false)); };
    TCertificate& c = item->Certificate;
    c.SerialNumber = shortText(field("SerialNumber"));
    c.StartTime = shortText(field("StartDate"));
    c.FinishTime = shortText(field("FinishDate"));
    c.OwnerId = shortText(field("OwnerId"));
    c.OwnerName = field("OwnerName");
    c.OwnerPosition = field("OwnerCity");
  }
}

QByteArray TSignInfo::SaveToStream() { return SerializeObject(*this, kXmlDeclaration); }

// ---- verification report ----

std::vector<XmlProperty> TSigner::properties() {
  return {XmlProperty::text(QStringLiteral("OutMessage"), OutMessage, kShortTextLength),
          XmlProperty::text(QStringLiteral("PublicKeyId"), PublicKeyId, kShortTextLength),
          XmlProperty::text(QStringLiteral("SerialNumber"), SerialNumber, kShortTextLength),
          XmlProperty::text(QStringLiteral("Nick"), Nick, kShortTextLength),
          XmlProperty::text(QStringLiteral("Name"), Name, kShortTextLength),
          XmlProperty::text(QStringLiteral("Organization"), Organization, kShortTextLength),
          XmlProperty::text(QStringLiteral("City"), City, kShortTextLength)};
}

void TSignerList::LoadFromStream(QByteArrayView bytes) {
  XmlReadFailure failure = XmlReadFailure::None;
  const auto doc = XmlDocument::parse(bytes, &failure);
  // The service's verdict cannot be told from a report too deep to read.
  if (failure == XmlReadFailure::TooDeep) throw XmlReadError("the verification report is nested too deep");
  if (!doc) return;
  const XmlNode* report = FindXMLElem(doc->root(), QStringLiteral("SignatureVerifyingReport"), true);
  if (!report || (report != doc->root() && report->parent() != doc->root())) return;
  for (const XmlNode* child : report->childElements()) {
    TSigner* s = add();
    bool ok = false;
    const int code = child->attribute(QStringLiteral("ReturnCode")).trimmed().toInt(&ok);
    // An entry without a number, or without the attribute, counts as failed.
    s->ReturnCode = ok ? code : -1;
    auto field = [&](const char* name) { return shortText(trimmedText(FindXMLElem(child, QLatin1String(name), false))); };
    s->OutMessage = field("Message");
    s->PublicKeyId = field("PublicKeyId");
    s->SerialNumber = field("SerialNumber");
    s->Nick = field("Nick");
    s->Name = field("Name");
    s->Organization = field("Organization");
    s->City = field("City");
  }
}
