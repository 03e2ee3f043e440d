#include "printserver/contract_data.h"

#include "common/xml_dom.h"

namespace brinly {

namespace {

constexpr int kLabelWidth = 27;
constexpr int kValueWidth = 60;
constexpr int kValueColumn = 30;

// The text up to its break, and the rest after it.
std::pair<QString, QString> cut(const QString& text, int width) {
  if (text.size() <= width) return {text, QString()};
  const qsizetype blank = text.left(width + 1).lastIndexOf(u' ');
  const qsizetype at = blank > 0 ? blank : width;
  QString head = text.left(at);
  while (!head.isEmpty() && head.back().isSpace()) head.chop(1);
  QString rest = text.mid(at);
  while (!rest.isEmpty() && rest.front().isSpace()) rest.remove(0, 1);
  return {head, rest};
}

}  // namespace

std::vector<XmlProperty> TReceipt::properties() {
  return {XmlProperty::text(QStringLiteral("NameExchange"), NameExchange),
          XmlProperty::text(QStringLiteral("NameFile"), NameFile, kShortTextLength),
          XmlProperty::text(QStringLiteral("NumDogReg"), NumDogReg, kShortTextLength),
          XmlProperty::text(QStringLiteral("DateReg"), DateReg, kShortTextLength),
          XmlProperty::text(QStringLiteral("DateAuction"), DateAuction, kShortTextLength),
          XmlProperty::text(QStringLiteral("NumDog"), NumDog, kShortTextLength),
          XmlProperty::text(QStringLiteral("Customer"), Customer, kShortTextLength),
          XmlProperty::text(QStringLiteral("CustomerClient"), CustomerClient, kShortTextLength),
          XmlProperty::text(QStringLiteral("Seller"), Seller, kShortTextLength)};
}

std::vector<XmlProperty> Signature::properties() {
  return {XmlProperty::text(QStringLiteral("NameOrg"), NameOrg, kShortTextLength),
          XmlProperty::text(QStringLiteral("Dealer"), Dealer, kShortTextLength),
          XmlProperty::text(QStringLiteral("DateTimeSign"), DateTimeSign, kShortTextLength),
          XmlProperty::text(QStringLiteral("NumCert"), NumCert, kShortTextLength),
          XmlProperty::text(QStringLiteral("PublisherCert"), PublisherCert, kShortTextLength),
          XmlProperty::text(QStringLiteral("StatusCert"), StatusCert, kShortTextLength),
          XmlProperty::text(QStringLiteral("StatusSign"), StatusSign, kShortTextLength)};
}

std::vector<XmlProperty> TContractData::properties() {
  return {XmlProperty::objectOf(QStringLiteral("Receipt"), &Receipt),
          XmlProperty::collectionOf(QStringLiteral("Signatures"), &Signatures)};
}

void TContractData::LoadFromStream(QIODevice& stream) { LoadFromBytes(stream.readAll()); }

void TContractData::LoadFromBytes(QByteArrayView bytes) {
  if (!DeserializeObject(*this, bytes))
    throw XmlReadError("Квитанция биржи не читается: данные договора не являются документом XML.");
}

void TContractData::GetStampLines(QStringList& lines) const {
  lines.clear();
  const TReceipt& r = Receipt;
  AddStampPair(lines, QStringLiteral("Наименование электронного документа"), r.NameExchange);
  AddStampPair(lines, QStringLiteral("Регистрационный номер договора на Бирже"), r.NumDogReg);
  AddStampPair(lines, QStringLiteral("Дата регистрации договора на Бирже"), r.DateReg);
  AddStampPair(lines, QStringLiteral("Дата торгов"), r.DateAuction);
  AddStampPair(lines, QStringLiteral("Номер договора"), r.NumDog);
  AddStampPair(lines, QStringLiteral("Покупатель"), r.Customer);
  AddStampPair(lines, QStringLiteral("Клиент покупателя"), r.CustomerClient);
  AddStampPair(lines, QStringLiteral("Продавец"), r.Seller);
  for (const auto& s : Signatures) {
    lines << QString();
    AddStampPair(lines, QStringLiteral("Наименование предприятия"), s->NameOrg);
    AddStampPair(lines, QStringLiteral("Уполномоченный представитель"), s->Dealer);
    AddStampPair(lines, QStringLiteral("Дата подписания"), s->DateTimeSign);
    AddStampPair(lines, QStringLiteral("№ сертификата"), s->NumCert);
    AddStampPair(lines, QStringLiteral("Издатель сертификата"), s->PublisherCert);
    AddStampPair(lines, QStringLiteral("Статус сертификата"), s->StatusCert);
    AddStampPair(lines, QStringLiteral("Статус подписи"), s->StatusSign);
  }
}

std::array<QString, 3> SplitStampText(const QString& text, int width) {
  const QString trimmed = text.trimmed();
  if (trimmed.size() <= width) return {trimmed.left(kShortTextLength), QString(), QString()};
  const auto [first, rest] = cut(trimmed, width);
  const auto [second, remainder] = cut(rest, width);
  const QString third = cut(remainder, width).first.left(width).trimmed();
  return {first, second, third};
}

void AddStampPair(QStringList& lines, const QString& label, const QString& value) {
  const auto labels = SplitStampText(label, kLabelWidth);
  const auto values = SplitStampText(value, kValueWidth);
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && labels[i].isEmpty() && values[i].isEmpty()) continue;
    lines << (u' ' + labels[i]).leftJustified(kValueColumn, u' ') + values[i];
  }
}

}  // namespace brinly
