#pragma once
// "Настройка шаблонов карточки ЭД": the cards of the e-document kinds (EDOCCARD), each a file
// mask with the sender and receiver domains of the files that are carried as e-documents of
// its kind. The registration's file filter and the mail check of other parties' documents read
// them through V_EDOCDETAIL. Changes stay in the window until "Применить" writes them in the
// main data module's write transaction; "ОК" and "Выход" close it without writing.
//
//   ShowEDocMaskEditor();   // modal; true when closed with "ОК"
#include <QAction>
#include <QPushButton>
#include <QToolBar>

#include "data/cached_updates.h"
#include "data/query.h"
#include "framework/ui/orvane_form.h"

class TDBEdit;
class TDBGridEh;
class TDBLookupComboBox;

class TfrmEDocMask : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmEDocMask(QWidget* owner = nullptr);
  ~TfrmEDocMask() override;

  static const QString kSelectSQL;
  static const QString kInsertSQL;
  static const QString kModifySQL;
  static const QString kDeleteSQL;

  data::Query ibqMaskRead;
  data::CachedDataSet ibdsMask;
  data::DataSource dsMask;
  TDBGridEh* dbgMask;
  QToolBar* DBNavigator;
  QAction *acFirst, *acLast, *acInsert, *acDelete;
  TDBEdit* edFileMask;
  TDBLookupComboBox *cbDomenFrom, *cbDomenTo;
  QPushButton *btnApply, *btnOK, *btnExit;

  void OpenTable();
  void CloseTable();
  // Posts the current row, writes every pending change, commits and reads the table again on
  // the same row; false (the changes kept, the error shown) when the database refused them.
  bool btnApplyClick();
  void UpdateActions() override;

 private:
  void setupColumns();
};

bool ShowEDocMaskEditor();
