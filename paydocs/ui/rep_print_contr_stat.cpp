#include "paydocs/ui/rep_print_contr_stat.h"

#include "core/app_settings.h"
#include "core/dm.h"
#include "reference/money/money_service.h"

namespace {

constexpr double kLine = 5;

}  // namespace

TfrmPrintContrStat::TfrmPrintContrStat() {
  DataSet = DM ? &DM->ibqPrintContStat : nullptr;
  ReportTitle = QStringLiteral("Заявление о проведенной процедуре закупки");
  Font.Name = QStringLiteral("DejaVu Sans");
  Font.Size = 9;
  const double width = ContentWidth();

  const auto centred = [&](TQRBand* band, double top, const QString& text, double size = 9, bool bold = false) {
    TQRLabel* l = band->Add<TQRLabel>(0, top, width, size > 9 ? 6 : kLine, text);
    l->Alignment = TQRAlignment::taCenter;
    l->Font.Size = size;
    l->Font.Bold = bold;
    return l;
  };
  const auto caption = [&](TQRBand* band, double left, double top, double w, const QString& text) {
    TQRLabel* l = band->Add<TQRLabel>(left, top, w, 4, text);
    l->Alignment = TQRAlignment::taCenter;
    l->Font.Size = 7;
    return l;
  };
  // A value on a ruled line from left to the right edge; a long one takes more lines and
  // pushes what follows down.
  const auto value = [&](TQRBand* band, double left, double top, const char* field) {
    TQRDBText* t = band->Add<TQRDBText>(left, top, width - left, kLine, QLatin1String(field));
    t->Frame.DrawBottom = true;
    t->WordWrap = true;
    t->AutoStretch = true;
    return t;
  };
  const auto text = [&](TQRBand* band, double left, double top, double w, const QString& caption) {
    return band->Add<TQRLabel>(left, top, w, kLine, caption);
  };

  Title = AddBand(TQRBandType::rbTitle, 44);
  Title->Name = QStringLiteral("Title");
  Title->StretchPushesDown = true;
  centred(Title, 2, QStringLiteral("ЗАЯВЛЕНИЕ"), 12, true);
  centred(Title, 9, QStringLiteral("о проведенной процедуре закупки"), 11, true);
  value(Title, 0, 18, "TREASURYNAME")->Alignment = TQRAlignment::taCenter;
  caption(Title, 0, 23, width,
          QStringLiteral("(наименование главного управления Министерства финансов по области (г. Минску), "
                         "его отдела (управления) или банка)"));
  text(Title, width - 60, 32, 34, QStringLiteral("Код валюты:"))->Alignment = TQRAlignment::taRightJustify;
  qrlCurr = Title->Add<TQRLabel>(width - 24, 32, 24, kLine);
  qrlCurr->Name = QStringLiteral("qrlCurr");

  Detail = AddBand(TQRBandType::rbDetail, 150);
  Detail->Name = QStringLiteral("Detail");
  Detail->StretchPushesDown = true;
  value(Detail, 0, 0, "ORGNAME");
  caption(Detail, 0, 5, width,
          QStringLiteral("(наименование заказчика (получателя бюджетных средств), осуществляющего закупку)"));
  text(Detail, 0, 11, 20, QStringLiteral("1. УНК"));
  value(Detail, 22, 11, "ORGANIZATION");
  text(Detail, 0, 18, 20, QStringLiteral("2. УНП"));
  value(Detail, 22, 18, "OWNERID");
  text(Detail, 0, 25, 62, QStringLiteral("3. Наименование предмета довора"));
  value(Detail, 64, 25, "REASON1");
  value(Detail, 0, 31, "REASON2");
  caption(Detail, 0, 36, width / 2, QStringLiteral("(с указанием краткого наименования закупаемых товаров,"));
  caption(Detail, width / 2, 36, width / 2, QStringLiteral("работ, услуг)"));
  text(Detail, 0, 42, 70, QStringLiteral("4. Вид примененной процедуры закупки"));
  value(Detail, 72, 42, "KINDBUYING");
  text(Detail, 0, 49, 8, QStringLiteral("5."));
  value(Detail, 8, 49, "BASISINFO");
  caption(Detail, 8, 54, width - 8,
          QStringLiteral("(основание заключения договора без применения процедур закупок)"));
  text(Detail, 0, 60, width, QStringLiteral("6. Результаты проведенной процедуры закупки:"));
  text(Detail, 0, 66, width, QStringLiteral("6.1. реквизиты выбранного поставщика (подрядчика, исполнителя)"));
  value(Detail, 0, 72, "PROVIDERNAME");
  caption(Detail, 0, 77, width, QStringLiteral("(наименование поставщика (подрядчика, исполнителя))"));
  value(Detail, 0, 82, "COUNTRY");
  caption(Detail, 0, 87, width, QStringLiteral("(страна поставщика (подрядчика, исполнителя))"));
  text(Detail, 0, 92, 26, QStringLiteral("Банк:"));
  TQRDBText* bank = Detail->Add<TQRDBText>(28, 92, 40, kLine, QStringLiteral("BANKCODEPROVIDER"));
  bank->Frame.DrawBottom = true;
  TQRDBText* account = Detail->Add<TQRDBText>(72, 92, width - 72, kLine, QStringLiteral("ACCOUNTPROVIDER"));
  account->Frame.DrawBottom = true;
  caption(Detail, 28, 97, 40, QStringLiteral("(код банка)"));
  caption(Detail, 72, 97, width - 72, QStringLiteral("(расчетный счет)"));
  text(Detail, 0, 103, width, QStringLiteral("6.2. сведения о цене предложения поставщика (подрядчика, исполнителя)"));
  TQRDBText* total = value(Detail, 0, 109, "TOTALSUM");
  total->Mask = QStringLiteral("#,##0.00");
  total->WordWrap = false;
  lblSumWrite = Detail->Add<TQRLabel>(0, 115, width, 2 * kLine);
  lblSumWrite->Name = QStringLiteral("lblSumWrite");
  lblSumWrite->WordWrap = true;
  lblSumWrite->AutoStretch = true;
  lblSumWrite->Frame.DrawBottom = true;
  lblSumWrite->OnPrint = [this](TQRPrintable&, QString& v) { lblSumWritePrint(v); };
  caption(Detail, 0, 125, width / 2, QStringLiteral("(в белорусских"));
  caption(Detail, width / 2, 125, width / 2, QStringLiteral("рублях или иностранной валюте)"));
  text(Detail, 0, 131, width, QStringLiteral("6.3. порядок расчетов и условия поставки"));
  value(Detail, 0, 137, "CALCULATIONINFO");
  caption(Detail, 0, 142, width, QStringLiteral("(порядок расчетов, сроки и условия поставки)"));

  Summary = AddBand(TQRBandType::rbSummary, 34);
  Summary->Name = QStringLiteral("Summary");
  const auto signature = [&](double top, const QString& who) {
    text(Summary, 0, top, 50, who);
    Summary->Add<TQRShape>(55, top + kLine, 40, 0.3, TQRShapeType::qrsHorLine);
    Summary->Add<TQRShape>(105, top + kLine, width - 105, 0.3, TQRShapeType::qrsHorLine);
    caption(Summary, 55, top + kLine + 0.5, 40, QStringLiteral("(подпись)"));
    caption(Summary, 105, top + kLine + 0.5, width - 105, QStringLiteral("(инициалы, фамилия)"));
  };
  signature(4, QStringLiteral("Руководитель"));
  signature(19, QStringLiteral("Главный бухгалтер"));
}

void TfrmPrintContrStat::lblSumWritePrint(QString& value) {
  const double sum = DataSet && DataSet->Active() && !DataSet->IsEmpty()
                         ? DataSet->FieldByName(QStringLiteral("TOTALSUM")).AsFloat()
                         : 0;
  value = DM && DM->CurrencyCode == 974 ? money::AmountInWordsNoKopecks(sum) : money::AmountInWords(sum);
}

void TfrmPrintContrStat::ShowReport(int id) {
  TfrmPrintContrStat report;
  report.qrlCurr->Caption = QString::number(DM->CurrencyCode);
  data::Query& q = DM->ibqPrintContStat;
  struct CloseQuery {
    data::Query& q;
    ~CloseQuery() { q.Close(); }
  } close{q};
  q.Close();
  q.ParamByName(QStringLiteral("DocId")).SetAsInteger(id);
  q.ParamByName(QStringLiteral("ISCURRACTIVE")).SetAsInteger(0);
  q.Open();
  report.Preview(QStringLiteral("DefaultPrinter"), AppIniPath, TPrinterOrientation::poPortrait);
}
