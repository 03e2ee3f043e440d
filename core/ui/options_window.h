#pragma once
// "Установки": the main options of every owner and budget with the treasury's accounts (tab
// "Общие"), and the mail folders of every exchange domain with the automatic mail check and
// the message sound (tab "Каталоги").
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "core/form_storage.h"
#include "core/ui/folder_dialog.h"
#include "data/memtable.h"
#include "data/query.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"

// Raised by a handler that refuses an operation without a message.
struct SilentRefusal {};

class TfrmOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmOptions(QWidget* parent = nullptr);
  ~TfrmOptions() override;

  QTabWidget* pcOptions;
  QWidget* tsCommon;  // "Общие"
  QWidget* tsMail;    // "Каталоги"
  data::Query ibqMainOptions;
  data::DataSource dsMainOptions;
  TDBGridEh* dbgOptions;
  TDBEdit* edTreasuryName;  // in the detail panel
  data::Query ibqTreasurysAccounts;
  data::DataSource dsTreasurysAccounts;
  TDBGridEh* dbgTreasuryAccounts;
  data::DataSource dsMailPath;  // the main data module's ibqMailPath
  TDBGridEh* dbgMailPath;
  QLabel* lblDomenCode;
  QToolButton *btnFirst, *btnLast, *btnAddDomen, *btnDelDomen;
  TDBEdit *edMailIn, *edMailOut, *edMailArch, *edMailErr;
  QToolButton *btnMailIn, *btnMailOut, *btnMailArch, *btnMailErr;
  data::MemTable cdsMail;  // CheckMail, RefreshTime, AllBudget
  data::DataSource dsMail;
  TDBCheckBox* chCheckMail;
  QSpinBox* edRefreshTime;
  TDBCheckBox* chAllBudget;
  QCheckBox* ChBUseSound;
  TFolderDialog* FldDlg;
  QPushButton *btnOK, *btnCancel, *btnApply;
  QAction *acApply, *acEditItem, *acNewItem;
  FormStorage* FormStor;

  // The rows of the main options, the current owner's budget first in view.
  void ShowData();
  // A folder field that can be made: true when it has no row behind it or its folder exists
  // or could be created; otherwise the log line and the error box.
  bool CheckFolderEdit(TDBEdit* edit);
  bool CheckMailFolders();
  // "Применить": false when the folders could not be written, with the edits kept and
  // nothing else written.
  bool acApplyExecute();
  // "ОК": applies and closes when the folders can be made.
  void btnOKClick();
  bool HasChanges() const;
  // The chooser for a folder field.
  void ChooseFolder(TDBEdit* edit);
  // The domain picker, then a new row with the default folders.
  void AddDomain();
  void DeleteDomain();
  // Before the window closes: layouts saved, queries closed, the module's copy reloaded.
  void CloseQuery();

  // The handlers that the window puts on ibqMailPath while it is open.
  static void PathNewRecord(data::DataSet& paths);
  static void PathBeforeDelete(data::DataSet& paths);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FillMailSettings();
  void RefreshTimeChanged(int value);
  void UpdateActions();
  void AttachGrid(TDBGridEh* grid);
  void SaveLayout(TDBGridEh* grid);
  void RestoreLayout(TDBGridEh* grid);
  void TabChanged(int index);
  bool mailChanged_ = false;
  bool shown_ = false;
  bool closed_ = false;
  int tab_ = 0;
};

bool ShowOptions();
