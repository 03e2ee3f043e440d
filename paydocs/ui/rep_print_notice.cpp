#include "paydocs/ui/rep_print_notice.h"

#include "core/app_settings.h"
#include "core/dm.h"

namespace {

// The table's columns: title, field, width in millimetres.
const struct {
  const char* title;  // UTF-8
  const char* field;
  double width;
} kColumns[] = {
    {"Вид операции", "OPERKIND", 28}, {"Сумма", "ALLSUM", 30}, {"Гл", "CHAPTER", 11},  {"УНК", "ORGANIZATION", 13},
    {"Рд", "SECTION", 10},            {"ПРд", "SUBSECTION", 11}, {"Вид", "DVIEW", 10},  {"Пар", "PARAGRAPH", 11},
    {"Пр", "PROGRAM", 10},            {"ППр", "SUBPROGRAM", 11}, {"Кт", "GRP", 10},     {"Ст", "ARTICLE", 11},
    {"ПСт", "SUBARTICLE", 12},        {"Эл", "ITEM", 12},
};

constexpr double kRow = 6;

}  // namespace

TfrmPrintNotice::TfrmPrintNotice() {
  DataSet = DM ? &DM->ibqPrintNotice : nullptr;
  ReportTitle = QStringLiteral("Заявка на проведение небанковских операций");
  Font.Name = QStringLiteral("DejaVu Sans");
  Font.Size = 9;
  const double width = ContentWidth();

  QRBand3 = AddBand(TQRBandType::rbTitle, 30);
  QRBand3->Name = QStringLiteral("QRBand3");
  const auto centred = [&](TQRBand* band, double top, const QString& text, bool bold) {
    TQRLabel* l = band->Add<TQRLabel>(0, top, width, 6, text);
    l->Alignment = TQRAlignment::taCenter;
    l->Font.Size = 11;
    l->Font.Bold = bold;
    return l;
  };
  centred(QRBand3, 2, QStringLiteral("Обращение получателя бюджетных средств "), true);
  centred(QRBand3, 8, QStringLiteral("о необходимости проведения корректировки расходов бюджета "), true);
  lblTitle = centred(QRBand3, 15, QString(), false);
  lblTitle->Name = QStringLiteral("lblTitle");
  QRBand3->Add<TQRLabel>(width - 60, 23, 34, 5, QStringLiteral("Код валюты:"))->Alignment = TQRAlignment::taRightJustify;
  qrlCurr = QRBand3->Add<TQRLabel>(width - 24, 23, 24, 5);
  qrlCurr->Name = QStringLiteral("qrlCurr");
  QRBand3->BeforePrint = [this](TQRBand&, bool& print) { QRBand3BeforePrint(print); };

  ColumnHeader = AddBand(TQRBandType::rbColumnHeader, 40);
  const auto line = [&](double top, const QString& caption, const char* field) {
    ColumnHeader->Add<TQRLabel>(0, top, 52, 5, caption)->Font.Bold = true;
    TQRDBText* t = ColumnHeader->Add<TQRDBText>(54, top, width - 54, 5, QLatin1String(field));
    t->WordWrap = true;
    t->AutoStretch = true;
  };
  line(1, QStringLiteral("Основание:"), "ASSIGNMENT");
  line(8, QStringLiteral("Наименование организации:"), "NAME");
  line(15, QStringLiteral("Вид бюджета:"), "BUDGETNAME");
  ColumnHeader->Add<TQRLabel>(0, 23, width, 5, QStringLiteral("по следующим кодам классификации расходов бюджета:"));
  double left = 0;
  for (const auto& c : kColumns) {
    TQRLabel* title = ColumnHeader->Add<TQRLabel>(left, 40 - 2 * kRow + 1, c.width, 2 * kRow - 1, QString::fromUtf8(c.title));
    title->Alignment = TQRAlignment::taCenter;
    title->WordWrap = true;
    title->Frame.All();
    left += c.width;
  }

  Detail = AddBand(TQRBandType::rbDetail, kRow);
  left = 0;
  for (const auto& c : kColumns) {
    TQRDBText* cell = Detail->Add<TQRDBText>(left, 0, c.width, kRow, QLatin1String(c.field));
    cell->Frame.All();
    cell->Alignment = QLatin1String(c.field) == QLatin1String("OPERKIND") ? TQRAlignment::taLeftJustify
                                                                          : TQRAlignment::taRightJustify;
    if (QLatin1String(c.field) == QLatin1String("ALLSUM")) cell->Mask = QStringLiteral("#,##0.00");
    left += c.width;
  }

  Summary = AddBand(TQRBandType::rbSummary, 2);
  Summary->Add<TQRShape>(0, 0, left, 0.5, TQRShapeType::qrsHorLine);
}

void TfrmPrintNotice::QRBand3BeforePrint(bool& printBand) {
  printBand = true;
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) {
    lblTitle->Caption.clear();
    return;
  }
  lblTitle->Caption = QStringLiteral("№ %1 от %2")
                          .arg(DataSet->FieldByName(QStringLiteral("DOCNUMBER")).AsInteger())
                          .arg(DataSet->FieldByName(QStringLiteral("DOCDATE")).AsDate().toString(QStringLiteral("dd.MM.yyyy")));
}

void TfrmPrintNotice::ShowReport(int id) {
  TfrmPrintNotice report;
  report.qrlCurr->Caption = QString::number(DM->CurrencyCode);
  data::Query& q = DM->ibqPrintNotice;
  struct CloseQuery {
    data::Query& q;
    ~CloseQuery() { q.Close(); }
  } close{q};
  q.Close();
  q.ParamByName(QStringLiteral("Id")).SetAsInteger(id);
  q.Open();
  report.Preview(QStringLiteral("DefaultPrinter"), AppIniPath, TPrinterOrientation::poPortrait);
}
