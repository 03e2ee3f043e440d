#include "edocs/edoc_bodies.h"

#include <QBuffer>
#include <QFileDevice>
#include <QLocale>
#include <cmath>

#include "common/codec.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "data/dataset.h"

namespace {

// Decimal numbers of the object XML: the shortest general form with ",", read back with
// "," or ".".
const TFormatSettings& xmlNumbers() {
  static const TFormatSettings fs;
  return fs;
}

QString decimalText(const QString& s) { return s.trimmed().replace(QLatin1Char('.'), QLatin1Char(',')); }

// The shortest text that reads back to the same value, never in exponent form: an amount
// keeps every kopeck it has, however many digits come before them.
QString shortestText(double value) {
  if (!std::isfinite(value)) return FloatToStr(value, xmlNumbers());
  QString text = QString::number(value == 0 ? 0.0 : value, 'f', QLocale::FloatingPointShortest);
  return text.replace(QLatin1Char('.'), xmlNumbers().DecimalSeparator);
}

XmlProperty floatProperty(const QString& name, double& field) {
  return XmlProperty::custom(
      name, [&field] { return shortestText(field); },
      [&field](const QString& s) { return TryStrToFloat(decimalText(s), field, xmlNumbers()); });
}

XmlProperty currencyProperty(const QString& name, Currency& field) {
  return XmlProperty::custom(
      name, [&field] { return CurrToStr(field, xmlNumbers()); },
      [&field](const QString& s) { return TryStrToCurr(decimalText(s), field, xmlNumbers()); });
}

XmlProperty shortText(const QString& name, QString& field) { return XmlProperty::text(name, field, kShortTextLength); }

}  // namespace

std::vector<XmlProperty> TBankProp::properties() {
  return {shortText(QStringLiteral("BankCode"), BankCode), shortText(QStringLiteral("Account"), Account),
          XmlProperty::text(QStringLiteral("BankName"), BankName), XmlProperty::text(QStringLiteral("Name"), Name),
          shortText(QStringLiteral("Unn"), Unn)};
}

std::vector<XmlProperty> Detail::properties() {
  return {XmlProperty::integer(QStringLiteral("ItemIndex"), ItemIndex),
          XmlProperty::integer(QStringLiteral("IOrganization"), IOrganization),
          XmlProperty::integer(QStringLiteral("IChapter"), IChapter),
          XmlProperty::integer(QStringLiteral("ISection"), ISection),
          XmlProperty::integer(QStringLiteral("ISubSection"), ISubSection),
          XmlProperty::integer(QStringLiteral("IDView"), IDView),
          XmlProperty::integer(QStringLiteral("IParagraph"), IParagraph),
          XmlProperty::integer(QStringLiteral("IProgram"), IProgram),
          XmlProperty::integer(QStringLiteral("ISubProgram"), ISubProgram),
          XmlProperty::integer(QStringLiteral("ICategory"), ICategory),
          XmlProperty::integer(QStringLiteral("IArticle"), IArticle),
          XmlProperty::integer(QStringLiteral("ISubArticle"), ISubArticle),
          XmlProperty::integer(QStringLiteral("IItem"), IItem),
          currencyProperty(QStringLiteral("ISumm"), ISumm)};
}

void TDetails::LoadFromDataSet(data::DataSet* ds) {
  if (!ds) return;
  // The source columns in the order they are copied: a later one wins over an earlier one
  // of the same target (DView over View, AllSum over SummItem).
  struct Column {
    const char* name;
    std::int32_t Detail::*target;
  };
  static const Column kColumns[] = {
      {"Chapter", &Detail::IChapter},       {"Organization", &Detail::IOrganization}, {"Section", &Detail::ISection},
      {"SubSection", &Detail::ISubSection}, {"View", &Detail::IDView},                {"DView", &Detail::IDView},
      {"Paragraph", &Detail::IParagraph},   {"Program", &Detail::IProgram},           {"SubProgram", &Detail::ISubProgram},
      {"Grp", &Detail::ICategory},          {"Article", &Detail::IArticle},           {"SubArticle", &Detail::ISubArticle},
      {"Item", &Detail::IItem}};
  std::vector<std::pair<data::Field*, std::int32_t Detail::*>> columns;
  for (const Column& c : kColumns)
    if (data::Field* f = ds->FindField(QLatin1String(c.name))) columns.emplace_back(f, c.target);
  data::Field* summItem = ds->FindField(QStringLiteral("SummItem"));
  data::Field* allSum = ds->FindField(QStringLiteral("AllSum"));
  ds->First();
  while (!ds->Eof()) {
    Detail* d = add();
    d->ItemIndex = ds->RecNo();
    for (const auto& [field, target] : columns) d->*target = field->AsInteger();
    if (summItem) d->ISumm = ExactAmount(*summItem);
    if (allSum) d->ISumm = ExactAmount(*allSum);
    ds->Next();
  }
}

std::vector<XmlProperty> TRefDocsItem::properties() {
  return {XmlProperty::text(QStringLiteral("Type_Doc_Ref"), Type_Doc_Ref),
          XmlProperty::text(QStringLiteral("Data_Doc_Ref"), Data_Doc_Ref),
          XmlProperty::text(QStringLiteral("Number_Doc_Ref"), Number_Doc_Ref),
          XmlProperty::text(QStringLiteral("Name_Ref"), Name_Ref)};
}

void TRefDocs::LoadFromDataSet(data::DataSet* ds) {
  if (!ds) return;
  ds->Open();
  data::Field* type = ds->FindField(QStringLiteral("TYPE_DOC_REF"));
  data::Field* date = ds->FindField(QStringLiteral("DATA_DOC_REF"));
  data::Field* number = ds->FindField(QStringLiteral("NUMBER_DOC_REF"));
  data::Field* name = ds->FindField(QStringLiteral("Name_Ref"));
  ds->First();
  while (!ds->Eof()) {
    TRefDocsItem* item = add();
    if (type) item->Type_Doc_Ref = type->AsString();
    if (date) item->Data_Doc_Ref = date->AsString();
    if (number) item->Number_Doc_Ref = number->AsString();
    if (name) item->Name_Ref = name->AsString();
    ds->Next();
  }
}

// ---------------------------------------------------------------- the bodies

TEDocBody::TEDocBody() {
  if (!CardClass) CardClass = [] { return std::make_unique<TEDocInfo>(); };
}

void TEDocBody::LoadFromDataSet(data::DataSet*) {}

bool TEDocBody::LoadFromStream(QByteArrayView bytes) { return LoadObjectFromXML(*this, bytes); }

QByteArray TEDocBody::SaveToStream() { return SaveObjectToXML(*this, true); }

void TEDocBody::GetCardXML(QString& text) {
  const std::unique_ptr<TEDocInfo> card = CardClass();
  text = win1251::toUnicode(card->SaveToString());
}

QString TEDocBody::AttachedFileName() const { return QStringLiteral("%1-%2.xml").arg(className()).arg(FileNumber()); }

Currency ExactAmount(const data::Field& field) {
  if (field.IsNull()) return 0;
  try {
    (void)CurrencyFromDouble(field.AsFloat());
  } catch (const EConvertError&) {
    throw EConvertError(QStringLiteral("Сумма %1 вне диапазона точных сумм программы (не более 922 337 203 685 477,58 по "
                                       "модулю)")
                            .arg(field.AsString()));
  }
  return field.AsCurrency();
}

QByteArray TEDocBody::SendableStream() {
  QByteArray body = SaveToStream();
  if (!body.isEmpty() && !XmlDocument::parse(body))
    throw EEDocBodyError(QStringLiteral("Текст электронного документа %1 не читается как XML; документ не сохранен.")
                             .arg(AttachedFileName()));
  return body;
}

void TEDocBody::CreateEDoc(QIODevice* dest, const Vossel& library) {
  QByteArray body = SendableStream();
  QString card;
  GetCardXML(card);
  if (body.isEmpty() || !dest || !library.loaded()) return;
  QBuffer source(&body);
  source.open(QIODevice::ReadOnly);
  library.CSCreateXMLEDoc(card, AttachedFileName(), source, *dest);
  dest->seek(0);
}

void TEDocBody::CreateEDoc(QIODevice* dest) { CreateEDoc(dest, AdapterLibrary()); }

std::vector<XmlProperty> TPayment::properties() {
  return {XmlProperty::integer(QStringLiteral("SetId"), SetId),
          XmlProperty::integer(QStringLiteral("FinId"), FinId),
          XmlProperty::integer(QStringLiteral("DocNumber"), DocNumber),
          XmlProperty::integer(QStringLiteral("PersonalNumber"), PersonalNumber),
          shortText(QStringLiteral("DocDate"), DocDate),
          XmlProperty::integer(QStringLiteral("DocCode"), DocCode),
          XmlProperty::integer(QStringLiteral("Organization"), Organization),
          XmlProperty::objectOf(QStringLiteral("Payer"), &Payer),
          XmlProperty::objectOf(QStringLiteral("Provider"), &Provider),
          XmlProperty::text(QStringLiteral("FPayer_Name"), FPayer_Name),
          shortText(QStringLiteral("UNN2"), UNN2),
          XmlProperty::text(QStringLiteral("Assignment"), Assignment),
          shortText(QStringLiteral("DateCommidity"), DateCommidity),
          shortText(QStringLiteral("BudgetCode"), BudgetCode),
          shortText(QStringLiteral("OrderSymbol"), OrderSymbol),
          XmlProperty::integer(QStringLiteral("NalogFlag"), NalogFlag),
          floatProperty(QStringLiteral("TotalSumm"), TotalSumm),
          XmlProperty::text(QStringLiteral("TotalSummWrite"), TotalSummWrite),
          XmlProperty::text(QStringLiteral("Epurpose"), Epurpose),
          XmlProperty::text(QStringLiteral("Statpurp"), Statpurp),
          XmlProperty::text(QStringLiteral("BeneficiaryStatus"), BeneficiaryStatus),
          XmlProperty::text(QStringLiteral("FBenef_Unn"), FBenef_Unn),
          XmlProperty::text(QStringLiteral("FBenef_Status"), FBenef_Status),
          XmlProperty::text(QStringLiteral("FBenef_Name"), FBenef_Name),
          XmlProperty::text(QStringLiteral("FBenef_Identif"), FBenef_Identif),
          XmlProperty::collectionOf(QStringLiteral("Details"), &Details),
          XmlProperty::collectionOf(QStringLiteral("RefDocs"), &RefDocs)};
}

std::vector<XmlProperty> TReqNotice::properties() {
  return {XmlProperty::integer(QStringLiteral("SetId"), SetId),
          XmlProperty::integer(QStringLiteral("FinId"), FinId),
          XmlProperty::integer(QStringLiteral("DocNumber"), DocNumber),
          shortText(QStringLiteral("DocDate"), DocDate),
          XmlProperty::integer(QStringLiteral("Organization"), Organization),
          XmlProperty::text(QStringLiteral("OrgName"), OrgName),
          shortText(QStringLiteral("BudgetName"), BudgetName),
          XmlProperty::text(QStringLiteral("Assignment"), Assignment),
          XmlProperty::collectionOf(QStringLiteral("Details"), &Details)};
}

std::vector<XmlProperty> TContrStat::properties() {
  return {XmlProperty::integer(QStringLiteral("SetId"), SetId),
          XmlProperty::integer(QStringLiteral("FinId"), FinId),
          XmlProperty::integer(QStringLiteral("DocNumber"), DocNumber),
          shortText(QStringLiteral("DocDate"), DocDate),
          XmlProperty::integer(QStringLiteral("Organization"), Organization),
          XmlProperty::text(QStringLiteral("OrgName"), OrgName),
          shortText(QStringLiteral("OrgUNN"), OrgUNN),
          XmlProperty::objectOf(QStringLiteral("Provider"), &Provider),
          shortText(QStringLiteral("Country"), Country),
          XmlProperty::text(QStringLiteral("Reason"), Reason),
          XmlProperty::text(QStringLiteral("KindBuying"), KindBuying),
          XmlProperty::text(QStringLiteral("CalcInfo"), CalcInfo),
          XmlProperty::text(QStringLiteral("BasisInfo"), BasisInfo),
          currencyProperty(QStringLiteral("TotalSum"), TotalSum),
          XmlProperty::text(QStringLiteral("TotalSumWrite"), TotalSumWrite),
          currencyProperty(QStringLiteral("CurrSum"), CurrSum),
          XmlProperty::integer(QStringLiteral("CurrCode"), CurrCode),
          shortText(QStringLiteral("TreasuryName"), TreasuryName)};
}

std::vector<XmlProperty> TReqDocCancel::properties() {
  return {XmlProperty::integer(QStringLiteral("SetId"), SetId),
          XmlProperty::integer(QStringLiteral("FinId"), FinId),
          XmlProperty::integer(QStringLiteral("OwnerId"), OwnerId),
          XmlProperty::integer(QStringLiteral("ReqNumber"), ReqNumber),
          shortText(QStringLiteral("ReqDate"), ReqDate),
          shortText(QStringLiteral("DocNum"), DocNum),
          XmlProperty::integer(QStringLiteral("DocNumber"), DocNumber),
          XmlProperty::integer(QStringLiteral("DocNumberOstrel"), DocNumberOstrel),
          shortText(QStringLiteral("DocDate"), DocDate),
          XmlProperty::integer(QStringLiteral("Organization"), Organization),
          shortText(QStringLiteral("OrgName"), OrgName),
          XmlProperty::text(QStringLiteral("Assignment"), Assignment),
          shortText(QStringLiteral("TreasuryName"), TreasuryName)};
}

std::vector<XmlProperty> TReqCashEdit::properties() {
  return {XmlProperty::integer(QStringLiteral("SetId"), SetId),
          XmlProperty::integer(QStringLiteral("FinId"), FinId),
          XmlProperty::integer(QStringLiteral("OwnerId"), OwnerId),
          XmlProperty::integer(QStringLiteral("ReqNumber"), ReqNumber),
          shortText(QStringLiteral("ReqDate"), ReqDate),
          shortText(QStringLiteral("DocNum"), DocNum),
          XmlProperty::integer(QStringLiteral("Organization"), Organization),
          XmlProperty::text(QStringLiteral("OrgName"), OrgName),
          XmlProperty::text(QStringLiteral("Assignment"), Assignment)};
}

// ---------------------------------------------------------------- signatures

namespace {

QByteArray wholeContent(QIODevice& stream) {
  if (auto* buffer = qobject_cast<QBuffer*>(&stream)) return buffer->data();
  stream.seek(0);
  return stream.readAll();
}

void replaceContent(QIODevice& stream, const QByteArray& bytes) {
  if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
    buffer->buffer() = bytes;
  } else {
    if (auto* file = qobject_cast<QFileDevice*>(&stream)) file->resize(0);
    stream.seek(0);
    stream.write(bytes);
  }
  stream.seek(0);
}

}  // namespace

bool RemoveEDocSignatures(QIODevice& stream) {
  const QByteArray bytes = wholeContent(stream);
  stream.seek(0);
  const auto doc = XmlDocument::parse(bytes);
  if (!doc || !FindXMLElem(doc->root(), QStringLiteral("TEDoc"), true)) return false;
  XmlNode* signatures = FindXMLElem(doc->root(), QStringLiteral("Signatures"), true);
  if (!signatures) return false;
  signatures->removeChildren();
  signatures->clearAttributes();
  replaceContent(stream, doc->write());
  return true;
}
