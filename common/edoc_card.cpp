#include "common/edoc_card.h"

#include <QDate>
#include <atomic>

namespace {
std::atomic<bool> stripXmlChars{false};
}

void SetCardStripsXmlChars(bool on) { stripXmlChars = on; }

QString StripXMLChars(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (c != QLatin1Char('<') && c != QLatin1Char('>') && c != QLatin1Char('&')) out += c;
  return out;
}

std::vector<XmlProperty> TDocType::properties() {
  return {XmlProperty::text(QStringLiteral("DocName"), DocName), XmlProperty::integer(QStringLiteral("DocTypeId"), DocTypeId)};
}

std::vector<XmlProperty> TViewDoc::properties() {
  return {XmlProperty::integer(QStringLiteral("ViewCode"), ViewCode), XmlProperty::text(QStringLiteral("ViewName"), ViewName)};
}

void TOrgInfo::SetOrgName(const QString& value) { orgName_ = stripXmlChars ? StripXMLChars(value) : value; }

std::vector<XmlProperty> TOrgInfo::properties() {
  return {XmlProperty::custom(
              QStringLiteral("OrgName"), [this] { return orgName_; },
              [this](const QString& s) {
                SetOrgName(s);
                return true;
              }),
          XmlProperty::text(QStringLiteral("UNP"), UNP, kShortTextLength),
          XmlProperty::integer(QStringLiteral("UNK"), UNK),
          XmlProperty::integer(QStringLiteral("FinId"), FinId),
          XmlProperty::integer(QStringLiteral("TreasuryCode"), TreasuryCode)};
}

void TDomen::SetDomenName(const QString& value) { domenName_ = stripXmlChars ? StripXMLChars(value) : value; }

std::vector<XmlProperty> TDomen::properties() {
  return {XmlProperty::custom(
              QStringLiteral("DomenName"), [this] { return domenName_; },
              [this](const QString& s) {
                SetDomenName(s);
                return true;
              }),
          XmlProperty::integer(QStringLiteral("DomenId"), DomenId)};
}

std::vector<XmlProperty> TRouteInfo::properties() {
  return {XmlProperty::objectOf(QStringLiteral("OrgInfo"), &OrgInfo), XmlProperty::objectOf(QStringLiteral("Domen"), &Domen)};
}

TEDocInfo::TEDocInfo() {
  DocType.DocTypeId = -1;
  SetDocDate(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

void TEDocInfo::SetDocNum(const QString& value) { docNum_ = value.trimmed(); }

void TEDocInfo::SetDocDate(const QString& value) {
  docDate_ = value.trimmed().replace(QLatin1Char('/'), QLatin1Char('.')).left(kShortTextLength);
}

std::vector<XmlProperty> TEDocInfo::properties() {
  return {XmlProperty::custom(
              QStringLiteral("DocNum"), [this] { return docNum_; },
              [this](const QString& s) {
                SetDocNum(s);
                return true;
              }),
          XmlProperty::custom(
              QStringLiteral("DocDate"), [this] { return docDate_; },
              [this](const QString& s) {
                SetDocDate(s);
                return true;
              }),
          XmlProperty::objectOf(QStringLiteral("DocType"), &DocType),
          XmlProperty::integer(QStringLiteral("CountSign"), CountSign),
          XmlProperty::objectOf(QStringLiteral("ViewDoc"), &ViewDoc),
          XmlProperty::objectOf(QStringLiteral("DocSource"), &DocSource),
          XmlProperty::objectOf(QStringLiteral("Addressee"), &Addressee)};
}

bool TEDocInfo::LoadFromStream(QByteArrayView bytes) { return LoadObjectFromXML(*this, bytes); }

QByteArray TEDocInfo::SaveToStream() { return SaveObjectToXML(*this, true); }

QByteArray TEDocInfo::SaveToString() { return SaveObjectToXML(*this, false); }
