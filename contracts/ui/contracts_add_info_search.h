#pragma once
// The search window of the contract-terms register: its criteria fields are bound to the
// contracts module's criteria row (one field a criterion), "Найти (F3)" checks the ranges
// typed and closes with OK, "Очистить" starts from an empty row. The module builds the
// condition and keeps the criteria file; Install makes this window the module's search window.
#include <QAction>
#include <QStringList>
#include <vector>

#include "core/clock.h"
#include "framework/ui/balloon.h"
#include "framework/ui/orvane_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QToolButton;
class TDBEdit;
class TDMContractsAddInfo;
class TSDBDateEdit;

class TfrmContractsAddInfoSearch : public TOrvaneForm {
  Q_OBJECT
 public:
  TfrmContractsAddInfoSearch(TDMContractsAddInfo& module, const Clock& clock, QWidget* owner = nullptr);
  ~TfrmContractsAddInfoSearch() override;

  // The module's searches show this window over the criteria row, on the given clock (the
  // balloons close by it).
  static void Install(TDMContractsAddInfo& module, const Clock& clock = SystemClock::instance());
  // Caption and first label of a contract or an agreement search.
  void SetAgreementSearch(bool agreements);
  bool IsAgreementSearch = false;
  QStringList List;

  QMenuBar* MainMenu;
  QAction ActSearch, ActClearAll;
  QLabel* LbCONTRACT_NUM;
  TDBEdit* DbEdCONTRACT_NUM;
  TSDBDateEdit *EdContractDateStart, *DBDateEdit2;
  TDBEdit *DBEdCONTRACT_PRICE_S, *DBEdCONTRACT_PRICE_PO;
  TSDBDateEdit *EdCONTRACT_EXECUTIONTERMStart, *DBDateEdit4;
  TDBEdit *DbEdPROVIDER_TITLE, *DbEdPROVIDER_UNP, *EdPROVIDER_ACCOUNT, *DBEdit3, *EdPROVIDER_BANKNAME;
  TDBEdit *DbEdfinyear_S, *DbEdfinyear_Po;
  // "Гл." to "Эл.", in the row's order.
  std::vector<TDBEdit*> Classification;
  TDBEdit* DBEdit12;
  QCheckBox* ChBoxSetId;
  QPushButton *BtnSearch, *BtnClearAll, *BtnDebug;
  // The clear buttons, each with its control's Tag.
  std::vector<QToolButton*> ClearButtons;
  TzAPIBalloon zAPIBall;

  // The control with the Tag (a criteria field), or null.
  QWidget* ControlByTag(int tag) const;
  void ActSearchExecute();
  void ActClearAllExecute();
  void ClearButtonClick(QToolButton* button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowBalloon(QWidget* control, const QString& title, const QStringList& lines, int timeOut);
  bool CheckRange(QWidget* from, bool wrong, const QString& title, const QStringList& lines);
  void BudgetCodeExit();

  TDMContractsAddInfo& module_;
  std::vector<QWidget*> criteria_;
  std::vector<QWidget*> noApostrophe_, money_, digits_, russian_;
};
