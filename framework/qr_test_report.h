#pragma once
// A small list report over a table of payments, shared by the report layer's tests, the
// preview's tests and the benchmark: page header with the title, column header, one detail
// row per payment, page footer "стр. N - M", and the total in the summary.
#include "data/memtable.h"
#include "framework/qr_report.h"

namespace qrtest {

// ID, NAME, AMOUNT (currency: ID × 100,50), GRP (a new group every groupSize rows, "Г1", ...).
inline void FillPayments(data::MemTable& t, int rows, int groupSize = 10) {
  t.AddFieldDef(QStringLiteral("ID"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("NAME"), data::FieldType::String, 60);
  t.AddFieldDef(QStringLiteral("AMOUNT"), data::FieldType::Currency);
  t.AddFieldDef(QStringLiteral("GRP"), data::FieldType::String, 10);
  t.CreateTable();
  t.Open();
  for (int i = 1; i <= rows; ++i) {
    t.Append();
    t.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
    t.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Получатель %1").arg(i));
    t.FieldByName(QStringLiteral("AMOUNT")).SetAsCurrency(qint64(i) * 1005000);
    t.FieldByName(QStringLiteral("GRP")).SetAsString(QStringLiteral("Г%1").arg((i - 1) / std::max(1, groupSize) + 1));
    t.Post();
  }
  t.First();
}

class PaymentsReport : public TQuickRep {
 public:
  // With margins of 10 mm, a 15 mm page header, a 7 mm column header and an 8 mm footer,
  // 247 mm are left for the rows of a portrait page: 41 rows of 6 mm.
  explicit PaymentsReport(data::DataSet* ds, double rowHeight = 6) {
    DataSet = ds;
    ReportTitle = QStringLiteral("Список платежей");
    Font.Name = QStringLiteral("DejaVu Sans");
    Font.Size = 9;
    PageHeader = AddBand(TQRBandType::rbPageHeader, 15);
    Title = PageHeader->Add<TQRLabel>(0, 2, 150, 8, QStringLiteral("Список платежей"));
    Title->Font.Size = 12;
    Title->Font.Bold = true;
    ColumnHeader = AddBand(TQRBandType::rbColumnHeader, 7);
    ColumnHeader->Frame.DrawBottom = true;
    ColumnHeader->Add<TQRLabel>(0, 1, 20, 5, QStringLiteral("Номер"));
    ColumnHeader->Add<TQRLabel>(25, 1, 100, 5, QStringLiteral("Получатель"));
    ColumnHeader->Add<TQRLabel>(140, 1, 50, 5, QStringLiteral("Сумма"))->Alignment = TQRAlignment::taRightJustify;
    Detail = AddBand(TQRBandType::rbDetail, rowHeight);
    Id = Detail->Add<TQRDBText>(0, 0.5, 20, 5, QStringLiteral("ID"));
    Name = Detail->Add<TQRDBText>(25, 0.5, 100, 5, QStringLiteral("NAME"));
    Amount = Detail->Add<TQRDBText>(140, 0.5, 50, 5, QStringLiteral("AMOUNT"));
    Amount->Alignment = TQRAlignment::taRightJustify;
    Amount->Mask = QStringLiteral("#,##0.00");
    PageFooter = AddBand(TQRBandType::rbPageFooter, 8);
    PageFooter->Frame.DrawTop = true;
    PageOfPages = PageFooter->Add<TQRLabel>(140, 1, 50, 5, QStringLiteral("стр. &[Page] - &[Pages] "));
    PageOfPages->Alignment = TQRAlignment::taRightJustify;
    PageOfPages->Macros = true;
    Summary = AddBand(TQRBandType::rbSummary, 8);
    Summary->Add<TQRLabel>(25, 1, 60, 5, QStringLiteral("Итого"));
    Total = Summary->Add<TQRExpr>(140, 1, 50, 5, QStringLiteral("SUM(AMOUNT)"));
    Total->Mask = QStringLiteral("#,##0.00");
  }

  TQRBand* PageHeader;
  TQRLabel* Title;
  TQRBand* ColumnHeader;
  TQRBand* Detail;
  TQRDBText* Id;
  TQRDBText* Name;
  TQRDBText* Amount;
  TQRBand* PageFooter;
  TQRLabel* PageOfPages;
  TQRBand* Summary;
  TQRExpr* Total;
};

}  // namespace qrtest
