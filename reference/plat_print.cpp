#include "reference/plat_print.h"

#include "core/app_settings.h"
#include "core/dm.h"
#include "data/field.h"
#include "framework/edit_mask.h"
#include "reference/money/money_service.h"

namespace {

const QString kAmountMask = QStringLiteral("###,###,###,###,##0.00;-###,###,###,###,##0.00;#;");
const QString kAccountMask = QStringLiteral("aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_");
const QString kTimes = QStringLiteral("Times New Roman");

// The classification fields that print as columns, with their titles and display widths.
struct Column {
  const char* field;
  const char* title;
  int width;
};
constexpr Column kColumns[] = {{"CHAPTER", "Гл", 6},     {"SECTION", "Рд", 6},     {"SUBSECTION", "ПРд", 6},
                               {"DVIEW", "Вид", 6},      {"PARAGRAPH", "Пар", 6},  {"PROGRAM", "Пр", 6},
                               {"SUBPROGRAM", "ППр", 6}, {"Grp", "Кт", 11},        {"ARTICLE", "Ст", 6},
                               {"SUBARTICLE", "ПСт", 6}, {"ITEM", "Эл", 10}};

QString fieldText(const data::DataSet& ds, const char* name) {
  const data::Field* f = ds.FindField(QLatin1String(name));
  return f ? f->AsString() : QString();
}

}  // namespace

TfrmPlatPrintBase::~TfrmPlatPrintBase() = default;

TfrmPlatPrint::TfrmPlatPrint() {
  if (DM && DM->IBTransactWrite.active()) DM->IBTransactWrite.commit();
  ibqReport.Name = QStringLiteral("ibqReport");
  if (DM) {
    ibqReport.Database = &DM->IBDB;
    ibqReport.Transaction = &DM->IBTransactRead;
  }
  ibqReport.SetSQL(QStringLiteral("select * from SP_GETDOCFORPRINT(:ID, 0)"));
  ibqReport.AddField(QStringLiteral("Grp"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
  ibqReport.OnCalcFields = [](data::DataSet& d) {
    if (DM) DM->SetArticleGroup(d.FieldByName(QStringLiteral("ARTICLE")), d.FieldByName(QStringLiteral("Grp")));
  };

  QuickRep.ReportTitle = QStringLiteral("Платежное поручение");
  QuickRep.Page.TopMargin = 15;
  QuickRep.Page.BottomMargin = 10;
  QuickRep.Page.LeftMargin = 15;
  QuickRep.Page.RightMargin = 5;
  QuickRep.PrinterSettings.Duplex = true;
  QuickRep.Font.Name = kTimes;
  QuickRep.Font.Size = 12;
  data::DataSet* ds = &ibqReport;

  const auto label = [](TQRBand* band, double left, double top, double width, const QString& text, double size = 12,
                        double height = 5) {
    TQRLabel* l = band->Add<TQRLabel>(left, top, width, height, text);
    l->Font.Size = size;
    return l;
  };
  const auto value = [ds](TQRBand* band, double left, double top, double width, const char* field, double size = 12,
                          double height = 5) {
    TQRDBText* t = band->Add<TQRDBText>(left, top, width, height, QLatin1String(field));
    t->DataSet = ds;
    t->Font.Size = size;
    return t;
  };
  const auto box = [](TQRBand* band, double left, double top, double width, double height) {
    return band->Add<TQRShape>(left, top, width, height, TQRShapeType::qrsRectangle);
  };
  const auto hline = [](TQRBand* band, double left, double top, double width) {
    return band->Add<TQRShape>(left, top, width, 0.3, TQRShapeType::qrsHorLine);
  };
  const auto cross = [&](TQRBand* band, double left, double top, bool on) {
    TQRLabel* x = label(band, left, top, 4, QStringLiteral("x"), 10);
    x->Enabled = on;
    box(band, left - 0.5, top, 4, 4);
    return x;
  };

  // The form itself, printed once.
  DetailBand = QuickRep.AddBand(TQRBandType::rbDetail, 154);
  DetailBand->Name = QStringLiteral("DetailBand");
  TQRBand* d = DetailBand;
  label(d, 2, 0, 57, QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №"));
  value(d, 61, 0, 26, "PERSONALNUMBER");
  label(d, 99, 0, 9, QStringLiteral("Дата"));
  value(d, 110, 0, 20, "DOCDATE")->Mask = QStringLiteral("dd/mm/yyyy");
  label(d, 135, 0, 10, QStringLiteral("Срочный"), 7);
  cross(d, 149, 1, false);
  label(d, 155, 0, 12, QStringLiteral("Несрочный"), 7);
  cross(d, 170, 1, true);
  label(d, 174, 0, 13, QStringLiteral("0401600031"), 7);
  hline(d, 0, 7, 190);
  label(d, 2, 9, 30, QStringLiteral("Сумма и валюта:"));
  TQRLabel* words = label(d, 34, 9, 155, QString(), 12, 11);
  words->Name = QStringLiteral("qrlSumWrite");
  words->WordWrap = true;
  words->OnPrint = [ds](TQRPrintable&, QString& v) {
    const double sum = ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QStringLiteral("ALLSUMM")).AsFloat() : 0;
    v = DM && DM->CurrencyCode == 933 ? money::AmountInWords(sum) : money::AmountInWordsNoKopecks(sum);
  };
  label(d, 99, 22, 6, QStringLiteral("Код"), 9);
  label(d, 99, 25, 11, QStringLiteral("валюты"), 9);
  value(d, 114, 23, 7, "CURRENCYCODE", 10);
  label(d, 125, 22, 9, QStringLiteral("Сумма"), 9);
  label(d, 125, 25, 12, QStringLiteral("цифрами"), 9);
  qrdbAllSumm = value(d, 142, 23, 47, "ALLSUMM");
  qrdbAllSumm->Name = QStringLiteral("qrdbAllSumm");
  qrdbAllSumm->OnPrint = [](TQRPrintable&, QString& v) { v += QLatin1Char('='); };
  box(d, 140, 21, 50, 8);
  hline(d, 0, 29, 190);
  label(d, 2, 30, 23, QStringLiteral("Плательщик:"));
  value(d, 25, 30, 163, "NAMEPAYER");
  label(d, 100, 40, 10, QStringLiteral("Счет N"), 9);
  TQRDBText* payerAccount = value(d, 112, 39, 77, "ACCOUNTPAYER", 10);
  payerAccount->Name = QStringLiteral("qrdbAccountPayer");
  box(d, 110, 38, 80, 6);
  label(d, 2, 46, 34, QStringLiteral("Банк-отправитель:"));
  value(d, 37, 46, 96, "BANKNAMEPAYER");
  label(d, 133, 51, 6, QStringLiteral("Код"), 9);
  label(d, 133, 55, 8, QStringLiteral("банка"), 9);
  value(d, 147, 52, 28, "BANKCODEPAYER")->Alignment = TQRAlignment::taCenter;
  box(d, 145, 50, 45, 7);
  label(d, 2, 58, 31, QStringLiteral("Банк-получатель:"));
  value(d, 35, 58, 98, "BANKNAMEPROVIDER");
  label(d, 133, 64, 6, QStringLiteral("Код"), 9);
  label(d, 133, 67, 8, QStringLiteral("банка"), 9);
  value(d, 147, 65, 28, "BANKCODEPROVIDER")->Alignment = TQRAlignment::taCenter;
  box(d, 145, 63, 45, 7);
  hline(d, 0, 70, 190);
  label(d, 2, 71, 23, QStringLiteral("Бенефициар:"));
  TQRDBText* beneficiary = value(d, 26, 72, 162, "NAMEPROVIDER", 12, 11);
  beneficiary->WordWrap = true;
  label(d, 100, 82, 10, QStringLiteral("Счет N"), 9);
  TQRDBText* providerAccount = value(d, 112, 81, 77, "ACCOUNTPROVIDER");
  providerAccount->Name = QStringLiteral("qrdbAccountProvider");
  box(d, 110, 80, 80, 6);
  // Accounts longer than 13 characters print in groups of four.
  for (TQRDBText* account : {payerAccount, providerAccount})
    account->OnPrint = [](TQRPrintable&, QString& v) {
      const QString t = v.trimmed();
      if (t.size() > 13) v = FormatMaskText(kAccountMask, t);
    };
  hline(d, 0, 87, 190);
  TQRLabel* purpose = label(d, 2, 88, 187, QString(), 12, 22);
  purpose->Name = QStringLiteral("qrlAssignment");
  purpose->WordWrap = true;
  purpose->OnPrint = [ds](TQRPrintable&, QString& v) {
    v = QStringLiteral("Назначение платежа: ");
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString pur = fieldText(*ds, "KODPUR"), knp = fieldText(*ds, "KODKNP");
    if (!pur.isEmpty() && !knp.isEmpty()) v += QLatin1Char('(') + pur + QStringLiteral(", 1, ") + knp + QStringLiteral(")  ");
    v += fieldText(*ds, "ASSIGNMENT1") + QLatin1Char(' ') + fieldText(*ds, "ASSIGNMENT2");
  };
  hline(d, 0, 111, 190);
  label(d, 5, 112, 33, QStringLiteral("УНП плательщика"));
  value(d, 7, 117, 28, "UNNCODEPAYER")->Alignment = TQRAlignment::taCenter;
  label(d, 49, 112, 34, QStringLiteral("УНП бенефициара"));
  value(d, 49, 117, 32, "UNNCODEPROVIDER")->Alignment = TQRAlignment::taCenter;
  label(d, 88, 112, 35, QStringLiteral("УНП третьего лица"));
  value(d, 89, 117, 32, "UNN2")->Alignment = TQRAlignment::taCenter;
  label(d, 134, 112, 23, QStringLiteral("Код платежа"));
  value(d, 143, 117, 11, "ASSIGNMENTSYMBOL")->Alignment = TQRAlignment::taCenter;
  label(d, 174, 112, 15, QStringLiteral("Очередь"));
  value(d, 178, 117, 8, "ORDERSYMBOL")->Alignment = TQRAlignment::taCenter;
  for (double x : {4.0, 46.0, 86.0, 132.0, 172.0}) box(d, x, 116.5, x == 132.0 ? 28 : (x == 172.0 ? 18 : 38), 6);
  TQRLabel* corr = label(d, 2, 123, 34, QStringLiteral("Корреспондент банка-получателя"), 12, 11);
  corr->WordWrap = true;
  label(d, 55, 122, 6, QStringLiteral("Код"), 9);
  label(d, 55, 125, 8, QStringLiteral("банка"), 9);
  box(d, 64, 122, 36, 7);
  label(d, 103, 122, 7, QStringLiteral("Счет"), 9);
  label(d, 103, 125, 3, QStringLiteral("N"), 9);
  box(d, 111, 122, 79, 7);
  label(d, 2, 135, 29, QStringLiteral("Расходы по переводу"), 9);
  label(d, 38, 135, 5, QStringLiteral("ПЛ"), 9);
  cross(d, 44, 135, true);
  label(d, 48, 135, 5, QStringLiteral("БН"), 9);
  cross(d, 54, 135, false);
  label(d, 58, 135, 10, QStringLiteral("ПЛ/БН"), 9);
  cross(d, 69, 135, false);
  label(d, 75, 135, 39, QStringLiteral("Комиссию списать со счета N"), 9);
  box(d, 115, 134, 75, 5);
  label(d, 2, 140, 55, QStringLiteral("Дата и номер паспорта сделки"));
  box(d, 58, 140, 132, 5);
  label(d, 2, 146, 12, QStringLiteral("Детали"), 11);
  label(d, 2, 150, 14, QStringLiteral("платежа"), 11);
  box(d, 17, 146, 173, 8);

  // The column titles and the classification rows.
  ChildBand1 = QuickRep.AddChild(DetailBand, 4);
  ChildBand1->Name = QStringLiteral("ChildBand1");
  ChildBand1->BeforePrint = [this](TQRBand&, bool& print) { print = Mode == 0 && classificationShown(0); };
  qrlSumma = ChildBand1->Add<TQRLabel>(0, ReportPixelsToMm(1), 10, ReportPixelsToMm(34), QStringLiteral("Сумма"));
  qrlSumma->Name = QStringLiteral("qrlSumma");
  qrlSumma->Font.Size = 8;
  qrlSumma->Font.Bold = true;
  qrlSumma->Alignment = TQRAlignment::taRightJustify;
  QRSubDetail1 = QuickRep.AddSubDetail(&ibqReport, 4);
  QRSubDetail1->Name = QStringLiteral("QRSubDetail1");
  QRSubDetail1->BeforePrint = [this](TQRBand&, bool& print) { print = Mode == 0 && classificationShown(ibqReport.RecNo() - 1); };
  QRSubDetail1->Add<TQRShape>(0, 0, QuickRep.ContentWidth(), 0.3, TQRShapeType::qrsHorLine);
  qrdbSummItem = value(QRSubDetail1, 0, 0, 10, "SUMMITEM", 9, ReportPixelsToMm(17));
  qrdbSummItem->Name = QStringLiteral("qrdbSummItem");
  qrdbSummItem->Alignment = TQRAlignment::taRightJustify;

  // The part filled by the bank, with the signatures.
  SummaryBand1 = QuickRep.AddBand(TQRBandType::rbSummary, 42);
  SummaryBand1->Name = QStringLiteral("SummaryBand1");
  SummaryBand1->BeforePrint = [this](TQRBand&, bool& print) {
    const bool empty = !ibqReport.Active() || ibqReport.IsEmpty();
    const bool offSystemWithout =
        !empty && fieldText(ibqReport, "VIEWOPERATION").trimmed() == QLatin1String("99") &&
        ibqReport.FieldByName(QStringLiteral("ARTICLE")).ValueAt(0).isNull();
    print = Mode != 0 || offSystemWithout;
  };
  TQRBand* s = SummaryBand1;
  hline(s, 0, 0, 190);
  label(s, 2, 0, 60, QStringLiteral("Заполняется банком"));
  label(s, 2, 6, 80, QStringLiteral("Сумма к перечислению/списанию:"));
  label(s, 2, 16, 80, QStringLiteral("Корреспондент банка/отправителя:"));
  label(s, 2, 22, 50, QStringLiteral("Дата валютирования"));
  label(s, 105, 22, 30, QStringLiteral("Подпись"));
  label(s, 10, 31, 30, QStringLiteral("Дебет счета"));
  label(s, 48, 31, 30, QStringLiteral("Кредит счета"));
  label(s, 79, 29, 12, QStringLiteral("Код"), 11);
  label(s, 79, 33, 15, QStringLiteral("валюты"), 11);
  label(s, 101, 31, 36, QStringLiteral("Сумма перевода"));
  label(s, 139, 29, 50, QStringLiteral("Эквивалент в белорусских"), 11);
  label(s, 139, 33, 20, QStringLiteral("рублях"), 11);
  box(s, 0, 28, 190, 14);
  ChildBand2 = QuickRep.AddChild(SummaryBand1, 31);
  ChildBand2->Name = QStringLiteral("ChildBand2");
  label(ChildBand2, 2, 3, 50, QStringLiteral("Подписи плательщика"));
  label(ChildBand2, 2, 18, 15, QStringLiteral("М.П."));
  label(ChildBand2, 95, 2, 50, QStringLiteral("Подпись исполнителя "));
  label(ChildBand2, 95, 13, 60, QStringLiteral("Дата исполнения банком"));
  label(ChildBand2, 95, 24, 40, QStringLiteral("Штамп банка"));
}

TfrmPlatPrint::~TfrmPlatPrint() { ibqReport.Close(); }

// The title band and the rows print unless the order is off-system ("99") and the row has no
// classification.
bool TfrmPlatPrint::classificationShown(int row) const {
  if (!ibqReport.Active() || ibqReport.IsEmpty() || row < 0) return false;
  const bool offSystem = fieldText(ibqReport, "VIEWOPERATION").trimmed() == QLatin1String("99");
  return !offSystem || !ibqReport.FieldByName(QStringLiteral("ARTICLE")).ValueAt(row).isNull();
}

void TfrmPlatPrint::BuildColumns() {
  if (columnsBuilt_) return;
  columnsBuilt_ = true;
  const bool fund = DM && DM->IsSocialFundBudget();
  for (const Column& c : kColumns)
    if (data::Field* f = ibqReport.FindField(QLatin1String(c.field))) {
      f->SetDisplayLabel(QString::fromUtf8(c.title));
      f->SetDisplayWidth(fund && QLatin1String(c.field) == QLatin1String("ITEM") ? 15 : c.width);
    }
  if (DM) DM->SetFundClassLabels(ibqReport);
  // In the display currency 933 the amounts print through the mask, a zero empty; otherwise
  // as the field shows them.
  const QString mask = DM && DM->CurrencyCode == 933 ? kAmountMask : QString();
  qrdbSummItem->Mask = mask;
  qrdbAllSumm->Mask = mask;

  double x = 170;  // report pixels
  for (const Column& c : kColumns) {
    if (fund && QLatin1String(c.field) == QLatin1String("Grp")) continue;
    data::Field* f = ibqReport.FindField(QLatin1String(c.field));
    if (!f) continue;
    const double w = f->DisplayWidth() * 3;
    TQRDBText* t = QRSubDetail1->Add<TQRDBText>(ReportPixelsToMm(x), 0, ReportPixelsToMm(w), ReportPixelsToMm(17),
                                                 f->FieldName());
    t->Name = QStringLiteral("qrdb") + f->FieldName();
    t->DataSet = &ibqReport;
    t->Font.Size = 9;
    t->Alignment = TQRAlignment::taCenter;
    TQRLabel* title = ChildBand1->Add<TQRLabel>(ReportPixelsToMm(x), ReportPixelsToMm(1), ReportPixelsToMm(w),
                                                ReportPixelsToMm(34), f->DisplayLabel());
    title->Name = QStringLiteral("qrl") + f->FieldName();
    title->Font.Size = 8;
    title->Font.Bold = true;
    title->Alignment = TQRAlignment::taCenter;
    x += w;
  }
  const double bandWidth = QuickRep.ContentWidth() * 96.0 / 25.4;
  qrdbSummItem->Left = ReportPixelsToMm(x);
  qrdbSummItem->Width = ReportPixelsToMm(bandWidth - x - 10);
  qrlSumma->Left = qrdbSummItem->Left;
  qrlSumma->Width = qrdbSummItem->Width;
}

void TfrmPlatPrint::PrintDoc(int docId, int mode) {
  Mode = mode;
  ibqReport.Close();
  ibqReport.ParamByName(QStringLiteral("ID")).SetAsInteger(docId);
  ibqReport.Open();
  BuildColumns();
  ibqReport.First();
  QuickRep.Preview(QStringLiteral("DefaultPrinter"), AppIniPath, TPrinterOrientation::poPortrait);
}
