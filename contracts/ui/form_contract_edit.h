#pragma once
// "Краткая информация об условиях договора - РЕДАКТИРОВАНИЕ": the modal editor of the contracts
// module's current record, with its classification rows and payment schedule. It checks the
// record into the check log, stores it, copies it and turns it into a kind-228 e-document. A
// store that fails keeps Modified set, and closing then stays in the window. The two grids are
// edited in place once a row is added or changed, through the grid services of the form
// services' data list, and the window sees every key first (Shift with Ins, Del, Tab, Enter and
// the arrows in the grids, Enter on the card).
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <functional>

#include "contracts/contract_editor_rules.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/form_storage.h"
#include "framework/date_edit.h"
#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/orvane_form.h"

class QKeyEvent;
class TfrmContractsAddInfoLog;

class TfrmContractsAddInfoEdit : public TOrvaneForm, public IContractsListener {
  Q_OBJECT
 public:
  explicit TfrmContractsAddInfoEdit(QWidget* owner = nullptr);
  ~TfrmContractsAddInfoEdit() override;

  static const QString kCaptionEdit, kCaptionNew;

  QLabel *LbTypeContr, *LbIndicator;
  QWidget* GrBoxContr;
  TDBEdit *EdCONTRACT_TITLE, *EdCONTRACT_NUM, *DbEdDays, *EdCONTRACT_PRICE, *EdPROVIDER_UNP, *EdPROVIDER_TITLE,
      *EdPROVIDER_BANKCODE, *EdPROVIDER_BANKNAME, *EdPROVIDER_ACCOUNT;
  TSDBDateEdit *EdCONTRACT_DATE, *EdCONTRACT_EXECUTIONTERM;
  QComboBox *EdComboTypeDays, *EdComboRes, *ComboPaymentProc;
  QPushButton* BtnAddPaymentProc;
  TDBGridEh *GrdScores, *GrdPay;
  QAction *ActNewDoc, *ActSaveDoc, *acCopy, *ActCreateEDoc, *ActCheckDoc;
  QAction *ActAddScores, *ActDeleteScores, *ActEditScores, *ActSaveScores, *ActAddPay, *ActDeletePay, *ActEditPay,
      *ActSavePay, *ActCopyToClipBoard, *ActPasteFromClipBoard;
  QAction *ActPickClassification, *ActPickProvider;
  // "Справочники": "НСИ" and "Реестр поставщиков", the module's actions.
  QToolButton* TbSpr;
  // The grids' own items, merged into the shared grid menu when a grid gets the focus.
  QMenu *PopupScores, *PopupPay;
  QWidget *PaneScores, *PanePay;
  QSplitter* Rows;
  QStatusBar *StBrScores, *StBrPay;
  // The window's status bar: the data set in its first panel, the last panel in bold.
  QStatusBar* StatusBar;
  QLabel *StatusSet, *StatusLast;
  // "Вид" → "Шрифт": 8, 10 and 11, kept under "<window name>FontSize".
  QAction *NFontSmall, *NFontMedium, *NFontLarge;
  FormStorage* FormStor;

  // Changes not yet stored.
  bool Modified = false;
  // The window is visible: resizing rearranges the panes only then.
  bool Shown = false;
  contract_editor::TPaymentTermsList PaymentTerms;
  // How a check log is shown (modally); tests read it and close it.
  std::function<void(TfrmContractsAddInfoLog& log)> ShowLog;

  // The state's name in its colour: red for -1, blue for 0, black otherwise.
  void ShowStateIndicator();
  // "Сохранить(F2)": true when the record was stored.
  bool SaveDoc();
  void CheckDoc();
  void CreateEDoc();
  void NewDoc();
  void CopyDoc();
  void AddPaymentProc();
  // The rows of either grid: a new row in edit; a row deleted after "Удалить запись?", from the
  // database only when it was stored.
  void AddRow(TSIBSQLItem* item);
  void DeleteRow(TSIBSQLItem* item);
  // "Изменить" or a double click: the grid is edited in place, its current row (a new one in
  // an empty grid) in edit.
  void EditRows(TSIBSQLItem* item);
  // A grid's own "Сохранить" for a stored record: empty rows removed, the payment type codes
  // set, every changed row stored; the grid's editing ends. False when a row was refused.
  bool SaveRows(TSIBSQLItem* item);
  // The grids' columns after their layouts were restored: the pickers' buttons, the payment
  // types' pick list, the sorted column's and the sum footers' colours.
  void SetupGridColumns();
  // The current classification row into the module's MtClip, which keeps it for later editors;
  // pasting appends a row with its codes, year, category and sum.
  void CopyToClipboard();
  void PasteFromClipboard();
  // The pickers of the classification grid's CHAPTER and of the bank code.
  void PickClassification();
  void PickProvider();
  void SetEditorFontSize(int size);
  void ShowClassificationTotal();
  void ShowPaymentTotal();
  // The closing question; false when the window has to stay (a failed store).
  bool AskSaveIfModified();
  void UpdateActions() override;
  int State() const;

  // The module's calls.
  void ContractOpened() override { ShowStateIndicator(); }
  void ContractItemsChanged() override;
  void ContractPayOpened() override;
  TDBGridEh* PayGrid() override { return GrdPay; }

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The window sees every key first: Enter on the card, Shift with Tab, Enter, the arrows, Ins
  // and Del in the grids, the amount's key filter.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TfrmContractsAddInfoLog* newLog();
  void showLog(TfrmContractsAddInfoLog* log);
  void setState(int state);
  void loadCombos();
  void residencyChanged();
  void enableProvider(int residency);
  void typeDaysChanged();
  bool rowEditing() const;
  TDBGridEh* gridOf(const TSIBSQLItem* item) const;
  TSIBSQLItem* itemOf(const TDBGridEh* grid) const;
  void beginGridEdit(TDBGridEh* grid);
  void setupGrid(TDBGridEh* grid, QMenu* popup);
  void cellParams(TDBGridEh* grid, TColumnEh& column, bool editMode, TColCellParamsEh& params);
  bool keyPreview(QWidget* focused, QKeyEvent* key);
  void focusChanged(QWidget* old, QWidget* now);
  void fillStatusBar();
  TDMContractsAddInfo& m_;
};

// The editor while it exists.
extern TfrmContractsAddInfoEdit* frmContractsAddInfoEdit;
