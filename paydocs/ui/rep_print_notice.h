#pragma once
// The printed correction request: "Обращение получателя бюджетных средств о необходимости
// проведения корректировки расходов бюджета" with its number and date, the currency, the
// reason, the organisation and the budget, and one ruled row per request row (credited or
// written off, the amount and the classification).
#include "framework/qr_report.h"

class TfrmPrintNotice : public TQuickRep {
 public:
  // Over the main data module's print query of a correction request.
  TfrmPrintNotice();

  // Shows request Id in the report preview, with the printer settings of "DefaultPrinter" in
  // the program's settings file; the print query is closed again also when an error passes.
  static void ShowReport(int id);

  TQRBand* QRBand3;  // the title
  TQRLabel* lblTitle;
  TQRLabel* qrlCurr;
  TQRBand* ColumnHeader;
  TQRBand* Detail;
  TQRBand* Summary;

  // The title line: "№ <number> от <dd.mm.yyyy>" of the request.
  void QRBand3BeforePrint(bool& printBand);
};
