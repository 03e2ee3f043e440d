#pragma once
// The spreadsheet exports: the payment order of a register window filled into the template
// "PP.shb" of the program's template folder and opened with the desktop's spreadsheet
// program. The filling works on a numbered copy in ORVANETEMP through TDmXls.
#include <QObject>
#include <QPointer>
#include <QString>

#include "data/query.h"

class ProgressPace;
class QWidget;
class TDmXls;

// What the statement export reads of its dialog: the texts of the period's dates and the
// caption of the fund.
class StatementDialog {
 public:
  virtual ~StatementDialog() = default;
  virtual QString BeginDateText() const = 0;
  virtual QString EndDateText() const = 0;
  virtual QString FundCaption() const = 0;
  // The window the progress is shown over.
  virtual QWidget* DialogWindow() = 0;
};

class TDmExpXls : public QObject {
  Q_OBJECT
 public:
  explicit TDmExpXls(QObject* parent = nullptr);

  // The window of a payment-document register (any window of the budget-funds register's
  // class); any other object gets no export. The window's items are back on their rows on
  // every path. Errors of the workbook raise to the caller.
  void ExportPayDoc(QObject* registerForm);
  // The statement of the organisation's personal account from QrRepAccBO as its caller
  // prepared it, line by line, with each line's breakdown from QrClassDetail when asked for,
  // under the progress window; a cancelled run deletes its copy and opens nothing.
  void ExportStatement(StatementDialog& dialog, bool withClassDetail);
  // The statement lines (the caller sets the text, the parameters and the transaction) and
  // the breakdown of a line (SetId, FinId, OwnerId, DocNumber, ViewOperation, Chapter,
  // Organization and Mode are set when the text names them). The export opens the breakdown's
  // text for each line on copies of it, a few lines ahead of the sheet, in a transaction of its
  // own with the parameters of the breakdown's.
  data::Query QrRepAccBO;
  data::Query QrClassDetail;

  // Deletes the earlier exports' workbooks of ORVANETEMP.
  void DeleteOldCopies();

  // The article group of a classification row: by the social protection fund's ranges in
  // budget 5, by the others' elsewhere; empty for no article or one in no range.
  static QString ArticleGroup(const QString& article, int budget);
  // The payer query of the export, with ":ID" for the document.
  static QString PayerInfoSql();

 private:
  bool statementText(TDmXls& x, int row, int col, const char* placeholder, const QString& value);
  void writeStatementLine(TDmXls& x, int row, bool debit, bool shown, double& total);
  void writeClassDetailRows(TDmXls& x, data::Query& d, int p, int t, bool debit, ProgressPace& pace, int& c);
  bool cancelled() const;
};

// The one instance of the program, made by the start-up.
extern QPointer<TDmExpXls> DmExpXls;
