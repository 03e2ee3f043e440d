#include "reference/rep_fin_kart.h"

#include "core/app_settings.h"
#include "core/dm.h"
#include "data/field.h"

const QString kRepMask2 = QStringLiteral("###,###,###,###,##0.00;-###,###,###,###,##0.00;#;");
const QString kRepMask3 = QStringLiteral("###,###,###,###,##0.000;-###,###,###,###,##0.000;#;");
const QString kRepMask4 = QStringLiteral("###,###,###,###,##0.0000;-###,###,###,###,##0.0000;#;");

namespace {

const char* const kCodes[] = {"SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM",
                              "SUBPROGRAM", "ARTICLE", "SUBARTICLE", "ITEM"};

void setUpPage(TQuickRep& report) {
  report.Page.TopMargin = 10;
  report.Page.BottomMargin = 10;
  report.Page.LeftMargin = 10;
  report.Page.RightMargin = 10;
  report.Font.Name = QStringLiteral("Arial");
  report.Font.Size = 7;
  const int kept = AppIni ? AppIni->ReadInteger(QStringLiteral("DefaultPrinter"), QStringLiteral("DefPrnOrient"), -1) : -1;
  if (kept == 1) report.Page.Orientation = TPrinterOrientation::poPortrait;
  if (kept == 2) report.Page.Orientation = TPrinterOrientation::poLandscape;
}

bool is933() { return DM && DM->CurrencyCode == 933; }

double valueOf(const data::DataSet& set, const QString& name) {
  if (!set.Active() || set.IsEmpty()) return 0;
  const data::Field* f = set.FindField(name);
  return f && !f->IsNull() ? f->AsFloat() : 0;
}

Currency currencyOf(const data::DataSet& set, const QString& name) {
  if (!set.Active() || set.IsEmpty()) return 0;
  const data::Field* f = set.FindField(name);
  return f && !f->IsNull() ? f->AsCurrency() : 0;
}

QString textOf(const data::DataSet& set, const char* name) {
  if (!set.Active() || set.IsEmpty()) return {};
  const data::Field* f = set.FindField(QLatin1String(name));
  return f ? f->AsString() : QString();
}

QString cut(QString text, int width) {
  if (text.size() > width) text.truncate(width);
  return text;
}

TQRLabel* cell(TQRBand* band, double left, double top, double width, double height, const QString& caption = {},
               TQRAlignment alignment = TQRAlignment::taLeftJustify) {
  TQRLabel* l = band->Add<TQRLabel>(left, top, width, height, caption);
  l->Alignment = alignment;
  return l;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Financing and balances

TfrmRepFin::TfrmRepFin() {
  ibqRepFin.Name = QStringLiteral("ibqRepFin");
  if (DM) {
    ibqRepFin.Database = &DM->IBDB;
    ibqRepFin.Transaction = &DM->IBTransactRead;
  }
  const QString proc = QStringLiteral(
      "sp_rp_fin (:SetID, :FinID, :CHAPTER, :ORGANIZATION, :SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, "
      ":SUBPROGRAM, :ARTICLE, :SUBARTICLE, :ITEM, :EDATE, :OwnerId, :MODE)");
  QStringList amounts;
  for (const char* kind : {"", "R", "V", "I", "Q"}) {
    amounts << QStringLiteral("ALLYEAR%1").arg(QLatin1String(kind));
    for (int q = 1; q <= 4; ++q) amounts << QStringLiteral("QUARTER%1%2").arg(q).arg(QLatin1String(kind));
  }
  amounts << QStringLiteral("SALDO");
  for (int q = 1; q <= 4; ++q) amounts << QStringLiteral("SALDO%1").arg(q);
  QStringList sums;
  for (const QString& a : amounts) sums << QStringLiteral("sum(%1) as %1").arg(a);
  ibqRepFin.SetSQL(QStringLiteral("select FINID, CHAPTER, ORGANIZATION, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                                  "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, %1, CHPNAME, ORGNAME, FDNAME from %2 "
                                  "where :ORGANIZATION <> -1\nunion all\n"
                                  "select FINID, cast(null as integer), ORGANIZATION, 9999, 9999, 9999, 9999, 9999, 9999, "
                                  "9999, 9999, 9999, %3, cast(null as varchar(255)), max(ORGNAME), max(FDNAME) from %2 "
                                  "where :ORGANIZATION = -1 and SECTION = 9999 and SUBSECTION = 9999 and DVIEW = 9999 and "
                                  "PARAGRAPH = 9999 and PROGRAM = 9999 and SUBPROGRAM = 9999 and ARTICLE = 9999 and "
                                  "SUBARTICLE = 9999 and ITEM = 9999 group by FINID, ORGANIZATION")
                       .arg(amounts.join(QStringLiteral(", ")), proc, sums.join(QStringLiteral(", "))));
  for (int q = 0; q <= 4; ++q)
    ibqRepFin.AddField(q == 0 ? QStringLiteral("TotalAll") : QStringLiteral("TotalQ%1").arg(q), data::FieldType::Float, 0,
                       data::FieldKind::Calculated);
  ibqRepFin.OnCalcFields = [](data::DataSet& d) {
    const auto v = [&d](const QString& n) { return valueOf(d, n); };
    d.FieldByName(QStringLiteral("TotalAll"))
        .SetAsFloat(v(QStringLiteral("ALLYEARR")) - v(QStringLiteral("ALLYEARV")) + v(QStringLiteral("ALLYEARI")));
    for (int q = 1; q <= 4; ++q)
      d.FieldByName(QStringLiteral("TotalQ%1").arg(q))
          .SetAsFloat(v(QStringLiteral("QUARTER%1R").arg(q)) - v(QStringLiteral("QUARTER%1V").arg(q)) +
                      v(QStringLiteral("QUARTER%1I").arg(q)));
  };
  AmountMask = DM && DM->CurrencyCode == 974 ? kRepMask3 : kRepMask4;

  TQuickRep& r = qrRep4;
  setUpPage(r);
  r.DataSet = &ibqRepFin;
  r.PrintIfEmpty = false;
  r.ReportTitle = QStringLiteral("Отчет о финансировании и остатках");
  const bool fund = DM && DM->IsSocialFundBudget();

  TQRBand* page = r.AddBand(TQRBandType::rbPageHeader, 6);
  page->Name = QStringLiteral("PageHeaderBand1");
  TQRSysData* number = page->Add<TQRSysData>(150, 0, 20, 5, TQRSysDataType::qrsPageNumber);
  number->Alignment = TQRAlignment::taRightJustify;
  cell(page, 171, 0, 8, 5, QStringLiteral("Лист"));
  qrlCurr = cell(page, 180, 0, 10, 5, DM ? QString::number(DM->CurrencyCode) : QString(), TQRAlignment::taCenter);
  qrlCurr->Name = QStringLiteral("qrlCurr");
  page->Frame.DrawBottom = true;

  TQRBand* title = r.AddBand(TQRBandType::rbTitle, 8);
  title->Name = QStringLiteral("TitleBand1");
  cell(title, 0, 1, 110, 6, QStringLiteral("Отчет о финансировании и остатках средств по состоянию на "),
       TQRAlignment::taRightJustify)->Font.Bold = true;
  qrlDate = cell(title, 110, 1, 30, 6);
  qrlDate->Name = QStringLiteral("qrlDate");
  qrlDate->Font.Bold = true;
  r.BeforePrint = [this](TQuickRep&, bool&) {
    const data::Param* e = ibqRepFin.GetParams().FindParam(QStringLiteral("EDATE"));
    qrlDate->Caption = e ? e->Value.toDate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    lastRowIsTotal_ = false;
    if (ibqRepFin.Active() && !ibqRepFin.IsEmpty()) {
      const int at = ibqRepFin.RecNo();
      ibqRepFin.Last();
      lastRowIsTotal_ = totalRow();
      ibqRepFin.SetRecNo(at);
    }
  };

  GroupHeader = r.AddGroup(QStringLiteral("FINID;CHAPTER;ORGANIZATION"), 16);
  GroupHeader->Name = QStringLiteral("QRGroup1");
  GroupHeader->ForceNewPage = true;
  cell(GroupHeader, 0, 1, 10, 5, QStringLiteral("Унк"));
  GroupHeader->Add<TQRDBText>(10, 1, 20, 5, QStringLiteral("ORGANIZATION"));
  GroupHeader->Add<TQRDBText>(30, 1, 140, 5, QStringLiteral("ORGNAME"));
  TQRLabel* chapter = cell(GroupHeader, 0, 6, 10, 5, QStringLiteral("Глава"));
  chapter->Name = QStringLiteral("qrlChapter");
  GroupHeader->Add<TQRDBText>(10, 6, 20, 5, QStringLiteral("CHAPTER"));
  GroupHeader->Add<TQRDBText>(30, 6, 140, 5, QStringLiteral("CHPNAME"));
  cell(GroupHeader, 0, 11, 10, 5, QStringLiteral("ФО"));
  GroupHeader->Add<TQRDBText>(10, 11, 20, 5, QStringLiteral("FINID"));
  GroupHeader->Add<TQRDBText>(30, 11, 140, 5, QStringLiteral("FDNAME"));
  cell(GroupHeader, 172, 11, 18, 5, QStringLiteral("тыс.руб."), TQRAlignment::taRightJustify);
  TQRShape* rule = GroupHeader->Add<TQRShape>(0, 0, 190, 0.3, TQRShapeType::qrsHorLine);
  rule->Name = QStringLiteral("qrsTotalRule");
  // A total row (no chapter) starts no page, is ruled above and leaves "Глава" empty.
  GroupHeader->BeforePrint = [this, chapter, rule](TQRBand& band, bool&) {
    const bool total = totalRow();
    band.ForceNewPage = !total;
    rule->Enabled = total;
    chapter->Caption = total ? QString() : QStringLiteral("Глава");
  };
  TQRBand* heads = r.AddChild(GroupHeader, 9);
  heads->Name = QStringLiteral("ChildBand1");
  heads->Frame.All();
  const QString social[] = {QStringLiteral("Рд"), QStringLiteral("ПРд"), QStringLiteral("Цл"),  QStringLiteral("Вид"),
                            QStringLiteral("Пр"), QStringLiteral("Гр"),  QStringLiteral("ПГр"), QStringLiteral("Ст"),
                            QStringLiteral("Пст")};
  const QString plain[] = {QStringLiteral("Рд"), QStringLiteral("ПРд"), QStringLiteral("Вид"), QStringLiteral("Прг"),
                           QStringLiteral("Пр"), QStringLiteral("ПП"),  QStringLiteral("Ст"),  QStringLiteral("ПСт"),
                           QStringLiteral("Эл")};
  for (int i = 0; i < 9; ++i) cell(heads, i * 7.0, 2, 7, 5, fund ? social[i] : plain[i], TQRAlignment::taCenter);
  cell(heads, 63, 0, 18, 4.5, QStringLiteral("Вид"), TQRAlignment::taCenter);
  cell(heads, 63, 4.5, 18, 4.5, QStringLiteral("операции"), TQRAlignment::taCenter);
  cell(heads, 81, 2, 25, 5, QStringLiteral("Всего на год"), TQRAlignment::taCenter);
  cell(heads, 106, 0, 84, 4.5, QStringLiteral("в том числе"), TQRAlignment::taCenter);
  for (int q = 1; q <= 4; ++q)
    cell(heads, 106 + (q - 1) * 21.0, 4.5, 21, 4.5, QStringLiteral("%1 квартал").arg(q), TQRAlignment::taCenter);

  struct Line {
    const char* caption;
    QString all;
    QString quarter;  // with %1 for the quarter
  };
  const Line lines[] = {{"Ут. план", QStringLiteral("ALLYEAR"), QStringLiteral("QUARTER%1")},
                        {"Касс. расх.", QStringLiteral("TotalAll"), QStringLiteral("TotalQ%1")},
                        {"Вост. ср-в", QStringLiteral("ALLYEARV"), QStringLiteral("QUARTER%1V")},
                        {"Испр. пр.", QStringLiteral("ALLYEARI"), QStringLiteral("QUARTER%1I")},
                        {"Зачеты", QStringLiteral("ALLYEARQ"), QStringLiteral("QUARTER%1Q")},
                        {"Остаток", QStringLiteral("SALDO"), QStringLiteral("SALDO%1")}};
  TQRBand* detail = r.AddBand(TQRBandType::rbDetail, 6 * 4.5);
  detail->Name = QStringLiteral("DetailBand1");
  detail->Frame.DrawBottom = true;
  for (int i = 0; i < 9; ++i) {
    TQRLabel* code = cell(detail, i * 7.0, 0, 7, 4.5, {}, TQRAlignment::taCenter);
    code->Name = QStringLiteral("qrlCode%1").arg(QLatin1String(kCodes[i]));
    code->OnPrint = [this, i](TQRPrintable&, QString& v) { v = CodeText(ibqRepFin, i); };
  }
  TQRBand* summary = r.AddBand(TQRBandType::rbSummary, 6 * 4.5 + 5);
  SummaryBand = summary;
  summary->Name = QStringLiteral("SummaryBand1");
  summary->Frame.DrawTop = true;
  cell(summary, 0, 0, 30, 5, QStringLiteral("Итого:"))->Font.Bold = true;
  summary->BeforePrint = [this](TQRBand&, bool& print) { print = lastRowIsTotal_; };
  for (int l = 0; l < 6; ++l) {
    const Line& line = lines[l];
    const double top = l * 4.5;
    cell(detail, 63, top, 18, 4.5, QString::fromUtf8(line.caption));
    cell(summary, 63, top + 5, 18, 4.5, QString::fromUtf8(line.caption));
    for (int q = 0; q <= 4; ++q) {
      const QString field = q == 0 ? line.all : line.quarter.arg(q);
      const double left = q == 0 ? 81 : 106 + (q - 1) * 21.0;
      const double width = q == 0 ? 25 : 21;
      const int chars = q == 0 ? 17 : 16;
      TQRLabel* amount = cell(detail, left, top, width, 4.5, {}, TQRAlignment::taRightJustify);
      amount->Name = QStringLiteral("qrl") + field;
      amount->OnPrint = [this, field, chars](TQRPrintable&, QString& v) { v = AmountText(valueOf(ibqRepFin, field), chars); };
      // The summary sums the rows it follows, kept here exactly.
      auto sum = std::make_shared<Currency>(0);
      detail->AfterPrint = [prev = detail->AfterPrint, sum, field, this](TQRBand& b, bool printed) {
        if (prev) prev(b, printed);
        if (printed) *sum += currencyOf(ibqRepFin, field);
      };
      TQRLabel* total = cell(summary, left, top + 5, width, 4.5, {}, TQRAlignment::taRightJustify);
      total->OnPrint = [this, sum, chars](TQRPrintable&, QString& v) { v = AmountText(CurrencyToDouble(*sum), chars); };
      r.BeforePrint = [prev = r.BeforePrint, sum](TQuickRep& rep, bool& go) {
        if (prev) prev(rep, go);
        *sum = 0;
      };
    }
  }
}

TfrmRepFin::~TfrmRepFin() { ibqRepFin.Close(); }

bool TfrmRepFin::totalRow() const {
  if (!ibqRepFin.Active() || ibqRepFin.IsEmpty()) return false;
  const data::Field* f = ibqRepFin.FindField(QStringLiteral("CHAPTER"));
  return f && f->IsNull();
}

QString TfrmRepFin::CodeText(const data::DataSet& row, int column) {
  const QString text = textOf(row, kCodes[column]);
  if (text != QLatin1String("9999")) return text;
  if (column == 0 || textOf(row, kCodes[column - 1]) != QLatin1String("9999")) return QStringLiteral("Ит.");
  return {};
}

QString TfrmRepFin::AmountText(double value, int width) const {
  const QString text = is933() ? FormatFloat(kRepMask2, RoundMoney(value)) : FormatFloat(AmountMask, value);
  return cut(text, width);
}

// ---------------------------------------------------------------------------------------------
// The card

TfrmRepKart::TfrmRepKart() {
  QRep20.Name = QStringLiteral("QRep20");
  if (DM) {
    QRep20.Database = &DM->IBDB;
    QRep20.Transaction = &DM->IBTransactRead;
  }
  QRep20.SetSQL(QStringLiteral(
      "select * from sp_rp_kart (:SetID, :FinID, :CHAPTER, :ORGANIZATION, :SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, "
      ":PROGRAM, :SUBPROGRAM, :ARTICLE, :SUBARTICLE, :ITEM, :BDATE, :EDATE, :OWNERID, :MODE)"));
  const bool optional = DM && DM->CurrencyCode == 974;
  AmountMask = optional ? kRepMask3 : kRepMask4;
  TotalFormat = optional ? kRepMask3 : kRepMask2;
  const bool fund = DM && DM->IsSocialFundBudget();

  TQuickRep& r = qrRep5;
  setUpPage(r);
  r.DataSet = &QRep20;
  r.PrintIfEmpty = false;
  r.ReportTitle = QStringLiteral("Карточка учета ассигнований и финансирования");

  TQRBand* page = r.AddBand(TQRBandType::rbPageHeader, 6);
  page->Name = QStringLiteral("PageHeaderBand1");
  TQRSysData* number = page->Add<TQRSysData>(150, 0, 20, 5, TQRSysDataType::qrsPageNumber);
  number->Alignment = TQRAlignment::taRightJustify;
  cell(page, 171, 0, 8, 5, QStringLiteral("Лист"));
  qrlCurr = cell(page, 180, 0, 10, 5, DM ? QString::number(DM->CurrencyCode) : QString(), TQRAlignment::taCenter);
  qrlCurr->Name = QStringLiteral("qrlCurr");

  const QString classification = QStringLiteral(
      "FINID;CHAPTER;ORGANIZATION;SECTION;SUBSECTION;DVIEW;PARAGRAPH;PROGRAM;SUBPROGRAM;ARTICLE;SUBARTICLE;ITEM");
  TQRGroup* line = r.AddGroup(classification, 12 * 4.5 + 22);
  line->Name = QStringLiteral("QRGroup1");
  line->ForceNewPage = true;
  TQRLabel* head = cell(line, 0, 0, 190, 6, QStringLiteral("Карточка учета ассигнований и финансирования"),
                        TQRAlignment::taCenter);
  head->Font.Bold = true;
  head->Font.Size = 10;
  qrlPeriod = cell(line, 0, 6, 190, 5, {}, TQRAlignment::taCenter);
  qrlPeriod->Name = QStringLiteral("qrlPeriod");
  struct Code {
    const char* caption;
    const char* social;
    const char* code;
    const char* name;
  };
  const Code codes[] = {{"Фин. орган", nullptr, "FINID", "FDNAME"},
                        {"Глава", nullptr, "CHAPTER", "CHPNAME"},
                        {"Организация", nullptr, "ORGANIZATION", "ORGNAME"},
                        {"Раздел", nullptr, "SECTION", "SECNAME"},
                        {"Подраздел", nullptr, "SUBSECTION", "SSECNAME"},
                        {"Вид", "Цель:", "DVIEW", "VIEWNAME"},
                        {"Параграф", "Вид:", "PARAGRAPH", "PRGNAME"},
                        {"Программа", "Программа:", "PROGRAM", "PROGRAMNAME"},
                        {"Подпрограмма", "Группа:", "SUBPROGRAM", "SPROGRAMNAME"},
                        {"Статья", "Подгруппа:", "ARTICLE", "ARTNAME"},
                        {"Подстатья", "Статья:", "SUBARTICLE", "SARTNAME"},
                        {"Элемент", "Подст.+Элем:", "ITEM", "ITEMNAME"}};
  for (int i = 0; i < 12; ++i) {
    const double top = 12 + i * 4.5;
    cell(line, 0, top, 28, 4.5, QString::fromUtf8(fund && codes[i].social ? codes[i].social : codes[i].caption));
    line->Add<TQRDBText>(28, top, 20, 4.5, QLatin1String(codes[i].code));
    line->Add<TQRDBText>(48, top, 142, 4.5, QLatin1String(codes[i].name));
  }
  const double headsTop = 12 + 12 * 4.5 + 1;
  const struct {
    double left, width;
    const char *top, *bottom;
  } heads[] = {{0, 20, "Дата", nullptr},           {20, 18, "Ном.док.", nullptr},     {38, 22, "Вид ", "операции"},
               {60, 26, "Остаток", "ассигнований"}, {86, 26, "Профинанси-", "ровано"}};
  for (const auto& h : heads) {
    cell(line, h.left, headsTop, h.width, 4.5, QString::fromUtf8(h.top), TQRAlignment::taCenter)->Frame.All();
    cell(line, h.left, headsTop + 4.5, h.width, 4.5, h.bottom ? QString::fromUtf8(h.bottom) : QString(),
         TQRAlignment::taCenter)->Frame.All();
  }
  cell(line, 112, headsTop, 66, 4.5, QStringLiteral("Ассигнования и их изменения"), TQRAlignment::taCenter)->Frame.All();
  for (int q = 1; q <= 4; ++q)
    cell(line, 112 + (q - 1) * 16.5, headsTop + 4.5, 16.5, 4.5, QStringLiteral("%1 квартал").arg(q), TQRAlignment::taCenter)
        ->Frame.All();
  cell(line, 178, headsTop + 4.5, 12, 4.5, QStringLiteral("тыс.руб."), TQRAlignment::taRightJustify);
  line->BeforePrint = [this](TQRBand&, bool&) {
    AllocBalance = 0;
    YearFinanced = 0;
  };

  TQRGroup* month = r.AddGroup(classification + QStringLiteral(";MONTH1"), 0);
  month->Name = QStringLiteral("QRGroup2");

  const auto isPlan = [this] { return textOf(QRep20, "FLAG") == QLatin1String("1"); };
  TQRBand* detail = r.AddBand(TQRBandType::rbDetail, 4.5);
  detail->Name = QStringLiteral("DetailBand1");
  TQRLabel* date = cell(detail, 0, 0, 20, 4.5);
  date->Name = QStringLiteral("qrlDate");
  date->OnPrint = [this, isPlan](TQRPrintable&, QString& v) {
    if (isPlan()) v.clear();
    else if (textOf(QRep20, "DOCNUM") == QLatin1String("-1")) v = QStringLiteral("С нач. года");
    else v = QRep20.FieldByName(QStringLiteral("DATEINSERT")).AsDate().toString(QStringLiteral("dd.MM.yyyy"));
  };
  TQRLabel* doc = cell(detail, 20, 0, 18, 4.5, {}, TQRAlignment::taCenter);
  doc->Name = QStringLiteral("qrlDocNum");
  doc->OnPrint = [this](TQRPrintable&, QString& v) {
    v = textOf(QRep20, "DOCNUM");
    if (v == QLatin1String("-1")) v.clear();
  };
  TQRLabel* operation = cell(detail, 38, 0, 22, 4.5);
  operation->Name = QStringLiteral("qrlOperation");
  operation->OnPrint = [this, isPlan](TQRPrintable&, QString& v) {
    v = isPlan() ? QStringLiteral("План")
                 : (textOf(QRep20, "FLAG2") == QLatin1String("4") ? QStringLiteral("Взаимозачет") : QStringLiteral("Пл.поруч."));
  };
  TQRLabel* balance = cell(detail, 60, 0, 26, 4.5, {}, TQRAlignment::taRightJustify);
  balance->Name = QStringLiteral("qrlBalance");
  balance->OnPrint = [this](TQRPrintable&, QString& v) { v = AmountText(CurrencyToDouble(AllocBalance), TotalFormat, 17); };
  TQRLabel* financed = cell(detail, 86, 0, 26, 4.5, {}, TQRAlignment::taRightJustify);
  financed->Name = QStringLiteral("qrlFinanced");
  financed->OnPrint = [this, isPlan](TQRPrintable&, QString& v) {
    v = isPlan() ? QString() : AmountText(valueOf(QRep20, QStringLiteral("ALLYEAR")), AmountMask, 17);
  };
  for (int q = 1; q <= 4; ++q) {
    TQRLabel* quarter = cell(detail, 112 + (q - 1) * 16.5, 0, 16.5, 4.5, {}, TQRAlignment::taRightJustify);
    quarter->Name = QStringLiteral("qrlQuarter%1").arg(q);
    quarter->OnPrint = [this, isPlan, q](TQRPrintable&, QString& v) {
      v = isPlan() ? AmountText(valueOf(QRep20, QStringLiteral("QUARTER%1").arg(q)), AmountMask, 15) : QString();
    };
  }
  // The running sums move before the row prints, so that its balance cell shows them.
  detail->BeforePrint = [this, isPlan](TQRBand&, bool&) {
    if (isPlan()) {
      AllocBalance += currencyOf(QRep20, QStringLiteral("PLANYEAR"));
    } else {
      const Currency financedNow = currencyOf(QRep20, QStringLiteral("ALLYEAR"));
      AllocBalance -= financedNow;
      YearFinanced += financedNow;
      MonthSum += financedNow;
    }
  };

  TQRBand* monthFooter = r.AddBand(TQRBandType::rbGroupFooter, 5);
  monthFooter->Name = QStringLiteral("GroupFooterBand2");
  monthFooter->Frame.DrawTop = true;
  month->FooterBand = monthFooter;
  TQRLabel* monthCaption = cell(monthFooter, 38, 0.5, 22, 4.5);
  monthCaption->Name = QStringLiteral("qrlMonthCaption");
  monthCaption->OnPrint = [this](TQRPrintable&, QString& v) {
    v = textOf(QRep20, "ITOG_YEAR") == QLatin1String("0") || textOf(QRep20, "ITOG_YEAR").isEmpty()
            ? QStringLiteral("Итого за месяц ")
            : QStringLiteral("Итого  ");
  };
  TQRLabel* monthSum = cell(monthFooter, 86, 0.5, 26, 4.5, {}, TQRAlignment::taRightJustify);
  monthSum->Name = QStringLiteral("qrlMonthSum");
  monthSum->OnPrint = [this](TQRPrintable&, QString& v) { v = AmountText(CurrencyToDouble(MonthSum), AmountMask, 17); };
  monthFooter->AfterPrint = [this](TQRBand&, bool) { MonthSum = 0; };

  TQRBand* lineFooter = r.AddBand(TQRBandType::rbGroupFooter, 6);
  lineFooter->Name = QStringLiteral("GroupFooterBand1");
  lineFooter->Frame.DrawTop = true;
  line->FooterBand = lineFooter;
  cell(lineFooter, 38, 1, 22, 4.5, QStringLiteral("Итого за год"))->Font.Bold = true;
  TQRLabel* yearBalance = cell(lineFooter, 60, 1, 26, 4.5, {}, TQRAlignment::taRightJustify);
  yearBalance->Name = QStringLiteral("qrlYearBalance");
  yearBalance->OnPrint = [this](TQRPrintable&, QString& v) { v = AmountText(CurrencyToDouble(AllocBalance), TotalFormat, 17); };
  TQRLabel* yearFinanced = cell(lineFooter, 86, 1, 26, 4.5, {}, TQRAlignment::taRightJustify);
  yearFinanced->Name = QStringLiteral("qrlYearFinanced");
  yearFinanced->OnPrint = [this](TQRPrintable&, QString& v) { v = AmountText(CurrencyToDouble(YearFinanced), TotalFormat, 17); };
  lineFooter->AfterPrint = [this](TQRBand&, bool) { YearFinanced = 0; };

  r.BeforePrint = [this](TQuickRep&, bool&) {
    const auto date = [this](const char* name) {
      const data::Param* p = QRep20.GetParams().FindParam(QLatin1String(name));
      return p ? p->Value.toDate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    };
    qrlPeriod->Caption = QStringLiteral("с %1 по %2").arg(date("BDATE"), date("EDATE"));
    AllocBalance = YearFinanced = MonthSum = 0;
  };
}

TfrmRepKart::~TfrmRepKart() { QRep20.Close(); }

QString TfrmRepKart::AmountText(double value, const QString& mask, int width) const {
  const QString text = is933() ? FormatFloat(kRepMask2, RoundMoney(value)) : FormatFloat(mask, value);
  return cut(text, width);
}
