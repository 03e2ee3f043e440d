#pragma once
// "Реестр отчетов": the reports that the treasury office sent and the mail registered, for the
// current year, finance body and owner, one tab per kind of report. A report opens by its code:
// a table report (13) as a spreadsheet, an account statement (20) as the statement XML file
// saved where the user chooses, any other through the print server. Reports can be deleted.
//
//   TfrmSharedData::Execute<TfrmReports>();
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "data/query.h"
#include "db/transaction.h"
#include "framework/ui/form_shared_data.h"
#include "reference/statement_xml.h"

class TfrmReports : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmReports(QWidget* owner = nullptr);
  ~TfrmReports() override;

  // The window's transaction (read committed, record versions, no wait, read-write: the
  // delete runs in it), its list and its delete statement.
  std::unique_ptr<db::Transaction> IBTransacReport;
  data::Query ibqMain;
  data::Query IBSQL;
  // The hidden grid of the table reports over the contracts module's scratch table.
  TDBGridEh* GrdExp;
  data::DataSource DSExp;
  // The statement XML export.
  TStatementXml StatementXml;
  TSIBSqlList& SIBExpList = StatementXml.SIBExpList;
  TSXMLLoader& SXMLExpSS = StatementXml.SXMLExpSS;
  // The save dialog's folder, as long as the window lives.
  QString SvDlgInitialDir;

  QAction* acOpenRep;
  QAction* acRepDel;

  // The report codes of the current tab: the tab's own and the second one it shows (-1 none).
  int ReportCode1() const;
  int ReportCode2() const;
  // The report code of each tab, in the tabs' order.
  const std::vector<int>& TabCodes() const { return tabCodes_; }

  void acOpenRepExecute();
  void acRepDelExecute();
  void tbcMainChange() override;
  void UpdateActions() override;

  // The second code a tab shows with its own: 8 gives 13, 9 gives 20, 39 gives 40, others -1.
  static int SecondCode(int code);

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  bool hasRows() const;
  QString layoutKey() const;
  void saveMainLayout();
  void openList();
  void prepareColumns();
  void gridEntered(TDBGridEh* grid);
  void applyGridFont(TDBGridEh* grid);
  // Queued as an error line of the main log and shown: the report's name, "Ошибка данных. "
  // and, after an exception, its message.
  void dataError(const std::optional<QString>& message);
  // The e-document of the current row: as stored when it is XML with a TEDoc, else inflated.
  QByteArray currentEDoc() const;
  data::MemTable& scratch();
  void loadScratch(const QByteArray& edoc);
  void openTable(const QByteArray& edoc);
  void openStatement(const QByteArray& edoc);

  std::vector<int> tabCodes_;
  bool showing_ = false;
  // A report is being opened: "Просмотр" stays off until it is done.
  bool opening_ = false;
  // The scratch table when there is no contracts module (a window on its own in tests).
  std::unique_ptr<data::MemTable> ownScratch_;
};
