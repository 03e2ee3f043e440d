#pragma once
// The payment order with the actual payer and beneficiary, for orders dated from 10 May 2024:
// the order over the data list's document item, "Копия" on every page and the sheet line on
// orders of several pages, the classification rows (Mode 0), the referred documents, the
// payment codes and the signatures. One instance is kept and reused for every print.
#include "common/objectlist.h"
#include "data/memtable.h"
#include "data/query.h"
#include "framework/qr_report.h"
#include "framework/sib_sql_list.h"
#include "reference/plat_print.h"

class TfrmPlatPrintFB : public TfrmPlatPrintBase {
 public:
  TfrmPlatPrintFB();
  ~TfrmPlatPrintFB() override;
  void PrintDoc(int docId, int mode) override;

  // The select texts of the items, by the items' display names.
  TListCol ListColDoc;
  TSIBSqlList IBSqlListDoc;
  data::Query IBQueryTemp, qDoc, qScores, qRef, qPayerinfo;
  data::MemTable MtDoc, MtScores, MTRef, MtPayerinfo;
  TSIBSQLItem* ItDoc = nullptr;
  TSIBSQLItem* ItScores = nullptr;
  TSIBSQLItem* ItRef = nullptr;
  TSIBSQLItem* ItPayerinfo = nullptr;

  TQuickRep QuickRep;
  TQRBand* PageHeaderBand = nullptr;
  TQRLabel* qrlSheets = nullptr;
  TQRBand* DetailBand = nullptr;
  TQRBand* ChildBandTitles = nullptr;
  TQRSubDetail* QRSubDetailScores = nullptr;
  TQRSubDetail* QRSubDetailRef = nullptr;
  TQRMemo* RdMemo = nullptr;
  TQRShape* DivA = nullptr;
  TQRShape* DivB = nullptr;
  TQRShape* DivC = nullptr;
  TQRShape* DivD = nullptr;
  TQRSubDetail* QRSubDetailCodes = nullptr;
  TQRBand* SummaryBand = nullptr;
  TQRBand* PageFooterBand = nullptr;
  int Mode = 0;
  int DocId = 0;

 private:
  void itemBeforeOpen(TSIBSQLItem& item);
  void fillRefMemo();
  bool classificationShown() const;
};
