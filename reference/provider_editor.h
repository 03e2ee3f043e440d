#pragma once
// "Поставщик": one provider (number, name, UNP) with its bank accounts. The provider and its
// accounts are cached; Save checks them, writes both in the editor's own transaction and
// keeps every edit when a check or the server refuses, so that the user corrects and saves
// again. Opened by the providers register (Execute) and kept by the account search, which
// sets the provider's number and the account to stand on and shows it.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <memory>

#include "data/cached_updates.h"
#include "data/query.h"
#include "db/transaction.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/orvane_form.h"

class FormStorage;
class TDBEdit;
class TDataSetAction;

// What the Enter key does in the editor.
enum class ProviderEnterAction {
  LeaveKey,     // the focused control takes the key
  Load,         // the provider of the typed number is loaded; the key is swallowed
  NewProvider,  // "Новый" runs; the key is swallowed
  NextControl,  // the focus moves on; the key is swallowed
};
// The number field's trimmed text against the loaded provider's number (0 or less: none), with
// the control that has the focus.
ProviderEnterAction ProviderEnterRule(const QString& numberText, int loadedNumber, bool numberFocused, bool gridActive);

// The light background of odd record numbers in the account grids.
QColor AccountRowBackground(int recNo, const QColor& gridColour);

// The edit masks of the provider's bank code and account; the blanks are shown, not stored.
extern const QString kBankCodeMask;
extern const QString kAccountMask;

class TfrmProvider : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmProvider(QWidget* owner = nullptr);
  ~TfrmProvider() override;

  // Shows the editor for the provider (0 or less: a new one) and frees it; true when a save
  // succeeded.
  static bool Execute(int providerCode);

  // Loads the provider into the open editor; true when its row exists.
  bool LoadProvider(int providerCode);
  // "Новый": a fresh number from the database, loaded.
  void NewProvider();
  // "Сохранить": the checks, then both caches in one transaction; false keeps every edit.
  bool Save();
  // Saved changes or edits are pending.
  bool Modified() const;
  // The provider's number the window shows after the next show (the account search sets it).
  void SetProviderParam(int providerCode);
  int ProviderParam() const;

  bool Saved = false;
  int NewAccountId = 0;
  QString LocateAccount;
  bool SettingBankText = false;

  data::Query qrProvider;
  data::CachedDataSet ibdsProvider;
  data::Query qrAccounts;
  data::CachedDataSet ibdsAccounts;
  data::DataSource dsProvider{&ibdsProvider};
  data::DataSource dsAccounts{&ibdsAccounts};
  // The editor's own transaction, started only by "Новый" and by Save.
  std::unique_ptr<db::Transaction> trEdit;

  QToolBar* ToolBar1;
  QAction* acNew;
  QAction* acSave;
  QLineEdit* edNumber;
  TDBEdit* edName;
  TDBEdit* edUnp;
  QLabel* lbAccounts;
  TDBGridEh* dbgAccounts;
  QToolBar* DBNavigator;
  TDataSetAction* acAccInsert;
  TDataSetAction* acAccDelete;
  TDataSetAction* acAccPost;
  TDataSetAction* acAccCancel;
  FormStorage* FS;

  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Asks whether to save pending changes; false keeps the window open.
  bool closeQuery();
  int loadedNumber() const;
  void setupAccountColumns();
  void bankCodeTyped(QString& text);
  void accountTyped(QString& text);
  // The first account row that fails a check, made current; empty text when all pass.
  QString checkAccounts();
  QString checkAccountRow(int socialAccount);
  void loadTyped();
  void failAt(QWidget* control, const QString& message);
  void reopenAccounts();
  int providerParam_ = 0;
  bool closing_ = false;
};
