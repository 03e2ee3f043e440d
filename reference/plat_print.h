#pragma once
// The payment-order print forms. Both are never shown: each holds its data and one report,
// which PrintDoc shows in the program's report preview. The register windows choose the form
// by the document's date (before 10 May 2024 the older layout, TfrmPlatPrint) and call
// PrintDoc(DocId, Mode): Mode 0 is "Печать" with the classification rows, any other Mode the
// copy without classification.
#include <memory>

#include "data/query.h"
#include "framework/qr_report.h"

class TfrmPlatPrintBase {
 public:
  virtual ~TfrmPlatPrintBase();
  virtual void PrintDoc(int docId, int mode) = 0;
};

// The older payment order ("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №", form "0401600031") from the database's
// print procedure, one row per classification line: the form, the column titles and the
// classification rows (Mode 0), or the part filled by the bank with the signatures.
class TfrmPlatPrint : public TfrmPlatPrintBase {
 public:
  TfrmPlatPrint();
  ~TfrmPlatPrint() override;  // closes the query
  void PrintDoc(int docId, int mode) override;

  // The print procedure's rows with the article group Grp; its own transaction is the main
  // data module's read transaction.
  data::Query ibqReport;
  TQuickRep QuickRep;
  TQRBand* DetailBand = nullptr;
  TQRBand* ChildBand1 = nullptr;  // the column titles
  TQRSubDetail* QRSubDetail1 = nullptr;
  TQRBand* SummaryBand1 = nullptr;  // the part filled by the bank
  TQRBand* ChildBand2 = nullptr;    // signatures
  TQRDBText* qrdbAllSumm = nullptr;
  TQRDBText* qrdbSummItem = nullptr;
  TQRLabel* qrlSumma = nullptr;
  int Mode = 0;

  // The classification columns, laid out in report pixels, once the query's fields exist.
  void BuildColumns();

 private:
  bool classificationShown(int row) const;
  bool columnsBuilt_ = false;
};
