#pragma once
// The spreadsheet exports: the payment order of a register window filled into the template
// "PP.shb" of the program's template folder and opened with the desktop's spreadsheet
// program. The filling works on a numbered copy in ORVANETEMP through TDmXls.
#include <QObject>
#include <QPointer>
#include <QString>

class TDmExpXls : public QObject {
  Q_OBJECT
 public:
  explicit TDmExpXls(QObject* parent = nullptr);

  // The window of a payment-document register (any window of the budget-funds register's
  // class); any other object gets no export. The window's items are back on their rows on
  // every path. Errors of the workbook raise to the caller.
  void ExportPayDoc(QObject* registerForm);
  // Deletes the earlier exports' workbooks of ORVANETEMP.
  void DeleteOldCopies();

  // The article group of a classification row: by the social protection fund's ranges in
  // budget 5, by the others' elsewhere; empty for no article or one in no range.
  static QString ArticleGroup(const QString& article, int budget);
  // The payer query of the export, with ":ID" for the document.
  static QString PayerInfoSql();
};

// The one instance of the program, made by the start-up.
extern QPointer<TDmExpXls> DmExpXls;
