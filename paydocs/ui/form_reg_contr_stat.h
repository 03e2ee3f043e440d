#pragma once
// "Регистрация заявления о закупке:": the purchase statement, which tells the treasury office
// about a purchase procedure the organisation carried out (the subject, the kind of procedure,
// the chosen provider with its bank details and country, the price, the settlement terms and
// the ground for contracting without a procedure). One row, no detail rows; its e-document
// (kind 31) is rebuilt by every save.
#include <QLabel>

#include "core/form_storage.h"
#include "data/cached_updates.h"
#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "framework/ui/balloon.h"
#include "paydocs/ui/form_reg_data.h"

class TfrmRegContrStat : public TfrmRegData {
  Q_OBJECT
 public:
  explicit TfrmRegContrStat(QWidget* owner = nullptr);
  ~TfrmRegContrStat() override;

  // The statement's header (provider ibqMainSel) with its changes held until the save.
  data::Query ibqMainSel;
  data::CachedDataSet ibqMain;
  // The lists of earlier values.
  data::Query ibqListAuto;

  QLabel* lblNumber;
  TDBEdit* dbeNumber;
  QLabel* lblDocDate;
  TSDBDateEdit* dbdeDocDate;
  QLabel* lblFinId;
  TDBEdit* dbeFinId;
  QLabel* lblOrganization;
  TDBEdit* dbeOrganization;
  TDBMemo* dbeOrgName;
  QLabel* lblTotalSum;
  TDBEdit* dbeTotalSum;
  QLabel* lblCurrSum;
  TDBEdit* dbeCurrSum;
  TDBEdit* dbeCurrCode;
  QLabel* lblKindBuy;
  TDBComboBox* dbcbKindBuy;
  QLabel* lblProviderName;
  TDBEdit* dbeProviderName;
  QAction* dbeProviderNameButton;  // the ellipsis that picks the provider
  QLabel* lblCountry;
  TDBEdit* dbeCountry;
  QLabel* lblReason;
  TDBMemo* dbmmReason;
  QLabel* LbCount;
  QLabel* lblBasisInfo;
  TDBComboBox* dbcbBasisInfo;
  QLabel* lblCalcInfo;
  TDBComboBox* dbcbCalcInfo;
  TzAPIBalloon* zBall;
  FormStorage* FormStor;

  // Set by ShowContrStat when another user holds the statement's lock.
  bool LockedByOther = false;
  // True while the editors are locked.
  bool ReadOnly = true;
  // Where the last check message was shown, and every message of the last check (tests
  // read them).
  QWidget* BalloonControl = nullptr;
  QStringList CheckMessages;

  // Every earlier value of the column among the statements of the current data set and
  // finance body, in the order the database gives them.
  void FillDistinctValues(const QString& fieldName, TDBComboBox* items);

  bool ValidateDocument() override;
  void LockForm() override;
  void UnlockForm() override;
  void SaveEDocument(int id) override;
  void acSaveExecute() override;
  void acDelExecute() override;
  void acPrintExecute() override;

  // The provider pick; PickProvider copies the chosen row of the providers' list.
  void dbeProviderNameEditButtons0Click();
  void PickProvider(const data::DataSet& provider);

 protected:
  void FormCreate() override;
  void FormShow() override {}
  void alMainUpdate() override;
  void acSaveUpdate() override;
  void acOnSignUpdate() override {}
  void acDelUpdate() override {}
  void acUnOnSignUpdate() override;

 private:
  void showCheck(const QString& message, QWidget* control);
  void dbmmReasonChange();
  bool keyFilter(QObject* watched, QEvent* event);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window's own parts of the rules of "Сохранить" and "Отменить подпись", which the
  // base rules complete.
  bool saveRule_ = false;
  bool unSignRule_ = false;
};

// Opens purchase statement Id (-1: registers a new one) with its document lock: held by
// another user, the statement opens read-only after the warning and its lock is left alone.
bool ShowContrStat(int id);
