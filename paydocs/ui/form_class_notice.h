#pragma once
// "Выбор классификации": the picker of one line of the organisation's account statement of
// one bank day, to which a correction request is tied. OK hands the chosen line over in a
// one-row table of the statement's columns.
#include <QDate>
#include <QLabel>
#include <QPushButton>

#include "data/memtable.h"
#include "data/query.h"
#include "framework/date_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/orvane_form.h"

class TfrmClassNotice : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmClassNotice(QWidget* owner = nullptr);
  ~TfrmClassNotice() override;

  // Shows the statement of the day (a null date: the latest bank day of the executed payment
  // orders); true when it was closed with OK, with the chosen line as the one row of target.
  static bool Execute(data::MemTable* target, const QDate& date);

  data::MemTable* Target = nullptr;
  QLabel* lblDate;
  TSDateEdit* deDate;
  data::Query ibqMain;
  data::DataSource dsMain;
  TDBGridEh* dbgMain;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* Button1;
  TDBGridEhList* GridList = nullptr;

  // Reads the statement of the date in deDate.
  void OpenStatement();
  // Copies the chosen line into the target (nothing when the statement is empty).
  void btnOKClick();
  // Reads the statement again for the date now in deDate, keeping the row.
  void Button1Click();
  void UpdateActions() override;

 protected:
  void FormCreate() override;

 private:
  void ibqMainBeforeOpen();
  void setUpFields();
  void setUpColumns();
  bool columnsLoaded_ = false;
};
