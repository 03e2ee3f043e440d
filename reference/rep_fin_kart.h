#pragma once
// Two reports of the statement dialog, never shown themselves: the report on financing and
// balances by classification as of a date, and the card of allocations and financing of each
// classification line with its running balances.
#include "common/format.h"
#include "data/query.h"
#include "framework/qr_report.h"

// The display masks of the amounts: three and four decimals, and two for the rounded 933.
extern const QString kRepMask2, kRepMask3, kRepMask4;

class TfrmRepFin {
 public:
  TfrmRepFin();
  ~TfrmRepFin();
  TfrmRepFin(const TfrmRepFin&) = delete;
  TfrmRepFin& operator=(const TfrmRepFin&) = delete;

  data::Query ibqRepFin;
  TQuickRep qrRep4;
  TQRGroup* GroupHeader = nullptr;
  TQRBand* SummaryBand = nullptr;
  TQRLabel* qrlCurr = nullptr;
  TQRLabel* qrlDate = nullptr;
  QString AmountMask;  // Mask3 for 974, Mask4 otherwise

  // A code of a classification column as printed: a level's total 9999 gives "Ит." at its
  // first level only.
  static QString CodeText(const data::DataSet& row, int column);
  // An amount as printed: 933 rounded under Mask2, then cut to `width` characters.
  QString AmountText(double value, int width) const;

 private:
  bool totalRow() const;
  bool lastRowIsTotal_ = false;
};

class TfrmRepKart {
 public:
  TfrmRepKart();
  ~TfrmRepKart();
  TfrmRepKart(const TfrmRepKart&) = delete;
  TfrmRepKart& operator=(const TfrmRepKart&) = delete;

  data::Query QRep20;
  TQuickRep qrRep5;
  TQRLabel* qrlCurr = nullptr;
  TQRLabel* qrlPeriod = nullptr;
  QString AmountMask, TotalFormat;
  // The allocations not financed yet and what was financed within the classification line.
  Currency AllocBalance = 0, YearFinanced = 0;
  Currency MonthSum = 0;

  // An amount as printed: 933 rounded under Mask2, then cut to `width` characters.
  QString AmountText(double value, const QString& mask, int width) const;
};
