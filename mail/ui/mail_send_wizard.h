#pragma once
// "Отправка запросов": the operator asks the treasury office for data, reports, providers or
// documents of other parties. For every ticked recipient (a treasury office and budget of the
// owner) the chosen data codes are registered as requests and one packet carrying them is
// formed; the formed files are listed on the last page. The four option pages are one per
// opening mode (0 data, 1 reports, 2 providers, 3 documents of other parties) and their tabs
// are hidden, so a run works on one page.
//
// "Отправка на бухгалтерию" (TfrmMailSendBuxWizard) stands on the same window: its data page
// chooses the files for the accounting program of the current budget.
//
//   ShowMailSendWizard(0);                                  // the shared window, data page
//   ShowMailSendWizardOfClass("TfrmMailSendWizard", 1);     // a window of its own, reports
#include <QList>
#include <set>

#include "data/dataset.h"
#include "data/memtable.h"
#include "data/query.h"
#include "framework/ui/form_wizard.h"
#include "mail/ui/mail_wizard_rules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class TSDateEdit;
class TzAPIBalloon;
class TOrvaneMailListener;
class TMailData;

class TfrmMailSendWizard : public TfrmWizard {
  Q_OBJECT
 public:
  explicit TfrmMailSendWizard(QWidget* owner = nullptr);
  ~TfrmMailSendWizard() override;

  // Item data of the ticked recipients: treasury code * 100000 + budget.
  QList<int> RecipientList;
  // The data codes chosen on the current option page.
  std::set<int> DataCodes;
  // {24} while a data code is chosen (the accounting wizard: the kinds of its files).
  TWizardKinds KindSet;
  // The listener that forms the packets; none: the treasury listener of the mail module.
  TOrvaneMailListener* Listener = nullptr;

  // Recipients.
  QTreeWidget* lvTreasurys;
  data::Query queTreasurys;

  // The options step and its pages.
  QWidget* tsSendOptions;
  QTabWidget* pgcQuery;
  QWidget* tbshData;
  QWidget* tbshRep;
  QWidget* tbshProvider;
  QWidget* tbshEDocs;

  // Data page.
  QLabel* lblPeriod;
  TSDateEdit* deDateBegin;
  TSDateEdit* deDateEnd;
  QLabel* lblFiles;
  QCheckBox* chbPlan;         // 1
  QCheckBox* chbBO;           // 2
  QCheckBox* chbNSI;          // 3
  QCheckBox* chbAllPayDocs;   // 4
  QCheckBox* chbContracts;    // 8
  QCheckBox* chbNotice;       // 10
  QCheckBox* chbContrStat;    // 11
  QCheckBox* chbEcpState;     // 12, hidden
  QCheckBox* chbExtraBudget;  // 16
  TSDateEdit* deDateBeginVB;
  TSDateEdit* deDateEndVB;
  QCheckBox* ChbRepFDAccDs;  // 20
  QWidget* PaneKI;
  QCheckBox* ChBKI;  // 24
  TSDateEdit* EdStartDateKI;
  TSDateEdit* EdEndDateKI;
  // The accounting wizard's own options (hidden in the requests wizard).
  QCheckBox* chbFileYear;
  QCheckBox* ChBKGrVBS;
  QGroupBox* RGnumDoc;
  QRadioButton* rbNumPOstrel;
  QRadioButton* rbNumOstrel;

  // Reports page.
  QCheckBox* chbRepBO;  // the account statement: 5, 22, 23 by the radio buttons
  QRadioButton* RBtnAll;
  QRadioButton* RBtnBudget;
  QRadioButton* RBtnVBSGO;
  QRadioButton* RBtnVBSBO;
  TSDateEdit* deRepBOBDate;
  TSDateEdit* deRepBOEDate;
  QComboBox* cbRepCurr;
  QLineEdit* edPar;
  QCheckBox* ChBoxRepBOWithDay;
  QCheckBox* chbRepFDAcc;    // 13
  QCheckBox* chbRepFDNoAcc;  // 15
  QCheckBox* chbRepFin;      // 6
  TSDateEdit* deRepFinEDate;
  QComboBox* cbRepFinCurr;
  QCheckBox* chbRepFinPlan;
  QCheckBox* chbRepFinKart;  // 7
  TSDateEdit* deRepFinKartBDate;
  TSDateEdit* deRepFinKartEDate;
  QComboBox* cbRepFinKartCurr;
  QCheckBox* chbRepFinKartPlan;
  QCheckBox* chbRepContrNoDoc;    // 9
  QCheckBox* chbRepContrNoDocDs;  // 19 in place of 9
  QComboBox* cbRepContrCurr;
  QCheckBox* chbRepContrObj;  // 17
  TSDateEdit* deRepContrObjEDate;
  QCheckBox* chbRepInvObj;  // 18
  QComboBox* EdComboInvest;
  QPushButton* BtnGetInvCode;

  // Providers page.
  QRadioButton* rbProvederAll;    // "полный список ", tag 0
  QRadioButton* rbProvederParam;  // "с учетом параметров:", tag 1
  QRadioButton* rbProvederOther;  // hidden, tag 2
  data::MemTable cdsProviders;
  QLineEdit* dbeUnp;
  QLineEdit* dbeBank;
  QLineEdit* dbeAccount;
  QPushButton* btnFindProvider;

  // Page of other parties' documents.
  QComboBox* cbEDocType;
  QLineEdit* edEDocId;
  TSDateEdit* deEDocBDate;
  TSDateEdit* deEDocEDate;
  QRadioButton* rbEDocDate;  // "документа"
  QRadioButton* rbEDocLoad;  // "регистрации в Ostrel"

  TzAPIBalloon* zBall;

  // Makes the page of the mode current (0..3), with its caption suffix.
  void OpenPage(int page);
  // Back to the start: recipients re-read, dates and boxes at their defaults.
  virtual void ResetWizard();

  virtual void chbNSIClick();
  // The account statement's codes by the chosen radio button.
  void ApplyAccountStatementRadio();
  void UpdateCurrentDayBox();
  void UpdateBudget6Box();
  void pgcQueryChange();
  // A typed object code: the objects' list stands on it and the box's hint is its name.
  void EdComboInvestChange();
  // "...": the objects in the contracts module's picker; OK takes the chosen object.
  void BtnGetInvCodeClick();
  void rbProvederAllClick();
  void btnFindProviderClick();
  // Throws "Проверите банк или счет поставщика!" when the database rejects a well-formed
  // bank code and account.
  void dbeAccountExit();
  // The provider row's values (without the masks' literals).
  QString ProviderUnp() const;
  QString ProviderBank() const;
  QString ProviderAccount() const;

  // False, with the balloon at the date box, when a period of the current page is wrong.
  bool CheckPeriods();
  // What the option pages hold for the request parameters.
  QueryOptions Options() const;

  void acNextUpdate() override;
  void acNextClick() override;
  void PageChanging(QWidget* currentPage, QWidget*& newPage) override;
  void LoadSettings() override;
  void SaveSettings() override;
  // False when the run was cancelled.
  virtual bool DoWork();

 protected:
  void FormCreate() override;
  void FormDestroy() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  virtual QString WizardCaption() const;
  // The recipients' statement; its parameters are set before it is opened.
  virtual QString RecipientsSql() const;
  virtual void SetRecipientsParams();
  // Whether Next checks the periods of the option page.
  virtual bool ChecksPeriods() const { return true; }

  QDate Today() const;
  void lvTreasurysChange();
  bool HasTickedBudget(int budget) const;
  // The option boxes placed directly on the page (those Select all ticks).
  QList<QCheckBox*> PageBoxes(QWidget* page) const;
  void acSelectAllExecute(bool value);
  bool filling_ = false;

 private:
  void buildDataPage();
  void buildRepPage();
  void buildProviderPage();
  void buildEDocsPage();
  void recreateProviders();
  void refreshProviderEdits();
  void providerTyped(QLineEdit* edit, const QString& field);
  bool periodFails(TSDateEdit* begin, TSDateEdit* end, int maxDays);
};

class TfrmMailSendBuxWizard : public TfrmMailSendWizard {
  Q_OBJECT
 public:
  explicit TfrmMailSendBuxWizard(QWidget* owner = nullptr);

  void chbNSIClick() override;
  void LoadSettings() override {}
  void SaveSettings() override {}
  bool DoWork() override;

  // The mail module whose temporary listener forms the files; none: the program's.
  TMailData* MailModule = nullptr;

 protected:
  void FormCreate() override;
  QString WizardCaption() const override;
  QString RecipientsSql() const override;
  void SetRecipientsParams() override;
  bool ChecksPeriods() const override { return false; }
};

// The one requests wizard of the program's run, reset on every later use, on the page.
void ShowMailSendWizard(int page);
// Frees the shared wizard (at the program's end, and by tests).
void FreeMailSendWizard();
// A wizard of the class ("TfrmMailSendWizard" or "TfrmMailSendBuxWizard") for one run, on the page.
void ShowMailSendWizardOfClass(const QString& className, int page);
// Registers the requests and accounting wizards with the window openers.
void RegisterMailRequestWizards();
