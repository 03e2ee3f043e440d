#include "reference/rep_acc_bo.h"

#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/shared_sql.h"
#include "data/field.h"
#include "db/transaction.h"

namespace {

// The columns of both parts, in millimetres: left edge and width.
struct Column {
  double left, width;
};
constexpr Column kDate{0, 18}, kVo{18, 10}, kNumber{28, 32}, kBank{60, 18}, kAccount{78, 44}, kAmount{122, 24},
    kUnp{146, 17}, kUnp3{163, 17}, kKpb{180, 10};
constexpr Column kColumns[] = {kDate, kVo, kNumber, kBank, kAccount, kAmount, kUnp, kUnp3, kKpb};
constexpr double kRowHeight = 5;

const data::Field* fieldOf(const data::DataSet& set, const char* name) {
  return set.Active() && !set.IsEmpty() ? set.FindField(QLatin1String(name)) : nullptr;
}

Currency currencyOf(const data::DataSet& set, const char* name) {
  const data::Field* f = fieldOf(set, name);
  return f && !f->IsNull() ? f->AsCurrency() : 0;
}

void orientationFromSettings(TQuickRep& report) {
  const int kept = AppIni ? AppIni->ReadInteger(QStringLiteral("DefaultPrinter"), QStringLiteral("DefPrnOrient"), -1) : -1;
  if (kept == 1) report.Page.Orientation = TPrinterOrientation::poPortrait;
  if (kept == 2) report.Page.Orientation = TPrinterOrientation::poLandscape;
}

void setUpPage(TQuickRep& report) {
  report.Page.TopMargin = 10;
  report.Page.BottomMargin = 10;
  report.Page.LeftMargin = 10;
  report.Page.RightMargin = 10;
  report.Font.Name = QStringLiteral("Arial");
  report.Font.Size = 8;
}

TQRLabel* centred(TQRBand* band, const Column& c, double top, double height, const QString& caption) {
  TQRLabel* l = band->Add<TQRLabel>(c.left, top, c.width, height, caption);
  l->Alignment = TQRAlignment::taCenter;
  l->WordWrap = true;
  l->Frame.All();
  return l;
}

}  // namespace

QString TfrmRepAccBO::StatementSql() {
  return QStringLiteral(
      "select * from sp_WritingForOrg_FS (:SetId, :FinId, :OwnerId, :Org, :DateOrgBegin, :DateOrgEnd, :ChapterCode, "
      ":Mode, :TreasuryCode, :FS)\norder by DateBank, ViewOperation,  DocNumber, BankCode,  Account");
}

QString TfrmRepAccBO::ClassDetailSql() {
  return QStringLiteral(
      "select * from sp_ClassWr (:SetId, :FinId, :OwnerId, :DocNumber, :ViewOperation, :Chapter, :Organization, :Mode)");
}

TfrmRepAccBO::TfrmRepAccBO() {
  ibqRepAccBO.Name = QStringLiteral("ibqRepAccBO");
  ibqClassDetail.Name = QStringLiteral("ibqClassDetail");
  for (data::Query* q : {&ibqRepAccBO, &ibqClassDetail})
    if (DM) {
      q->Database = &DM->IBDB;
      q->Transaction = &DM->IBTransactRead;
    }
  ibqRepAccBO.SetSQL(StatementSql());
  ibqRepAccBO.ParamByName(QStringLiteral("FS")).SetValue(0);
  ibqClassDetail.SetSQL(ClassDetailSql());
  ibqClassDetail.AddField(QStringLiteral("GRP"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
  ibqClassDetail.OnCalcFields = [](data::DataSet& d) {
    if (DM && d.FindField(QStringLiteral("ARTICLE")))
      DM->SetArticleGroup(d.FieldByName(QStringLiteral("ARTICLE")), d.FieldByName(QStringLiteral("GRP")));
  };
  const bool optional = DM && DM->CurrencyCode == 974;
  MoneyFormat = optional ? QStringLiteral(",0.##") : QStringLiteral(",0.00");
  OutFormat = MoneyFormat;
  // Whatever the currency, the outgoing balance keeps two decimals once the statement opens.
  ibqRepAccBO.AfterOpen = [this](data::DataSet&) { OutFormat = QStringLiteral(",0.00"); };

  for (TQuickRep* r : {&qrRepAccBO, &qrRepAccBOKredit}) {
    setUpPage(*r);
    r->DataSet = &ibqRepAccBO;
    r->PrintIfEmpty = true;
  }
  qrRepAccBO.ReportTitle = QStringLiteral("Выписка из лицевого счета");
  qrRepAccBOKredit.ReportTitle = qrRepAccBO.ReportTitle;
  qrRepAccBO.Options.FirstPageHeader = true;
  qrRepAccBO.Options.LastPageFooter = true;
  qrRepAccBOKredit.Options.FirstPageHeader = true;
  buildDebit();
  buildCredit();
  if (!optional) {
    ResetFormatSettings();
    orientationFromSettings(qrRepAccBO);
    orientationFromSettings(qrRepAccBOKredit);
  }
  QRCompositeRep.ReportTitle = qrRepAccBO.ReportTitle;
  QRCompositeRep.OnAddReports = [this](TQRCompositeReport& c) {
    c.Reports.clear();
    c.Reports.push_back(&qrRepAccBO);
    c.Reports.push_back(&qrRepAccBOKredit);
  };
}

TfrmRepAccBO::~TfrmRepAccBO() {
  ibqClassDetail.Close();
  held_.reset();
  ibqRepAccBO.Close();
}

void TfrmRepAccBO::SetChapterCode(int code) {
  ChapterCode = code;
  for (TQRPrintable* e : std::initializer_list<TQRPrintable*>{qrlChapter, qrdbChapter, qrsChapter})
    if (e) e->Enabled = code != -1;
}

QString TfrmRepAccBO::money(const data::Field& field) const {
  if (field.IsNull() || field.AsString().trimmed().isEmpty()) return {};
  if (DM && DM->CurrencyCode == 933) return FormatFloat(MoneyFormat, RoundMoney(field.AsFloat()));
  return FormatFieldByMask(field, MoneyFormat);
}

QString TfrmRepAccBO::docNumberText() const {
  const auto text = [this](const char* name) {
    const data::Field* f = fieldOf(ibqRepAccBO, name);
    return f ? f->AsString() : QString();
  };
  if (text("VIEWOPERATION") == QLatin1String("01"))
    return QStringLiteral("%1 (%2, %3)").arg(text("TKNUMBER"), text("DOCNUMBERTK"), text("DOCNUMBER"));
  return text("DOCNUMBER");
}

// A sum over no statement lines is its own expression's text on the report engine: "0,00".
QString TfrmRepAccBO::sumText(Currency sum, const QString& format) const {
  if (!ibqRepAccBO.Active() || ibqRepAccBO.IsEmpty()) return QStringLiteral("0,00");
  double value = CurrencyToDouble(sum);
  if (DM && DM->CurrencyCode == 933) value = RoundMoney(value);
  return FormatFloat(format, value);
}

void TfrmRepAccBO::reopenClassDetail() {
  ibqClassDetail.Close();
  if (!WithClassDetail || !ibqRepAccBO.Active() || ibqRepAccBO.IsEmpty()) return;
  const auto set = [this](const char* name, const QVariant& value) {
    if (data::Param* p = ibqClassDetail.GetParams().FindParam(QLatin1String(name))) p->SetValue(value);
  };
  set("SetId", DM ? DM->SetId : 0);
  set("FinId", DM ? DM->FinId : 0);
  set("OwnerId", DM ? DM->GetOwnerId() : 0);
  for (const char* name : {"DocNumber", "ViewOperation", "Chapter", "Organization"})
    if (const data::Field* f = ibqRepAccBO.FindField(QLatin1String(name))) set(name, f->Value());
  if (data::Param* mode = ibqRepAccBO.GetParams().FindParam(QStringLiteral("Mode"))) set("Mode", mode->Value);
  ibqClassDetail.Open();
}

void TfrmRepAccBO::addColumnHeads(TQRBand* band, double top) {
  const double h = 10;
  centred(band, kDate, top, h, QStringLiteral("Дата докум."));
  centred(band, kVo, top, h, QStringLiteral("Вид ПП"));
  centred(band, kNumber, top, h, QStringLiteral("Номер документа"));
  centred(band, kBank, top, h, QStringLiteral("код банка"));
  centred(band, kAccount, top, h / 2, QStringLiteral("Корреспондент"));
  centred(band, {kAccount.left, kAccount.width}, top + h / 2, h / 2, QStringLiteral("счет"));
  centred(band, kAmount, top, h, QStringLiteral("Обороты"));
  centred(band, kUnp, top, h / 2, QStringLiteral("УНП"));
  centred(band, kUnp, top + h / 2, h / 2, QStringLiteral("плательщ./ бенефиц."));
  centred(band, kUnp3, top, h / 2, QStringLiteral("УНП"));
  centred(band, kUnp3, top + h / 2, h / 2, QStringLiteral("третьего лица"));
  centred(band, kKpb, top, h, QStringLiteral("КПБ"));
}

// A part's breakdown of a line by classification, printed under the line when asked for and
// the line's amount (field amountField) is not zero, and the part's page footer.
void TfrmRepAccBO::addBreakdownAndFooter(TQuickRep& r, const char* bandName, const char* amountField,
                                         const char* detailField, const char* footerName) {
  TQRSubDetail* breakdown = r.AddSubDetail(&ibqClassDetail, kRowHeight);
  breakdown->Name = QLatin1String(bandName);
  breakdown->PrintIfEmpty = false;
  breakdown->BeforePrint = [this, amountField](TQRBand&, bool& print) {
    print = WithClassDetail && currencyOf(ibqRepAccBO, amountField) != 0;
  };
  // The breakdown's query opens per line: its cells read it when they print.
  TQRLabel* name = breakdown->Add<TQRLabel>(kNumber.left, 0, kAmount.left - kNumber.left, kRowHeight);
  name->WordWrap = true;
  name->AutoStretch = true;
  name->OnPrint = [this](TQRPrintable&, QString& v) {
    const data::Field* f = fieldOf(ibqClassDetail, "NAME");
    v = f ? f->AsString() : QString();
  };
  TQRLabel* part = breakdown->Add<TQRLabel>(kAmount.left, 0, kAmount.width, kRowHeight);
  part->Alignment = TQRAlignment::taRightJustify;
  part->OnPrint = [this, detailField](TQRPrintable&, QString& v) {
    const data::Field* f = fieldOf(ibqClassDetail, detailField);
    v = f ? money(*f) : QString();
  };

  TQRBand* footer = r.AddBand(TQRBandType::rbPageFooter, 6);
  footer->Name = QLatin1String(footerName);
  TQRSysData* page = footer->Add<TQRSysData>(160, 1, 30, 5, TQRSysDataType::qrsPageNumber);
  page->Text = QStringLiteral("Стр. ");
  page->Alignment = TQRAlignment::taRightJustify;
}

void TfrmRepAccBO::buildDebit() {
  TQuickRep& r = qrRepAccBO;
  TQRBand* title = r.AddBand(TQRBandType::rbTitle, 92);
  title->Name = QStringLiteral("TitleBand1");
  TQRLabel* head = title->Add<TQRLabel>(0, 0, 190, 6, QStringLiteral("ВЫПИСКА"));
  head->Alignment = TQRAlignment::taCenter;
  head->Font.Size = 12;
  head->Font.Bold = true;
  title->Add<TQRLabel>(40, 7, 48, 5, QStringLiteral("из лицевого счета за период  с"));
  TQRDBText* begin = title->Add<TQRDBText>(89, 7, 20, 5, QStringLiteral("DATEBEGIN"));
  begin->Mask = QStringLiteral("dd.mm.yyyy");
  title->Add<TQRLabel>(110, 7, 8, 5, QStringLiteral("по"));
  TQRDBText* end = title->Add<TQRDBText>(118, 7, 20, 5, QStringLiteral("DATEEND"));
  end->Mask = QStringLiteral("dd.mm.yyyy");
  lblYear = title->Add<TQRLabel>(145, 7, 45, 5);
  lblYear->Name = QStringLiteral("lblYear");
  if (DM) lblYear->Caption = QStringLiteral("Данные %1-го года").arg(YearOfDataSet(DM->SetId));
  qrlCurr = title->Add<TQRLabel>(178, 0, 12, 5, DM ? QString::number(DM->CurrencyCode) : QString());
  qrlCurr->Name = QStringLiteral("qrlCurr");
  qrlCurr->Frame.All();
  qrlCurr->Alignment = TQRAlignment::taCenter;
  title->Add<TQRDBText>(0, 14, 20, 5, QStringLiteral("TREASURYCODE"));
  title->Add<TQRDBText>(22, 14, 168, 5, QStringLiteral("TREASURYNAME"));
  title->Add<TQRShape>(0, 19, 190, 0.3, TQRShapeType::qrsHorLine);
  TQRLabel* t1 = title->Add<TQRLabel>(0, 19.5, 190, 4, QStringLiteral("(Наименование территориального казначейства)"));
  t1->Alignment = TQRAlignment::taCenter;
  TQRDBText* bo = title->Add<TQRDBText>(0, 24, 190, 10, QStringLiteral("BONAME"));
  bo->Name = QStringLiteral("qrdbBoName");
  bo->WordWrap = true;
  title->Add<TQRShape>(0, 34, 190, 0.3, TQRShapeType::qrsHorLine);
  TQRLabel* t2 = title->Add<TQRLabel>(0, 34.5, 190, 4, QStringLiteral("(Наименование получателя бюджетных средств)"));
  t2->Alignment = TQRAlignment::taCenter;
  title->Add<TQRLabel>(0, 40, 30, 5, QStringLiteral("Лицевой счет №"));
  title->Add<TQRDBText>(30, 40, 30, 5, QStringLiteral("ORGANIZATION"));
  qrlChapter = title->Add<TQRLabel>(70, 40, 12, 5, QStringLiteral("Глава"));
  qrlChapter->Name = QStringLiteral("qrlChapter");
  qrdbChapter = title->Add<TQRDBText>(82, 40, 20, 5, QStringLiteral("CHAPTER"));
  qrdbChapter->Name = QStringLiteral("qrdbChapter");
  qrsChapter = title->Add<TQRShape>(82, 45, 20, 0.3, TQRShapeType::qrsHorLine);
  title->Add<TQRLabel>(0, 47, 48, 5, QStringLiteral("Дата предыдущей операции"));
  TQRDBText* last = title->Add<TQRDBText>(48, 47, 25, 5, QStringLiteral("DATELASTMOVING"));
  last->Mask = QStringLiteral("dd.mm.yyyy");
  title->Add<TQRLabel>(0, 54, 32, 5, QStringLiteral("Входящий остаток"));
  TQRDBText* rest = title->Add<TQRDBText>(32, 54, 30, 5, QStringLiteral("OUTOSTATOK"));
  rest->Name = QStringLiteral("qrdbOutOstatok");
  rest->OnPrint = [this](TQRPrintable&, QString& v) {
    const data::Field* f = fieldOf(ibqRepAccBO, "OUTOSTATOK");
    v = f ? money(*f) : QString();
  };
  title->Add<TQRLabel>(64, 54, 40, 5, QStringLiteral("(в белорусских рублях)"));
  lbFSName = title->Add<TQRLabel>(0, 62, 190, 6, QStringLiteral("Бюджетные средства"));
  lbFSName->Name = QStringLiteral("lbFSName");
  lbFSName->Alignment = TQRAlignment::taCenter;
  lbFSName->Font.Bold = true;
  TQRLabel* side = title->Add<TQRLabel>(0, 70, 190, 6, QStringLiteral("Дебет"));
  side->Alignment = TQRAlignment::taCenter;
  side->Font.Bold = true;
  addColumnHeads(title, 78);

  TQRBand* numbers = r.AddBand(TQRBandType::rbColumnHeader, 4);
  numbers->Name = QStringLiteral("ColumnHeaderBand1");
  for (int i = 0; i < 9; ++i) {
    TQRLabel* n = centred(numbers, kColumns[i], 0, 4, QString::number(i + 1));
    n->WordWrap = false;
  }

  TQRBand* detail = r.AddBand(TQRBandType::rbDetail, kRowHeight);
  detail->Name = QStringLiteral("DetailBand1");
  detail->BeforePrint = [this](TQRBand&, bool& print) {
    print = currencyOf(ibqRepAccBO, "DEBITM") != 0;
    if (print) reopenClassDetail();
    else ibqClassDetail.Close();
  };
  detail->AfterPrint = [this](TQRBand&, bool printed) {
    if (printed) debit_ += currencyOf(ibqRepAccBO, "DEBITM");
  };
  TQRDBText* date = detail->Add<TQRDBText>(kDate.left, 0, kDate.width, kRowHeight, QStringLiteral("DATEBANK"));
  date->Mask = QStringLiteral("dd.mm.yyyy");
  detail->Add<TQRDBText>(kVo.left, 0, kVo.width, kRowHeight, QStringLiteral("VIEWOPERATION"))->Alignment =
      TQRAlignment::taCenter;
  TQRLabel* number = detail->Add<TQRLabel>(kNumber.left, 0, kNumber.width, kRowHeight);
  number->Name = QStringLiteral("qrlDocNumber");
  number->OnPrint = [this](TQRPrintable&, QString& v) { v = docNumberText(); };
  detail->Add<TQRDBText>(kBank.left, 0, kBank.width, kRowHeight, QStringLiteral("BANKCODE"));
  detail->Add<TQRDBText>(kAccount.left, 0, kAccount.width, kRowHeight, QStringLiteral("ACCOUNT"));
  TQRDBText* amount = detail->Add<TQRDBText>(kAmount.left, 0, kAmount.width, kRowHeight, QStringLiteral("DEBITM"));
  amount->Name = QStringLiteral("qrdbDebitM");
  amount->Alignment = TQRAlignment::taRightJustify;
  amount->OnPrint = [this](TQRPrintable&, QString& v) {
    if (const data::Field* f = fieldOf(ibqRepAccBO, "DEBITM")) v = money(*f);
  };
  detail->Add<TQRDBText>(kUnp.left, 0, kUnp.width, kRowHeight, QStringLiteral("UNNPAYER"));
  detail->Add<TQRDBText>(kUnp3.left, 0, kUnp3.width, kRowHeight, QStringLiteral("UNN2"));
  detail->Add<TQRDBText>(kKpb.left, 0, kKpb.width, kRowHeight, QStringLiteral("ASSIGNMENTSYMBOL"));
  for (const Column& c : kColumns) detail->Add<TQRShape>(c.left, 0, 0.2, kRowHeight, TQRShapeType::qrsVertLine);
  detail->Add<TQRShape>(190, 0, 0.2, kRowHeight, TQRShapeType::qrsVertLine);
  detail->Frame.DrawBottom = true;

  addBreakdownAndFooter(r, "SubDetailDebit", "DEBITM", "DEBIT", "PageFooterBand1");

  TQRBand* summary = r.AddBand(TQRBandType::rbSummary, 8);
  summary->Name = QStringLiteral("SummaryBand1");
  TQRLabel* caption = summary->Add<TQRLabel>(60, 1, 60, 5, QStringLiteral("Итого по дебету:"));
  caption->Alignment = TQRAlignment::taRightJustify;
  caption->Font.Bold = true;
  qrlDebitSum = summary->Add<TQRLabel>(kAmount.left, 1, kAmount.width, 5);
  qrlDebitSum->Name = QStringLiteral("qrlDebitSum");
  qrlDebitSum->Alignment = TQRAlignment::taRightJustify;
  qrlDebitSum->Font.Bold = true;
  qrlDebitSum->OnPrint = [this](TQRPrintable&, QString& v) { v = sumText(debit_, MoneyFormat); };
  // The breakdown is asked for once per printed line: one transaction for the whole layout.
  r.BeforePrint = [this](TQuickRep&, bool&) {
    debit_ = 0;
    held_.reset();
    if (WithClassDetail) held_ = std::make_unique<db::TransactionHold>(ibqClassDetail.Transaction);
  };
}

void TfrmRepAccBO::buildCredit() {
  TQuickRep& r = qrRepAccBOKredit;
  TQRBand* title = r.AddBand(TQRBandType::rbTitle, 20);
  title->Name = QStringLiteral("TitleBand2");
  TQRLabel* side = title->Add<TQRLabel>(0, 2, 190, 6, QStringLiteral("Кредит"));
  side->Alignment = TQRAlignment::taCenter;
  side->Font.Bold = true;
  qrlCurrKredit = title->Add<TQRLabel>(178, 2, 12, 5, DM ? QString::number(DM->CurrencyCode) : QString());
  qrlCurrKredit->Alignment = TQRAlignment::taCenter;
  addColumnHeads(title, 9);

  TQRBand* numbers = r.AddBand(TQRBandType::rbColumnHeader, 4);
  numbers->Name = QStringLiteral("ColumnHeaderBand2");
  numbers->BeforePrint = [this](TQRBand&, bool& print) { print = currencyOf(ibqRepAccBO, "CREDITM") != 0; };
  for (int i = 0; i < 9; ++i) centred(numbers, kColumns[i], 0, 4, QString::number(i + 1))->WordWrap = false;

  TQRBand* detail = r.AddBand(TQRBandType::rbDetail, kRowHeight);
  detail->Name = QStringLiteral("DetailBand2");
  detail->BeforePrint = [this](TQRBand&, bool& print) {
    print = currencyOf(ibqRepAccBO, "CREDITM") != 0;
    if (print) reopenClassDetail();
    else ibqClassDetail.Close();
  };
  detail->AfterPrint = [this](TQRBand&, bool printed) {
    if (printed) credit_ += currencyOf(ibqRepAccBO, "CREDITM");
  };
  TQRDBText* date = detail->Add<TQRDBText>(kDate.left, 0, kDate.width, kRowHeight, QStringLiteral("DATEBANK"));
  date->Mask = QStringLiteral("dd.mm.yyyy");
  detail->Add<TQRDBText>(kVo.left, 0, kVo.width, kRowHeight, QStringLiteral("VIEWOPERATION"))->Alignment =
      TQRAlignment::taCenter;
  TQRLabel* number = detail->Add<TQRLabel>(kNumber.left, 0, kNumber.width, kRowHeight);
  number->Name = QStringLiteral("qrlDocNumberKredit");
  number->OnPrint = [this](TQRPrintable&, QString& v) { v = docNumberText(); };
  detail->Add<TQRDBText>(kBank.left, 0, kBank.width, kRowHeight, QStringLiteral("BANKCODE"));
  detail->Add<TQRDBText>(kAccount.left, 0, kAccount.width, kRowHeight, QStringLiteral("ACCOUNT"));
  TQRDBText* amount = detail->Add<TQRDBText>(kAmount.left, 0, kAmount.width, kRowHeight, QStringLiteral("CREDITM"));
  amount->Name = QStringLiteral("qrdbCreditM");
  amount->Alignment = TQRAlignment::taRightJustify;
  amount->OnPrint = [this](TQRPrintable&, QString& v) {
    if (const data::Field* f = fieldOf(ibqRepAccBO, "CREDITM")) v = money(*f);
  };
  // UNP, UNP3 and BudgetCode: the statement query delivers none of them.
  for (const Column& c : {kUnp, kUnp3, kKpb}) detail->Add<TQRLabel>(c.left, 0, c.width, kRowHeight);
  for (const Column& c : kColumns) detail->Add<TQRShape>(c.left, 0, 0.2, kRowHeight, TQRShapeType::qrsVertLine);
  detail->Add<TQRShape>(190, 0, 0.2, kRowHeight, TQRShapeType::qrsVertLine);
  detail->Frame.DrawBottom = true;

  addBreakdownAndFooter(r, "SubDetailKredit", "CREDITM", "KREDIT", "PageFooterBand2");

  TQRBand* summary = r.AddBand(TQRBandType::rbSummary, 40);
  summary->Name = QStringLiteral("SummaryBand2");
  TQRLabel* caption = summary->Add<TQRLabel>(60, 1, 60, 5, QStringLiteral("Итого по кредиту:"));
  caption->Alignment = TQRAlignment::taRightJustify;
  caption->Font.Bold = true;
  qrlCreditSum = summary->Add<TQRLabel>(kAmount.left, 1, kAmount.width, 5);
  qrlCreditSum->Name = QStringLiteral("qrlCreditSum");
  qrlCreditSum->Alignment = TQRAlignment::taRightJustify;
  qrlCreditSum->Font.Bold = true;
  qrlCreditSum->OnPrint = [this](TQRPrintable&, QString& v) { v = sumText(credit_, MoneyFormat); };
  summary->Add<TQRLabel>(0, 9, 34, 5, QStringLiteral("Исходящий остаток"));
  qrlOutOstatok = summary->Add<TQRLabel>(34, 9, 30, 5);
  qrlOutOstatok->Name = QStringLiteral("qrlOutOstatok");
  qrlOutOstatok->OnPrint = [this](TQRPrintable&, QString& v) {
    v = sumText(currencyOf(ibqRepAccBO, "OUTOSTATOK") + debit_ - credit_, OutFormat);
  };
  summary->Add<TQRLabel>(66, 9, 40, 5, QStringLiteral("(в белорусских рублях)"));
  for (const auto& [x, text] : {std::pair{0.0, "(подпись уполномоченного лица)"}, std::pair{80.0, "(инициалы, фамилия)"},
                                std::pair{150.0, "(дата)"}}) {
    summary->Add<TQRShape>(x, 28, 40, 0.3, TQRShapeType::qrsHorLine);
    TQRLabel* l = summary->Add<TQRLabel>(x, 29, 40, 4, QString::fromUtf8(text));
    l->Alignment = TQRAlignment::taCenter;
    l->Font.Size = 6;
  }
  r.BeforePrint = [this](TQuickRep&, bool&) { credit_ = 0; };
  r.AfterPrint = [this](TQuickRep&) {
    ibqClassDetail.Close();
    held_.reset();
  };
}
