#pragma once
// "Выберите классификацию": the picker of one classification line with its balance for the
// quarter, for a row of a correction request or for the current classification row of a
// register window. It offers only the lines that no row of the document holds yet.
#include <QDate>
#include <QPushButton>

#include "core/form_storage.h"
#include "data/memtable.h"
#include "data/query.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/orvane_form.h"

class TfrmClass : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmClass(QWidget* owner = nullptr);
  ~TfrmClass() override;

  // The correction request's use: shows the picker over the request's rows; true on OK, with
  // the chosen codes in the current row (not posted).
  static bool Execute(int organization, quint8 source, data::DataSet* requestRows, const QDate& date);

  // Set by the caller before the window is shown; one of the two row sets is given.
  QDate DocDate;
  int Organization = 0;
  quint8 Source = 0;
  data::DataSet* RequestRows = nullptr;
  data::DataSet* RegisterRows = nullptr;

  // The lines with their balances (TEMP_OST_FS grouped by the ten codes, OSTATOK the sum of
  // the quarter), their copy in the window, and the copy a register window's rows pick from.
  data::Query ibqClass;
  data::MemTable cdsClass;
  data::MemTable MemTClass;
  data::DataSource dsClass;
  TDBGridEh* dbgMain;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  FormStorage* FS;
  TDBGridEhList* GridList = nullptr;

  // 4 in a closing-turnover database; otherwise the quarter of the later of the document date
  // and the server's date.
  int Quarter();
  // Reads the lines with their balances and takes out those the document holds; the grid then
  // shows the rest (what showing the window does first).
  void OfferLines();
  // The lines offered: what the grid shows.
  data::DataSet* Offered() const { return dsClass.GetDataSet(); }
  // Copies the chosen line into the current row of the document's rows.
  void btnOKClick();
  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;

 private:
  void ibqClassBeforeOpen();
  void gridItemClick(QObject* sender);
};
