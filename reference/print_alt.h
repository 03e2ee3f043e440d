#pragma once
// The change-notice print form: one posting (mode 0), financing document (1) or return of
// funds (2) with its classification lines, as a landscape report through the program's
// preview. Never shown itself; the all-documents browser opens it by name.
#include "data/query.h"
#include "framework/qr_report.h"

class TfrmPrintAlt {
 public:
  // Reads the orientation the preview kept ("DefPrnOrient" of "DefaultPrinter": 1 portrait,
  // 2 landscape; anything else keeps the landscape design).
  TfrmPrintAlt();
  ~TfrmPrintAlt();

  // Fills and previews the document of that mode; returns when the preview is closed.
  void PreviewDoc(int mode, int docId, TPrinterOrientation orientation);

  data::Query ibqAltConstrItems, ibqFReffDocItems, ibqReturnItems;
  TQuickRep QuickRep;
  TQRBand* DetailBand = nullptr;
  TQRLabel* qrlTitle = nullptr;
  TQRDBText* qrdbDocNumber = nullptr;
  TQRDBText* qrdbDocDate = nullptr;
  TQRLabel* qrlCurrency = nullptr;
  TQRDBText* qrdbAssignment = nullptr;
  TQRBand* ChildBandTitles = nullptr;
  TQRSubDetail* ItemBand = nullptr;
  TQRDBText* qrdbOperKind = nullptr;
  TQRDBText* qrdbName = nullptr;
  TQRDBText* qrdbAllSum = nullptr;
  TQRLabel* qrlSumma = nullptr;
  TQRBand* SummaryBand = nullptr;
  int Mode = 0;

 private:
  data::Query& query();
  void BuildReportColumns();
  double AddReportColumn(double x, const char* field, const QString& title, int width);
};
