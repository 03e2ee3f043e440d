#pragma once
// "Протокол": what the mail exchange of the current budget and owner logged, one tab each:
// the packet files received and sent, the requests of data with their answers, and the
// treasury's text messages. A user with the right to clear data deletes the logs of a period.
//
//   ShowMailLog();   // or TfrmSharedData::Execute<TfrmMailLog>()
#include "core/clock.h"
#include "data/query.h"
#include "db/transaction.h"
#include "framework/ui/form_shared_data.h"

class TColumnEh;
struct TColCellParamsEh;

class TfrmMailLog : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmMailLog(QWidget* owner = nullptr, const Clock& clock = SystemClock::instance());
  ~TfrmMailLog() override;

  db::Transaction IBTransactLog;
  // The tabs' queries, in the tabs' order, and the period of the logs kept.
  data::Query ibqMailLogIn;
  data::Query ibqMailLogOut;
  data::Query ibqMailQueryLog;
  data::Query ibqMailRawText;
  data::Query ibqPeriodClear;
  QAction* acDel;

  // The messages tab shows rows this high.
  static constexpr int kMessageRowHeight = 45;

  data::Query* TabQuery() const;
  void ShowTabDataSet(data::Query& query);
  // The section of the columns file that keeps a query's layout: the window's name, "_" and
  // the query's name.
  QString LayoutKey(const data::Query& query) const;

  void tbcMainChange() override;
  void tbcMainChanging();
  void FSSavePlacement();
  void dbgMainGetCellParams(TColumnEh& column, TColCellParamsEh& params);
  void dbgMainEnter();
  void ibqMailLogInBeforeOpen(data::DataSet& dataSet);
  void acDelUpdate();
  void acDelExecute();
  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  void prepareFields(data::DataSet& dataSet);
  void prepareColumns(data::Query& query);
  void saveLayout(data::Query* query);

  const Clock& clock_;
  data::Query* shown_ = nullptr;
};

void ShowMailLog();
