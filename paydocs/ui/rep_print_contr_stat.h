#pragma once
// The printed purchase statement: "ЗАЯВЛЕНИЕ о проведенной процедуре закупки" to the
// treasury office, with the organisation, the subject, the procedure, the chosen provider,
// its price in figures and in words and the settlement terms, signed by the head and the
// chief accountant.
#include "framework/qr_report.h"

class TfrmPrintContrStat : public TQuickRep {
 public:
  // Over the main data module's print query of a purchase statement.
  TfrmPrintContrStat();

  // Shows statement Id in the report preview, with the printer settings of "DefaultPrinter"
  // in the program's settings file; the print query is closed again also when an error
  // passes.
  static void ShowReport(int id);

  TQRBand* Title;
  TQRLabel* qrlCurr;
  TQRBand* Detail;
  TQRLabel* lblSumWrite;
  TQRBand* Summary;

  // The amount in words: without kopecks for currency 974.
  void lblSumWritePrint(QString& value);
};
