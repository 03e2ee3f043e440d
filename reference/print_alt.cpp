#include "reference/print_alt.h"

#include "core/app_settings.h"
#include "core/dm.h"
#include "data/field.h"

namespace {

// The design is laid out at 60 % zoom; its units are report pixels of that design.
double units(double u) { return ReportPixelsToMm(u, 0.6); }

const QString kTitles[3] = {QStringLiteral("Извещение на изменение №"), QStringLiteral("Финансирование от ГГК №"),
                            QStringLiteral("Возврат средств")};

const QString kAltConstrSql = QStringLiteral(
    "select AA.DocNumber, A.Chapter, A.Organization, A.Section, A.SubSection, A.DView, A.Paragraph, A.Program, "
    "A.SubProgram, A.Article, A.SubArticle, A.Item, A.TotalSum AllSum, case when A.TotalSum < 0 then 'Списано' else "
    "'Зачислено' end OperKind, T.Name, AA.DocDate, AA.Assignment, A.PAYMENTCODE as AssignmentSymbol, A.VbsGrp, "
    "A.FS_TEXT from vt_AltConstractItem A join AltConstract AA on AA.Id = A.MasterId left outer join Bo T on "
    "T.Organization = A.Organization and T.FinId = AA.FinId where AA.Id = :DocId");
const QString kFReffSql = QStringLiteral(
    "select AA.DocNumber, A.Chapter, A.Organization, A.Section, A.SubSection, A.DView, A.Paragraph, A.Program, "
    "A.SubProgram, A.Article, A.SubArticle, A.Item, A.TotalSum AllSum, case when A.TotalSum < 0 then 'Списано' else "
    "'Зачислено' end OperKind, T.Name, AA.DocDate, AA.Reason Assignment, A.FS_TEXT from vt_FReffDocItems A join "
    "FReffDocs AA on AA.Id = A.MasterId left outer join BO T on T.Organization = A.Organization and T.FinId = "
    "AA.FinId where AA.Id = :DocId");
// A return's organisation code and name are the document's, not its lines'.
const QString kReturnSql = QStringLiteral(
    "select AA.DocNumber, A.Chapter, AA.Organization, A.Section, A.SubSection, A.DView, A.Paragraph, A.Program, "
    "A.SubProgram, A.Article, A.SubArticle, A.Item, A.TotalSum AllSum, case when A.TotalSum < 0 then 'Списано' else "
    "'Зачислено' end OperKind, T.Name, AA.DocDate, AA.Assignment, AA.VbsGrp, A.PAYMENTCODE as AssignmentSymbol, "
    "A.FS_TEXT from vt_DReturnItems A join dreturns AA on AA.Id = A.MasterId left outer join Bo T on T.Organization = "
    "AA.Organization and T.FinId = AA.FinId where AA.Id = :DocId");

struct Column {
  const char* field;
  const char* title;
  int width[3];  // by mode; 0: not a column in that mode
};
constexpr Column kColumns[] = {
    {"CHAPTER", "Гл", {5, 5, 5}},        {"ORGANIZATION", "УНК", {8, 8, 9}}, {"SECTION", "Рд", {5, 5, 5}},
    {"SUBSECTION", "ПРд", {7, 7, 7}},    {"DVIEW", "Вид", {7, 7, 7}},        {"PARAGRAPH", "Пар", {7, 7, 7}},
    {"PROGRAM", "Пр", {5, 5, 5}},        {"SUBPROGRAM", "ППр", {7, 7, 7}},   {"Grp", "Кт", {5, 5, 5}},
    {"ARTICLE", "Ст", {5, 5, 5}},        {"SUBARTICLE", "Пст", {7, 7, 7}},   {"ITEM", "Эл", {5, 5, 5}},
    {"ASSIGNMENTSYMBOL", "КПБ", {10, 0, 0}}, {"VBSGRP", "Группа", {15, 0, 18}}, {"FS_TEXT", "Средства", {15, 15, 15}},
};

constexpr double kItemBandUnits = 606;

}  // namespace

TfrmPrintAlt::TfrmPrintAlt() {
  const struct {
    data::Query* q;
    const char* name;
    const QString* sql;
  } queries[] = {{&ibqAltConstrItems, "ibqAltConstrItems", &kAltConstrSql},
                 {&ibqFReffDocItems, "ibqFReffDocItems", &kFReffSql},
                 {&ibqReturnItems, "ibqReturnItems", &kReturnSql}};
  for (const auto& e : queries) {
    e.q->Name = QLatin1String(e.name);
    if (DM) {
      e.q->Database = &DM->IBDB;
      e.q->Transaction = &DM->IBTransactRead;
    }
    e.q->SetSQL(*e.sql);
    e.q->AddField(QStringLiteral("Grp"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
    e.q->OnCalcFields = [](data::DataSet& d) {
      if (DM) DM->SetArticleGroup(d.FieldByName(QStringLiteral("ARTICLE")), d.FieldByName(QStringLiteral("Grp")));
    };
  }

  QuickRep.ReportTitle = QStringLiteral("Извещение на изменение");
  QuickRep.Page.Orientation = TPrinterOrientation::poLandscape;
  QuickRep.Page.TopMargin = 10;
  QuickRep.Page.BottomMargin = 10;
  QuickRep.Page.LeftMargin = 15;
  QuickRep.Page.RightMargin = 15;
  QuickRep.Font.Name = QStringLiteral("Arial");
  QuickRep.Font.Size = 10;
  // The orientation the preview kept when it closed last.
  const int kept = AppIni ? AppIni->ReadInteger(QStringLiteral("DefaultPrinter"), QStringLiteral("DefPrnOrient"), -1) : -1;
  if (kept == 1) QuickRep.Page.Orientation = TPrinterOrientation::poPortrait;
  if (kept == 2) QuickRep.Page.Orientation = TPrinterOrientation::poLandscape;

  DetailBand = QuickRep.AddBand(TQRBandType::rbDetail, 30);
  DetailBand->Name = QStringLiteral("DetailBand");
  qrlTitle = DetailBand->Add<TQRLabel>(86.4, 6.2, 60, 6);
  qrlTitle->Name = QStringLiteral("qrlTitle");
  qrlTitle->Font.Size = 12;
  qrlTitle->Font.Bold = true;
  qrlTitle->AutoSize = true;
  qrdbDocNumber = DetailBand->Add<TQRDBText>(148.2, 6.2, 30, 6, QStringLiteral("DOCNUMBER"));
  qrdbDocNumber->Font.Size = 12;
  qrdbDocNumber->Font.Bold = true;
  TQRLabel* za = DetailBand->Add<TQRLabel>(108.0, 11.0, 6, 6, QStringLiteral("за"));
  za->Font.Size = 12;
  za->Font.Bold = true;
  qrdbDocDate = DetailBand->Add<TQRDBText>(114.2, 11.0, 30, 6, QStringLiteral("DOCDATE"));
  qrdbDocDate->Font.Size = 12;
  qrdbDocDate->Font.Bold = true;
  qrlCurrency = DetailBand->Add<TQRLabel>(259.3, 3.5, 7, 5);
  qrlCurrency->Name = QStringLiteral("qrlCurrency");
  DetailBand->Add<TQRShape>(257.4, 2.1, 9.5, 7.7, TQRShapeType::qrsRectangle);
  DetailBand->Add<TQRLabel>(1.3, 18.1, 20, 5, QStringLiteral("Основание:"));
  qrdbAssignment = DetailBand->Add<TQRDBText>(22.0, 18.3, 243.2, 5, QStringLiteral("ASSIGNMENT"));
  qrdbAssignment->Name = QStringLiteral("qrdbAssignment");
  qrdbAssignment->WordWrap = true;
  qrdbAssignment->AutoStretch = true;
  // A blank when the trimmed text is empty; otherwise the text as stored, leading blanks kept.
  qrdbAssignment->OnPrint = [this](TQRPrintable&, QString& v) {
    const data::Field* f = query().Active() && !query().IsEmpty() ? query().FindField(QStringLiteral("ASSIGNMENT")) : nullptr;
    const QString stored = f ? f->AsString() : QString();
    v = stored.trimmed().isEmpty() ? QStringLiteral(" ") : stored;
  };

  ChildBandTitles = QuickRep.AddChild(DetailBand, 9.7);
  ChildBandTitles->Name = QStringLiteral("ChildBandTitles");
  ChildBandTitles->Frame.All();
  TQRLabel* kind = ChildBandTitles->Add<TQRLabel>(0.9, 0.4, 20.3, 9, QStringLiteral("Вид операции"));
  kind->Alignment = TQRAlignment::taCenter;
  kind->WordWrap = true;
  ChildBandTitles->Add<TQRLabel>(49.4, 0.4, 50, 5, QStringLiteral("Наименование организации"));
  for (double x : {21.4, 106.4}) ChildBandTitles->Add<TQRShape>(x, 0, 0.3, 9.7, TQRShapeType::qrsVertLine);

  ItemBand = QuickRep.AddSubDetail(nullptr, 10.6);
  ItemBand->Name = QStringLiteral("ItemBand");
  ItemBand->Frame.DrawBottom = ItemBand->Frame.DrawLeft = ItemBand->Frame.DrawRight = true;
  qrdbOperKind = ItemBand->Add<TQRDBText>(0.9, 1.8, 20.3, 5, QStringLiteral("OPERKIND"));
  qrdbName = ItemBand->Add<TQRDBText>(22.9, 1.3, 83.3, 5, QStringLiteral("NAME"));
  qrdbName->WordWrap = true;
  qrdbName->AutoStretch = true;
  for (double x : {21.4, 106.4}) ItemBand->Add<TQRShape>(x, 0, 0.3, 10.6, TQRShapeType::qrsVertLine);
  qrdbAllSum = ItemBand->Add<TQRDBText>(0, units(3), 10, units(17), QStringLiteral("ALLSUM"));
  qrdbAllSum->Name = QStringLiteral("qrdbAllSum");
  qrdbAllSum->Alignment = TQRAlignment::taRightJustify;
  qrdbAllSum->Mask = DM && DM->CurrencyCode == 974
                         ? QStringLiteral("###,###,###,###,##0.##;-###,###,###,###,##0.##;#;")
                         : QStringLiteral("###,###,###,###,##0.00;-###,###,###,###,##0.00;#;");
  qrlSumma = ChildBandTitles->Add<TQRLabel>(0, units(1), 10, units(10), QStringLiteral("Сумма"));
  qrlSumma->Name = QStringLiteral("qrlSumma");
  qrlSumma->Alignment = TQRAlignment::taCenter;

  SummaryBand = QuickRep.AddBand(TQRBandType::rbSummary, 15.4);
  SummaryBand->Name = QStringLiteral("SummaryBand");
  SummaryBand->Add<TQRLabel>(1.8, 4.4, 60, 5, QStringLiteral("Главный бухгалтер"));
}

TfrmPrintAlt::~TfrmPrintAlt() {
  for (data::Query* q : {&ibqAltConstrItems, &ibqFReffDocItems, &ibqReturnItems}) q->Close();
}

data::Query& TfrmPrintAlt::query() {
  switch (Mode) {
    case 1: return ibqFReffDocItems;
    case 2: return ibqReturnItems;
    default: return ibqAltConstrItems;
  }
}

void TfrmPrintAlt::PreviewDoc(int mode, int docId, TPrinterOrientation orientation) {
  if (mode < 0 || mode > 2) throw TQRError(QStringLiteral("Неизвестный вид документа для печати: %1").arg(mode));
  Mode = mode;
  qrlTitle->Caption = kTitles[mode];
  data::Query& q = query();
  for (TQRDBText* t : {qrdbDocNumber, qrdbDocDate, qrdbAssignment, qrdbOperKind, qrdbName, qrdbAllSum}) t->DataSet = &q;
  ItemBand->DataSet = &q;
  q.Close();
  q.ParamByName(QStringLiteral("DocId")).SetAsInteger(docId);
  q.Open();
  BuildReportColumns();
  q.First();
  QuickRep.Preview(QStringLiteral("DefaultPrinter"), AppIniPath, orientation);
}

double TfrmPrintAlt::AddReportColumn(double x, const char* field, const QString& title, int width) {
  const double w = 3.0 * width - 5;
  TQRDBText* t = ItemBand->Add<TQRDBText>(units(x), units(3), units(w), units(17), QLatin1String(field));
  t->Name = QStringLiteral("qrdb") + QLatin1String(field);
  t->DataSet = &query();
  t->Alignment = TQRAlignment::taCenter;
  TQRLabel* l = ChildBandTitles->Add<TQRLabel>(units(x), units(1), units(w), units(10), title);
  l->Name = QStringLiteral("qrl") + QLatin1String(field);
  l->Alignment = TQRAlignment::taCenter;
  ItemBand->Add<TQRShape>(units(x + w), 0, units(3), ItemBand->Height, TQRShapeType::qrsVertLine);
  ChildBandTitles->Add<TQRShape>(units(x + w), 0, units(3), ChildBandTitles->Height, TQRShapeType::qrsVertLine);
  return x + w + 3;
}

void TfrmPrintAlt::BuildReportColumns() {
  qrlCurrency->Caption = DM ? QString::number(DM->CurrencyCode) : QString();
  data::Query& q = query();
  if (DM) DM->SetFundClassLabels(q);
  const bool fund = DM && DM->IsSocialFundBudget();
  const bool groups = DM && DM->Budget == 7;
  double x = 243;  // the right edge of the item band's right-hand line
  for (const Column& c : kColumns) {
    int width = c.width[Mode];
    const QLatin1String name(c.field);
    if (width == 0 || !q.FindField(name)) continue;
    if (name == QLatin1String("VBSGRP") && !groups) continue;
    if (name == QLatin1String("Grp") && fund) continue;
    if (name == QLatin1String("ITEM") && fund) width = 17;
    QString title = QString::fromUtf8(c.title);
    if (name == QLatin1String("SUBARTICLE") && Mode == 1) title = QStringLiteral("ПСт");
    const data::Field* f = q.FindField(name);
    if (fund && f->DisplayLabel() != f->FieldName()) title = f->DisplayLabel();
    x = AddReportColumn(x, c.field, title, width);
  }
  qrdbAllSum->Left = units(x);
  qrdbAllSum->Width = units(kItemBandUnits - x - 5);
  qrlSumma->Left = qrdbAllSum->Left;
  qrlSumma->Width = qrdbAllSum->Width;
}
