#pragma once
// "Заявка на проведение небанковских операций:": the correction request, which asks the
// treasury office to move amounts between classification lines of the organisation, and may
// be tied to one line of the organisation's account statement. Its rows must sum to zero; its
// e-document (kind 3) is rebuilt by every save of the request in state 0.
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "data/cached_updates.h"
#include "data/memtable.h"
#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "paydocs/ui/form_reg_data.h"

class TfrmRegNotice : public TfrmRegData {
  Q_OBJECT
 public:
  explicit TfrmRegNotice(QWidget* owner = nullptr);
  ~TfrmRegNotice() override;

  // The header (provider ibqNoticeSel) and the rows (provider ibqItems) with their changes
  // held until the save.
  data::Query ibqNoticeSel;
  data::CachedDataSet ibqNotice;
  data::Query ibqItems;
  data::CachedDataSet cdsItems;

  QLabel* lblNumber;
  TDBEdit* dbeNumber;
  QLabel* lblDocDate;
  TSDBDateEdit* dbdeDocDate;
  QLabel* lblFinId;
  TDBEdit* dbeFinId;
  QLabel* lblAssignment;
  TDBMemo* dbmmASSIGNMENT;
  QLabel* lblLink;
  QLabel* lblDocNum;
  TDBEdit* dbeDocNum;
  QAction* dbeDocNumButton;  // the ellipsis that picks the statement line
  QLabel* lblOperDate;
  TSDBDateEdit* deOperDate;
  QLabel* lblOperCode;
  TDBEdit* dbeOperCode;
  TDBCheckBox* dbcbIsIndMonth;
  QLabel* lblClass;
  TDBGridEh* dbgItems;
  // The rows' navigator: insert, delete, post, cancel.
  QToolButton* nbInsert;
  QToolButton* nbDelete;
  QToolButton* nbPost;
  QToolButton* nbCancel;
  TDBGridEhList* GridList = nullptr;

  // The rows grid's column of the field; null when it has none.
  TColumnEh* ItemsColumn(const QString& field) const;

  // The classification fields of a row, in the order of their check modes 1 to 11.
  static const QStringList& ClassFields();

  bool ValidateDocument() override;
  void LockForm() override;
  void UnlockForm() override;
  void SaveEDocument(int id) override;
  void acPrintExecute() override;

  // The organisation's classification line picked for the current row.
  void OrganizationButtonClick();
  // Ties the request to a statement line.
  void dbeDocNumEditButtons1Click();
  // Copies the chosen statement line (the one row of line) into the header and the tied row.
  void TieToStatementLine(data::DataSet& line);

 protected:
  void FormCreate() override;

 private:
  void ibqNoticeAfterOpen();
  void cdsItemsNewRecord();
  void cdsItemsAfterOpen();
  void classFieldChanged(data::Field& field);
  void cellParams(TColCellParamsEh& params);
  void setUpColumns();
  bool columnsLoaded_ = false;
  void updateNavigator();
  bool locked_ = true;
  int nextTempKey_ = 0;
  // The message of the text that the code page could not carry at the last check.
  QString encodingError_;
};
