#pragma once
// "Поиск поставщика": the pick dialog of a beneficiary from the main data module's list of
// beneficiaries. It writes the chosen row's bank code, account, UNP and name into the fields of
// the caller's data set that the caller names, or only closes with OK for a caller that reads
// the row itself. The filter it puts on the shared list stays after it closes.
#include <QAction>
#include <QPushButton>
#include <QToolBar>

#include "core/form_storage.h"
#include "data/memtable.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/orvane_form.h"

class TfrmProviderFind : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmProviderFind(QWidget* owner = nullptr);
  ~TfrmProviderFind() override;

  // The providers' pick of the request wizard and the simple documents: the providers' open
  // accounts, written into BankCodeProvider, AccountProvider and UnnProvider.
  static bool Execute(data::DataSet* dataSet, int mode);

  // What the caller sets before showing the dialog. DataSet receives the row and gives the
  // bank code, account and UNP to stand on; an empty field name is not written.
  data::DataSet* DataSet = nullptr;
  QString BankCodeField;
  QString AccountField;
  QString UnpField;
  QString NameField;
  // A filter over the list's columns, applied as it stands.
  QString BenefFilter;
  quint8 Mode = 1;
  // False hides the bank code and the account while the dialog is shown.
  bool KeepAccountColumns = true;
  // False: OK only closes the dialog, and the caller reads the row of the grid's data set.
  bool WriteOnOk = true;

  data::DataSource dsMain;
  TDBGridEh* dbgMain;
  QToolBar* DBNavigator;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QAction* acShowView;  // F11: the view of the main data module's data list
  FormStorage* FS;
  TDBGridEhList* GridList = nullptr;

  // The beneficiaries (the main data module's MtVBenef).
  data::MemTable* List() const;
  // The list filtered by BenefFilter; a list filtered by the same text is left alone.
  void ApplyBenefFilter();
  // The list on the first row of DataSet's bank code, then of its bank code and account,
  // then of all three with the UNP, as far as each is found.
  void PositionOnDataSet();
  void btnOKClick();
  // A title click: another column sorts descending; the sorted one switches between
  // ascending (letter case not counting) and descending.
  void SortByColumn(const TColumnEh& column);
  // The background of a row: odd record numbers lighter than the grid's colour.
  static QColor RowBackground(int recNo, const QColor& gridColour);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;

 private:
  void showList();
  void formatTexts(bool on);
  void ownColumns();
  void setAccountColumnsVisible(bool visible);
  void gridItemClick(QObject* sender);
  QString sortField_;
  bool sortDescending_ = false;
  bool formatted_ = false;
  std::function<void(data::Field&, QString&, bool)> oldAccountText_, oldBankText_;
};
