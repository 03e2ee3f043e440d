#include "edocs/orvane_bodies.h"

#include "common/codec.h"
#include "common/format.h"
#include "data/dataset.h"
#include "edocs/edoc_kinds.h"
#include "reference/money/money_service.h"

namespace {

// A date column as "dd.mm.yyyy"; empty when the column is NULL.
QString dateText(const data::Field& f) {
  if (f.IsNull()) return {};
  return f.AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString amountWords(double amount, int currencyCode) {
  return currencyCode == 974 ? money::AmountInWordsNoKopecks(amount) : money::AmountInWords(amount);
}

// What a body's card says of the body itself.
struct CardHead {
  int code;      // the e-document kind
  int signCode;  // the kind whose signature count the card asks for
  int organization;
  int finId;
  QString number;
  QString date;
};

// The card parts every body shares: from the organisation's domain to the treasury office,
// the owner as the source, view code 1, the signatures that the kind signCode needs (the
// notice and the purchase statement ask for the payment order's), and the body's number and
// date.
void fillCard(TEDocInfo& card, IEDocCardContext& context, const CardHead& head) {
  card.DocType.DocTypeId = head.code;
  card.CountSign = std::uint16_t(context.EDocSignCount(head.signCode));
  card.ViewDoc.ViewCode = 1;
  card.DocSource.Domen.DomenId = kDomainOrganisation;
  card.DocSource.OrgInfo.SetOrgName(context.CardOwnerName());
  card.DocSource.OrgInfo.UNP = context.CardOwnerUnp().left(kShortTextLength);
  card.DocSource.OrgInfo.UNK = head.organization;
  card.DocSource.OrgInfo.FinId = head.finId;
  card.Addressee.Domen.DomenId = kDomainTreasury;
  card.Addressee.OrgInfo.FinId = head.finId;
  card.SetDocNum(head.number);
  card.SetDocDate(head.date);
}

// The treasury code of both the source and the addressee.
void setTreasuryCode(TEDocInfo& card, int code) {
  card.DocSource.OrgInfo.TreasuryCode = std::uint16_t(code);
  card.Addressee.OrgInfo.TreasuryCode = std::uint16_t(code);
}

void cardText(TEDocInfo& card, QString& text) { text = win1251::toUnicode(card.SaveToString()); }

}  // namespace

int CardFinId(int finId) { return finId == 90001 ? 90000 : finId; }

void TOrvanePayment::LoadFromDataSet(data::DataSet* ds) {
  if (!ds) return;
  ds->Open();
  ds->First();
  auto field = [ds](const char* name) -> data::Field& { return ds->FieldByName(QLatin1String(name)); };
  auto optional = [ds](const char* name, QString& target) {
    if (const data::Field* f = ds->FindField(QLatin1String(name))) target = f->AsString();
  };
  FinId = CardFinId(field("FinId").AsInteger());
  SetId = field("SetId").AsInteger();
  DocNumber = field("DocNumber").AsInteger();
  PersonalNumber = field("PersonalNumber").AsInteger();
  DocDate = dateText(field("DocDate"));
  DocCode = std::uint16_t(field("DocCode").AsInteger());
  Organization = field("Organization").AsInteger();
  optional("KODPUR", Epurpose);
  optional("KODKNP", Statpurp);
  optional("BENEFICIARYSTATUS", BeneficiaryStatus);
  optional("FPayer_Name", FPayer_Name);
  Provider.BankCode = field("BANKCODEPROVIDER").AsString().left(kShortTextLength);
  Provider.Account = field("ACCOUNTPROVIDER").AsString().left(kShortTextLength);
  Provider.BankName = field("BANKNAMEPROVIDER").AsString().trimmed();
  Provider.Unn = field("UNNCODEPROVIDER").AsString().left(kShortTextLength);
  Provider.Name = field("NAMEPROVIDER").AsString();
  Payer.BankCode = field("BANKCODEPAYER").AsString().left(kShortTextLength);
  Payer.Account = field("ACCOUNTPAYER").AsString().left(kShortTextLength);
  Payer.BankName = field("BANKNAMEPAYER").AsString();
  Payer.Unn = field("UNNCODEPAYER").AsString().left(kShortTextLength);
  Payer.Name = field("NAMEPAYER").AsString();
  UNN2 = field("UNN2").AsString().left(kShortTextLength);
  Assignment = field("Assignment1").AsString() + field("Assignment2").AsString();
  DateCommidity = dateText(field("DateCommidity"));
  BudgetCode = field("ASSIGNMENTSYMBOL").AsString().left(kShortTextLength);
  NalogFlag = std::uint16_t(field("NalogFlag").AsInteger());
  OrderSymbol = field("OrderSymbol").AsString().left(kShortTextLength);
  // A total the program cannot hold exactly is told, never sent with its last digits lost.
  (void)ExactAmount(field("ALLSUMM"));
  TotalSumm = field("ALLSUMM").AsFloat();
  TotalSummWrite = amountWords(TotalSumm, field("CurrencyCode").AsInteger());
  optional("FBENEF_UNN", FBenef_Unn);
  optional("FBENEF_STATUS", FBenef_Status);
  optional("FBENEF_NAME", FBenef_Name);
  optional("FBENEF_IDENTIF", FBenef_Identif);
  if (field("VIEWOPERATION").AsString() != QLatin1String("99")) Details.LoadFromDataSet(ds);
  ds->Close();
}

void TOrvanePayment::GetCardXML(QString& text) {
  const std::unique_ptr<TEDocInfo> card = CardClass();
  fillCard(*card, context_,
           {.code = 1, .signCode = 1, .organization = Organization, .finId = FinId, .number = QString::number(PersonalNumber),
            .date = DocDate});
  card->Addressee.OrgInfo.UNP = Payer.Unn;
  card->Addressee.OrgInfo.SetOrgName(Payer.Name);
  card->Addressee.OrgInfo.TreasuryCode = std::uint16_t(context_.CardTreasuryCode());
  cardText(*card, text);
}

void TOrvaneReqNotice::LoadFromDataSet(data::DataSet* ds) {
  if (!ds) return;
  ds->Open();
  ds->First();
  auto field = [ds](const char* name) -> data::Field& { return ds->FieldByName(QLatin1String(name)); };
  FinId = CardFinId(field("FinId").AsInteger());
  SetId = field("SetId").AsInteger();
  DocNumber = field("DocNumber").AsInteger();
  DocDate = dateText(field("DocDate"));
  Organization = field("Organization").AsInteger();
  OrgName = field("Name").AsString();
  BudgetName = field("BudgetName").AsString().left(kShortTextLength);
  Assignment = field("Assignment").AsString();
  Details.LoadFromDataSet(ds);
  ds->Close();
}

void TOrvaneReqNotice::GetCardXML(QString& text) {
  const std::unique_ptr<TEDocInfo> card = CardClass();
  fillCard(*card, context_,
           {.code = 3, .signCode = 1, .organization = Organization, .finId = FinId, .number = QString::number(DocNumber),
            .date = DocDate});
  setTreasuryCode(*card, context_.CardTreasuryCode());
  cardText(*card, text);
}

void TOrvaneContrStat::LoadFromDataSet(data::DataSet* ds) {
  if (!ds) return;
  struct Closer {
    data::DataSet* ds;
    ~Closer() { ds->Close(); }
  } closer{ds};
  ds->Open();
  ds->First();
  auto field = [ds](const char* name) -> data::Field& { return ds->FieldByName(QLatin1String(name)); };
  FinId = CardFinId(field("FinId").AsInteger());
  SetId = field("SetId").AsInteger();
  DocNumber = field("DocNumber").AsInteger();
  DocDate = dateText(field("DocDate"));
  Organization = field("Organization").AsInteger();
  OrgName = field("OrgName").AsString();
  OrgUNN = field("OwnerId").AsString().left(kShortTextLength);
  Provider.BankCode = field("BANKCODEPROVIDER").AsString().left(kShortTextLength);
  Provider.Account = field("ACCOUNTPROVIDER").AsString().left(kShortTextLength);
  Provider.Name = field("PROVIDERNAME").AsString();
  Country = field("Country").AsString().left(kShortTextLength);
  Reason = field("Reason").AsString();
  KindBuying = field("KindBuying").AsString();
  CalcInfo = field("CalculationInfo").AsString();
  BasisInfo = field("BasisInfo").AsString();
  TotalSum = ExactAmount(field("TotalSum"));
  TotalSumWrite = amountWords(CurrencyToDouble(TotalSum), field("CurrencyCode2").AsInteger());
  CurrSum = ExactAmount(field("CurrencySum"));
  CurrCode = std::uint16_t(field("CurrencyCode").AsInteger());
  TreasuryName = field("TreasuryName").AsString().left(kShortTextLength);
}

void TOrvaneContrStat::GetCardXML(QString& text) {
  const std::unique_ptr<TEDocInfo> card = CardClass();
  fillCard(*card, context_,
           {.code = 31, .signCode = 1, .organization = Organization, .finId = FinId, .number = QString::number(DocNumber),
            .date = DocDate});
  setTreasuryCode(*card, context_.CardTreasuryCode());
  cardText(*card, text);
}

void TOrvaneReqDocCancel::GetCardXML(QString& text) {
  const std::unique_ptr<TEDocInfo> card = CardClass();
  fillCard(*card, context_, {.code = 83, .signCode = 83, .organization = Organization, .finId = FinId, .number = DocNum, .date = ReqDate});
  setTreasuryCode(*card, context_.TreasuryCodeOfFinId(FinId));
  cardText(*card, text);
}

void TOrvaneReqCashEdit::GetCardXML(QString& text) {
  const std::unique_ptr<TEDocInfo> card = CardClass();
  fillCard(*card, context_, {.code = 84, .signCode = 84, .organization = Organization, .finId = FinId, .number = DocNum, .date = ReqDate});
  setTreasuryCode(*card, context_.CardTreasuryCode());
  cardText(*card, text);
}
