#include "contracts/rep_contracts.h"

#include "contracts/contract_balances.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/dm.h"

const char* const kContractMoneyMask = "###,###,###,###,##0.00;-###,###,###,###,##0.00;#;";

namespace {

constexpr double kLine = 5;

QString money() { return QString::fromLatin1(kContractMoneyMask); }

QString today(const Clock& clock) { return clock.now().date().toString(QStringLiteral("dd.MM.yyyy")); }

TQRLabel* label(TQRBand* band, double left, double top, double width, const QString& text, bool bold = false) {
  TQRLabel* l = band->Add<TQRLabel>(left, top, width, kLine, text);
  l->Font.Bold = bold;
  return l;
}

TQRDBText* value(TQRBand* band, double left, double top, double width, const char* field,
                 data::DataSet* dataSet = nullptr, const QString& mask = {}) {
  TQRDBText* t = band->Add<TQRDBText>(left, top, width, kLine, QLatin1String(field));
  t->DataSet = dataSet;
  t->Mask = mask;
  if (!mask.isEmpty()) t->Alignment = TQRAlignment::taRightJustify;
  return t;
}

// A cell of a ruled table: a framed box with the text centred (titles) or as the column sets.
template <class T>
T* framed(T* element) {
  element->Frame.All();
  return element;
}

// Page header of both reports: "Лист" with the page number, and the currency code at the right.
TQRLabel* pageHeader(TQuickRep& report, TQRBand* band) {
  const double width = report.ContentWidth();
  label(band, width - 60, 0, 10, QStringLiteral("Лист"));
  band->Add<TQRSysData>(width - 50, 0, 15, kLine, TQRSysDataType::qrsPageNumber);
  TQRLabel* currency = band->Add<TQRLabel>(width - 30, 0, 30, kLine);
  currency->Name = QStringLiteral("qrlCurr");
  currency->Alignment = TQRAlignment::taRightJustify;
  return currency;
}

// Previews the report with the program's printer settings.
void preview(TQuickRep& report, TPrinterOrientation orientation) {
  report.Preview(QStringLiteral("DefaultPrinter"), AppIniPath, orientation);
}

}  // namespace

// ---- "Просмотр договора"

TfrmRepContract::TfrmRepContract(const Clock& clock) : clock_(clock) {
  ReportTitle = QStringLiteral("Просмотр договора");
  Font.Name = QStringLiteral("DejaVu Sans");
  Font.Size = 8;
  ibqRepContract.Name = QStringLiteral("ibqRepContract");
  ibqRepContract.SetSQL(QStringList{
      QStringLiteral("select C.SYSNUM, C.CONTRNUM, C.ORGANIZATION, cast(C.CONTRDATE as date) as CONTRDATE,"),
      QStringLiteral("  cast(C.BDATE as date) as BDATE, cast(C.EDATE as date) as EDATE, C.PROVIDERNAME, C.REASON,"),
      QStringLiteral("  C.CURSUM, C.CUROSTSUM,"),
      QStringLiteral("  (select sum(I.TOTALSUM) from V_CONTRACTITEMS I where I.MASTERID = C.ID) as TOTALSUM,"),
      QStringLiteral("  (select sum(P.CURSUM) from V_CONTRACTPAYMENTS P where P.MASTERID = C.ID) as DOCCURSUM"),
      QStringLiteral("from V_CONTRACTS C"),
      QStringLiteral("where C.ID = :Id"),
  });
  if (DM) {
    ibqRepContract.Database = &DM->IBDB;
    ibqRepContract.Transaction = &DM->IBTransactRead;
  }
  cdsItems.Name = QStringLiteral("cdsItems");
  cdsDocs.Name = QStringLiteral("cdsDocs");
  DataSet = &ibqRepContract;
  const double width = ContentWidth();

  PageHeader = AddBand(TQRBandType::rbPageHeader, 7);
  PageHeader->Name = QStringLiteral("PageHeader");
  qrlCurr = pageHeader(*this, PageHeader);

  Title = AddBand(TQRBandType::rbTitle, 12);
  Title->Name = QStringLiteral("Title");
  TQRLabel* caption = Title->Add<TQRLabel>(0, 2, width / 2 + 28, 7, QStringLiteral("Информация по договору на"));
  caption->Alignment = TQRAlignment::taRightJustify;
  caption->Font.Size = 11;
  caption->Font.Bold = true;
  qrlDate = Title->Add<TQRLabel>(width / 2 + 30, 2, 40, 7);
  qrlDate->Name = QStringLiteral("qrlDate");
  qrlDate->Font.Size = 11;
  qrlDate->Font.Bold = true;
  BeforePrint = [this](TQuickRep&, bool&) { qrlDate->Caption = today(clock_); };

  Detail = AddBand(TQRBandType::rbDetail, 40);
  Detail->Name = QStringLiteral("Detail");
  const double right = width / 2 + 5;
  label(Detail, 0, 1, 35, QStringLiteral("Организация:"), true);
  value(Detail, 36, 1, 50, "ORGANIZATION");
  label(Detail, right, 1, 40, QStringLiteral("№ системный:"), true);
  value(Detail, right + 41, 1, 45, "SYSNUM");
  label(Detail, 0, 7, 35, QStringLiteral("Сумма по договору:"), true);
  value(Detail, 36, 7, 40, "CURSUM", nullptr, money());
  label(Detail, right, 7, 40, QStringLiteral("Дата заключения:"), true);
  value(Detail, right + 41, 7, 45, "CONTRDATE", nullptr, QStringLiteral("dd.mm.yyyy"));
  label(Detail, 0, 13, 35, QStringLiteral("№ внешний:"), true);
  value(Detail, 36, 13, 50, "CONTRNUM");
  label(Detail, right, 13, 40, QStringLiteral("Остаток:"), true);
  value(Detail, right + 41, 13, 40, "CUROSTSUM", nullptr, money());
  label(Detail, 0, 19, 35, QStringLiteral("Поставщик:"), true);
  value(Detail, 36, 19, width - 36, "PROVIDERNAME");
  label(Detail, 0, 25, 35, QStringLiteral("Предмет:"), true);
  TQRDBText* reason = value(Detail, 36, 25, width - 36, "REASON");
  reason->WordWrap = true;
  reason->AutoStretch = true;
  for (const auto& e : Detail->Elements()) e->Alignment = TQRAlignment::taLeftJustify;

  // The lines: ten codes and the amount.
  const char* const itemTitles[] = {"Глава",     "Раздел", "П\\Раздел", "Вид",      "Параграф", "Прогр. ",
                                    "П\\Прогр.", "Статья", "П\\Статья", "Элемент"};
  const char* const itemFields[] = {"CHAPTER", "SECTION",    "SUBSECTION", "DVIEW",      "PARAGRAPH",
                                    "PROGRAM", "SUBPROGRAM", "ARTICLE",    "SUBARTICLE", "ITEM"};
  constexpr double code = 14;
  constexpr double sum = 36;
  sdItems = AddSubDetail(&cdsItems, kLine);
  sdItems->Name = QStringLiteral("sdItems");
  // A sub-detail's header and footer are bands of the group kinds that belong to no group.
  ItemsHeader = AddBand(TQRBandType::rbGroupHeader, 8);
  ItemsHeader->Name = QStringLiteral("ItemsHeader");
  ItemsFooter = AddBand(TQRBandType::rbGroupFooter, 8);
  ItemsFooter->Name = QStringLiteral("ItemsFooter");
  sdItems->HeaderBand = ItemsHeader;
  sdItems->FooterBand = ItemsFooter;
  for (int i = 0; i < 10; ++i) {
    TQRLabel* t = framed(ItemsHeader->Add<TQRLabel>(i * code, 3, code, kLine, QString::fromUtf8(itemTitles[i])));
    t->Alignment = TQRAlignment::taCenter;
    TQRDBText* v = framed(value(sdItems, i * code, 0, code, itemFields[i], &cdsItems));
    v->Alignment = TQRAlignment::taCenter;
  }
  TQRLabel* sumTitle = framed(ItemsHeader->Add<TQRLabel>(10 * code, 3, sum, kLine, QStringLiteral("Сумма")));
  sumTitle->Alignment = TQRAlignment::taCenter;
  framed(value(sdItems, 10 * code, 0, sum, "TOTALSUM", &cdsItems, money()));
  label(ItemsFooter, 9 * code, 1, code, QStringLiteral("Итого:"), true)->Alignment = TQRAlignment::taRightJustify;
  value(ItemsFooter, 10 * code, 1, sum, "TOTALSUM", &ibqRepContract, money())->Font.Bold = true;

  // The payments.
  struct Column {
    const char* title;
    const char* field;
    double width;
    bool money;
  };
  const Column docColumns[] = {{"Тип док.", "DOCKIND", 20, false},       {"Номер", "DOCNUMBER", 18, false},
                               {"Дата", "DOCDATE", 20, false},           {"Вид платежа", "PAYMCODE", 48, false},
                               {"Сумма", "CURSUM", 28, true},            {"Состояние", "STATEDOCCODENAME", 38, false},
                               {"№ мес.", "NUMMONTH", 16, false}};
  sdDocs = AddSubDetail(&cdsDocs, kLine);
  sdDocs->Name = QStringLiteral("sdDocs");
  DocsHeader = AddBand(TQRBandType::rbGroupHeader, 14);
  DocsHeader->Name = QStringLiteral("DocsHeader");
  DocsFooter = AddBand(TQRBandType::rbGroupFooter, 8);
  DocsFooter->Name = QStringLiteral("DocsFooter");
  sdDocs->HeaderBand = DocsHeader;
  sdDocs->FooterBand = DocsFooter;
  double left = 0;
  double sumLeft = 0;
  for (const Column& c : docColumns) {
    const bool month = QLatin1String(c.field) == QLatin1String("NUMMONTH");
    TQRLabel* t = framed(DocsHeader->Add<TQRLabel>(left, 4, c.width, month ? 10 : kLine * 2, QString::fromUtf8(c.title)));
    t->Alignment = TQRAlignment::taCenter;
    if (month) {
      t->Frame.DrawBottom = false;
      t->Height = kLine;
      TQRLabel* second = framed(DocsHeader->Add<TQRLabel>(left, 4 + kLine, c.width, kLine, QStringLiteral("оплаты")));
      second->Frame.DrawTop = false;
      second->Alignment = TQRAlignment::taCenter;
    }
    TQRDBText* v = framed(value(sdDocs, left, 0, c.width, c.field, &cdsDocs, c.money ? money() : QString()));
    if (QLatin1String(c.field) == QLatin1String("DOCDATE")) v->Mask = QStringLiteral("dd.mm.yyyy");
    // The payment kind's name of its code, as the window's calculated column shows it.
    if (QLatin1String(c.field) == QLatin1String("PAYMCODE"))
      v->OnPrint = [](TQRPrintable&, QString& text) {
        bool number = false;
        const int code = text.trimmed().toInt(&number);
        text = number ? PaymentKindName(code) : QString();
      };
    if (!c.money) v->Alignment = TQRAlignment::taCenter;
    if (c.money) sumLeft = left;
    left += c.width;
  }
  label(DocsFooter, sumLeft - 20, 1, 19, QStringLiteral("Итого:"), true)->Alignment = TQRAlignment::taRightJustify;
  value(DocsFooter, sumLeft, 1, 28, "DOCCURSUM", &ibqRepContract, money())->Font.Bold = true;
}

void TfrmRepContract::Execute(int contractId, data::DataSet& itemsQuery, data::DataSet& docsQuery) {
  Execute(DM ? DM->GetClock() : SystemClock::instance(), contractId, itemsQuery, docsQuery);
}

void TfrmRepContract::Execute(const Clock& clock, int contractId, data::DataSet& itemsQuery, data::DataSet& docsQuery) {
  TfrmRepContract report(clock);
  report.qrlCurr->Caption = DM ? QString::number(DM->CurrencyCode) : QString();
  report.qrlDate->Caption = today(clock);
  report.ibqRepContract.ParamByName(QStringLiteral("Id")).SetAsInteger(contractId);
  report.ibqRepContract.Open();
  // The copies take the callers' rows from their first; the callers' own positions stay.
  const auto copy = [](data::DataSet& from, data::MemTable& to) {
    if (!from.Active()) return;
    const int recNo = from.RecNo();
    from.DisableControls();
    struct Back {
      data::DataSet& ds;
      int recNo;
      ~Back() {
        if (recNo > 0) ds.SetRecNo(recNo);
        ds.EnableControls();
      }
    } back{from, recNo};
    to.LoadFromDataSet(from);
  };
  copy(itemsQuery, report.cdsItems);
  copy(docsQuery, report.cdsDocs);
  preview(report, TPrinterOrientation::poPortrait);
}

// ---- "Исполнение договоров в разрезе статей "

TfrmRepContracts::TfrmRepContracts(const Clock& clock) : clock_(clock) {
  ReportTitle = QStringLiteral("Исполнение договоров в разрезе статей ");
  Page.Orientation = TPrinterOrientation::poLandscape;
  Font.Name = QStringLiteral("DejaVu Sans");
  Font.Size = 7;
  ibqRepContracts.Name = QStringLiteral("ibqRepContracts");
  ibqRepContracts.SetSQL(QStringList{
      QStringLiteral("select ARTICLE, SETID, MASTERID, TOTALSUM, OSTATOK, NAME, CONTRNUM, CONTRDATE, REASON, CURSUM,"),
      QStringLiteral("  CUROSTSUM, PLANSUM, BANKSUM, APPLYSUM"),
      QStringLiteral("from SP_RP_CONTRACTS(:SetId, :FinId, :OwnerId)"),
  });
  if (DM) {
    ibqRepContracts.Database = &DM->IBDB;
    ibqRepContracts.Transaction = &DM->IBTransactRead;
  }
  // The computed columns: the contract's number and date, what was executed in all and what
  // of the plan is left.
  ibqRepContracts.AddField(QStringLiteral("CONTRACT"), data::FieldType::String, 60, data::FieldKind::Calculated);
  ibqRepContracts.AddField(QStringLiteral("ALLSUM"), data::FieldType::BCD, 0, data::FieldKind::Calculated);
  ibqRepContracts.AddField(QStringLiteral("PLANOST"), data::FieldType::BCD, 0, data::FieldKind::Calculated);
  ibqRepContracts.OnCalcFields = [](data::DataSet& ds) {
    const data::Field& date = ds.FieldByName(QStringLiteral("CONTRDATE"));
    ds.FieldByName(QStringLiteral("CONTRACT"))
        .SetAsString(ds.FieldByName(QStringLiteral("CONTRNUM")).AsString() + QStringLiteral(", ") +
                     (date.IsNull() ? QString() : date.AsDate().toString(QStringLiteral("dd.MM.yyyy"))));
    const qint64 bank = ds.FieldByName(QStringLiteral("BANKSUM")).AsCurrency();
    const qint64 apply = ds.FieldByName(QStringLiteral("APPLYSUM")).AsCurrency();
    ds.FieldByName(QStringLiteral("ALLSUM")).SetAsCurrency(bank + apply);
    ds.FieldByName(QStringLiteral("PLANOST")).SetAsCurrency(ds.FieldByName(QStringLiteral("PLANSUM")).AsCurrency() - bank - apply);
  };
  DataSet = &ibqRepContracts;
  const double width = ContentWidth();

  PageHeader = AddBand(TQRBandType::rbPageHeader, 7);
  PageHeader->Name = QStringLiteral("PageHeader");
  qrlCurr = pageHeader(*this, PageHeader);

  Title = AddBand(TQRBandType::rbTitle, 12);
  Title->Name = QStringLiteral("Title");
  TQRLabel* caption = Title->Add<TQRLabel>(0, 2, width / 2 + 18, 7, QStringLiteral("Исполнение договоров на"));
  caption->Alignment = TQRAlignment::taRightJustify;
  caption->Font.Size = 11;
  caption->Font.Bold = true;
  qrlDate = Title->Add<TQRLabel>(width / 2 + 20, 2, 40, 7);
  qrlDate->Name = QStringLiteral("qrlDate");
  qrlDate->Font.Size = 11;
  qrlDate->Font.Bold = true;
  BeforePrint = [this](TQuickRep&, bool&) { qrlDate->Caption = today(clock_); };

  struct Column {
    const char* title;
    const char* field;
    double width;
    bool sum;
  };
  const Column columns[] = {
      {"Договор (номер, дата)", "CONTRACT", 34, false},
      {"Предмет договора", "REASON", 55, false},
      {"Остаток свободных плановых ассигнований от договорных обязательств", "OSTATOK", 26, true},
      {"Годовой план", "PLANSUM", 22, false},
      {"Сумма договора", "CURSUM", 22, true},
      {"Исполнено (проведено по банку)", "BANKSUM", 22, true},
      {"Заявлено (предъявлено в органы казначейства)", "APPLYSUM", 26, true},
      {"Всего исполнено", "ALLSUM", 22, true},
      {"Остаток по договору", "CUROSTSUM", 22, true},
      {"Остаток неосвоенных плановых назначений   ", "PLANOST", 26, true},
  };
  GroupHeader = AddGroup(QStringLiteral("ARTICLE"), 28);
  GroupHeader->Name = QStringLiteral("GroupHeader");
  label(GroupHeader, 0, 1, 16, QStringLiteral("Статья"), true);
  value(GroupHeader, 17, 1, 12, "ARTICLE")->Font.Bold = true;
  value(GroupHeader, 30, 1, width - 30, "NAME")->Font.Bold = true;
  Detail = AddBand(TQRBandType::rbDetail, kLine);
  Detail->Name = QStringLiteral("Detail");
  GroupFooter = AddBand(TQRBandType::rbGroupFooter, 8);
  GroupFooter->Name = QStringLiteral("GroupFooter");
  GroupHeader->FooterBand = GroupFooter;
  double left = 0;
  for (const Column& c : columns) {
    TQRLabel* t = framed(GroupHeader->Add<TQRLabel>(left, 8, c.width, 20, QString::fromUtf8(c.title)));
    t->Alignment = TQRAlignment::taCenter;
    t->WordWrap = true;
    const bool money = QLatin1String(c.field) != QLatin1String("CONTRACT") && QLatin1String(c.field) != QLatin1String("REASON");
    TQRDBText* v = framed(value(Detail, left, 0, c.width, c.field, nullptr, money ? QString::fromLatin1(kContractMoneyMask) : QString()));
    if (!money) {
      v->WordWrap = true;
      v->AutoStretch = true;
    }
    if (c.sum) {
      TQRExpr* total = framed(GroupFooter->Add<TQRExpr>(left, 1, c.width, kLine,
                                                         QStringLiteral("SUM(%1)").arg(QLatin1String(c.field))));
      total->Name = QStringLiteral("qrs") + QLatin1String(c.field);
      total->Mask = QString::fromLatin1(kContractMoneyMask);
      total->Master = Detail;
      total->ResetAfterPrint = true;
      total->Font.Bold = true;
    }
    left += c.width;
  }
  label(GroupFooter, 34 + 55 - 20, 1, 19, QStringLiteral("Итого:"), true)->Alignment = TQRAlignment::taRightJustify;
}

void TfrmRepContracts::Execute() { Execute(DM ? DM->GetClock() : SystemClock::instance()); }

void TfrmRepContracts::Execute(const Clock& clock) {
  TfrmRepContracts report(clock);
  report.qrlCurr->Caption = DM ? QString::number(DM->CurrencyCode) : QString();
  report.qrlDate->Caption = today(clock);
  if (DM) {
    report.ibqRepContracts.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
    report.ibqRepContracts.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
    report.ibqRepContracts.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  }
  report.ibqRepContracts.Open();
  preview(report, TPrinterOrientation::poLandscape);
}
