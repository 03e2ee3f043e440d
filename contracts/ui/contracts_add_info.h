#pragma once
// "Краткая информация об условиях договора": the register of the contract-terms records, the
// organisation's contracts above the supplementary agreements of the current contract, and the
// current record on four tabs below them. Everything it shows is the contracts module's: the two
// lists, the current record that the module's timer keeps in step with the driving list, the
// checks, files and e-documents. The window creates, edits, deletes, checks and duplicates
// records (also into the next data set), adds agreements and turns a contract into an agreement
// and back, saves a record to a file and loads records from files. One instance at a time,
// frmContractsAddInfo; the opener "TfrmContractsAddInfo" shows it modally.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

#include "contracts/contract_register_rules.h"
#include "contracts/dm_contracts_add_info.h"
#include "contracts/ui/contract_details.h"
#include "core/form_storage.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/orvane_form.h"

class TfrmContractsAddInfoEdit;

class TfrmContractsAddInfo : public TOrvaneForm, public IContractsListener {
  Q_OBJECT
 public:
  explicit TfrmContractsAddInfo(QWidget* owner = nullptr);
  ~TfrmContractsAddInfo() override;

  // The opener's sequence: an existing window is shown again and refreshed; otherwise the
  // window is made over the module's lists and shown modally, and freed afterwards.
  static void Open(QWidget* owner);
  // Registers "TfrmContractsAddInfo" (the owner, a QObject*, is the first argument).
  static void RegisterOpeners();

  TDBGridEh *GrdView, *GrdViewDop, *GrdScores, *GrdPay;
  QTabWidget* PageControl1;
  QWidget *PanelMain, *TabReason;
  TDBMemo* MemoReason;
  QLabel* LbState;
  TDBEdit *EdCONTRACT_TITLE, *EdCONTRACT_NUM, *EdCONTRACT_DATE, *EdCONTRACT_EXECUTIONTERM, *EdDays, *EdTypeDays,
      *EdCONTRACT_PRICE, *EdPAYMENT_PROC, *EdRESIDENT, *EdPROVIDER_UNP, *EdPROVIDER_TITLE, *EdPROVIDER_BANKCODE,
      *EdPROVIDER_BANKNAME, *EdPROVIDER_ACCOUNT, *EdState;
  QSplitter *SplitterLists, *SplitterDetails;
  QWidget* PanelLists;
  QStatusBar* StatusBar;
  QToolButton *BtnFilter, *BtnFilterDop, *BtnCopyNextYear, *BtnCopyDopNextYear;
  QMenu *PopupGrdView, *PopupGrdViewDop, *PopupDoubleNextYear, *PopupDoubleDopNextYear;
  QAction *AcNew, *ActEdit, *ActDelete, *ActCopyKI, *ActCopyKINextYear, *ActCreateEDoc, *ActSaveToXMLFile, *ActLoadXml,
      *ActShowReestr, *ActRefresh, *ActSearch, *ActFilter, *ActSaveAsDop;
  QAction *ActNewDop, *ActEditDop, *ActDeleteDop, *ActCopyKIDop, *ActCopyKIDopNextYear, *ActCreateEDocDop,
      *ActSaveDopToXMLFile, *ActShowReestrDop, *ActRefreshDop, *ActSearchDop, *ActFilterDop, *ActSaveAsContr,
      *ActGotoContr;
  QAction *ActViewDetails, *NFontSmall, *NFontMedium, *NFontLarge;
  FormStorage* FormStor;

  bool NextYearAllowed = false;
  QString ContractFilterKey, AgreementFilterKey;
  bool ContractDblClickAllowed = true, AgreementDblClickAllowed = true;
  bool Activated = false;
  // The folder the file dialogs start in, kept in the placement storage.
  QString XmlFolder, LoadFolder;

  // How the editor and the pick dialog are shown; tests store, close or choose instead.
  std::function<void(TfrmContractsAddInfoEdit& editor)> RunEditor;
  std::function<bool(const QString& excludeId, QString& guid, QString& id)> PickContract;

  // The details pane in the colours of the current record's state.
  void ShowStateColors();
  void AfterAgreementFilter();
  void ClearGridFilter(TDBGridEh* grid);
  void UpdateActions() override;
  contract_register::RegisterFacts Facts() const;

  // The current record made the grid's current row, at once.
  void SyncCurrentRecord(TDBGridEh* grid);
  void GridEnter(TDBGridEh* grid);
  void Refresh(TDBGridEh* grid);
  void DeleteRecord(TDBGridEh* grid);
  void CreateEDoc(TDBGridEh* grid);
  void ShowReestr(TDBGridEh* grid);
  void SaveContractToXmlFile(TDBGridEh* grid);
  void LoadFromFiles();
  void SwitchFilter(TDBGridEh* grid, bool on);
  void BeforeContractFilter();
  void AfterContractFilter();
  void BeforeAgreementFilter();
  void SetDetailsVisible(bool visible);
  void SetRegisterFontSize(int size);

  // The record operations.
  void OpenEditor(contract_register::EditorMode mode);
  void Duplicate(TDBGridEh* grid);
  void DuplicateNextYear(TDBGridEh* grid);
  void NewAgreement();
  void LocateSavedAgreement(const QString& oldKey);
  void SaveAsAgreement();
  void SaveAsContract();
  void GotoContract();

  // The module's calls.
  void ContractOpened() override { ShowStateColors(); }
  void ContractItemsChanged() override;
  void ContractPayOpened() override;
  void AgreementsOpened() override;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TSIBSQLItem* itemOf(TDBGridEh* grid) const;
  data::MemTable& tableOf(TDBGridEh* grid) const;
  bool hasRows(TDBGridEh* grid) const;
  QString currentKey(TDBGridEh* grid) const;
  int rowState(TDBGridEh* grid) const;
  void enableLists(bool on);
  void updateFilterButton(TDBGridEh* grid);
  void setUpGrid(TDBGridEh* grid, bool list);
  void setUpSorting(TDBGridEh* grid);
  void reopenStored(bool agreements);
  void bindStateField(TDBGridEh* grid);
  void splitPanes();
  TDMContractsAddInfo& m_;
};

// The register while it exists.
extern TfrmContractsAddInfo* frmContractsAddInfo;
