#pragma once
// The statement of an organisation's personal account as a print: a debit part and a credit
// part over one statement query, laid out one after the other into one preview, each line
// optionally broken down by budget classification. Never shown itself; the statement dialog
// fills its queries and previews it.
#include <memory>

#include "common/format.h"
#include "data/query.h"
#include "framework/qr_report.h"

namespace db {
class TransactionHold;
}

class TfrmRepAccBO {
 public:
  TfrmRepAccBO();
  ~TfrmRepAccBO();
  TfrmRepAccBO(const TfrmRepAccBO&) = delete;
  TfrmRepAccBO& operator=(const TfrmRepAccBO&) = delete;

  // The statement lines (the statement procedure of the budget's funds unless the driver sets
  // another text) and the breakdown of the current line.
  data::Query ibqRepAccBO, ibqClassDetail;
  bool WithClassDetail = false;
  int ChapterCode = -1;
  // -1 (no chapter given) takes "Глава", its value and its line out of the header.
  void SetChapterCode(int code);

  TQuickRep qrRepAccBO, qrRepAccBOKredit;
  TQRCompositeReport QRCompositeRep;
  TQRLabel* lbFSName = nullptr;
  TQRLabel* lblYear = nullptr;
  TQRLabel *qrlCurr = nullptr, *qrlCurrKredit = nullptr;
  TQRLabel* qrlChapter = nullptr;
  TQRDBText* qrdbChapter = nullptr;
  TQRShape* qrsChapter = nullptr;
  TQRLabel *qrlDebitSum = nullptr, *qrlCreditSum = nullptr, *qrlOutOstatok = nullptr;
  // The display formats of the amounts and of the outgoing balance.
  QString MoneyFormat, OutFormat;

  // The statement text of the budget's funds: the "fs0" text of the dialog's list.
  static QString StatementSql();
  static QString ClassDetailSql();

 private:
  void buildDebit();
  void addBreakdownAndFooter(TQuickRep& r, const char* bandName, const char* amountField, const char* detailField,
                             const char* footerName);
  void buildCredit();
  void addColumnHeads(TQRBand* band, double top);
  void reopenClassDetail();
  QString money(const data::Field& field) const;
  QString docNumberText() const;
  QString sumText(Currency sum, const QString& format) const;
  Currency debit_ = 0, credit_ = 0;
  std::unique_ptr<db::TransactionHold> held_;
};
