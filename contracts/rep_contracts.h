#pragma once
// The two printed reports of the contract balances: "Просмотр договора", one contract with its
// classification lines and its payments, and "Исполнение договоров в разрезе статей ", the
// execution of the organisation's contracts grouped by article. Both are previewed with the
// printer settings of the section "DefaultPrinter" of the program's settings file; "today"
// in their titles comes from the clock they are given.
#include "data/memtable.h"
#include "data/query.h"
#include "framework/qr_report.h"

class Clock;

// The money mask of both reports: a zero amount prints nothing.
extern const char* const kContractMoneyMask;

class TfrmRepContract : public TQuickRep {
 public:
  explicit TfrmRepContract(const Clock& clock);

  data::Query ibqRepContract;
  // The contract's lines and payments, copied from the caller's detail queries.
  data::MemTable cdsItems;
  data::MemTable cdsDocs;

  TQRBand* PageHeader;
  TQRLabel* qrlCurr;
  TQRBand* Title;
  TQRLabel* qrlDate;
  TQRBand* Detail;
  TQRSubDetail* sdItems;
  TQRBand* ItemsHeader;
  TQRBand* ItemsFooter;
  TQRSubDetail* sdDocs;
  TQRBand* DocsHeader;
  TQRBand* DocsFooter;

  // Previews contract Id with the two detail queries' rows; the queries stand on the rows
  // they stood on afterwards.
  static void Execute(int contractId, data::DataSet& itemsQuery, data::DataSet& docsQuery);
  // The same with a clock of the caller's.
  static void Execute(const Clock& clock, int contractId, data::DataSet& itemsQuery, data::DataSet& docsQuery);

 private:
  const Clock& clock_;
};

class TfrmRepContracts : public TQuickRep {
 public:
  explicit TfrmRepContracts(const Clock& clock);

  data::Query ibqRepContracts;

  TQRBand* PageHeader;
  TQRLabel* qrlCurr;
  TQRBand* Title;
  TQRLabel* qrlDate;
  TQRGroup* GroupHeader;
  TQRBand* Detail;
  TQRBand* GroupFooter;

  // Previews the execution of the current data set's, finance body's and owner's contracts.
  static void Execute();
  static void Execute(const Clock& clock);

 private:
  const Clock& clock_;
};
