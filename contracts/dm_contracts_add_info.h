#pragma once
// The contracts data module: the data list of the contract-terms records (a contract or a
// supplementary agreement: its header in ORVANE_CONTR, its classification rows and its
// payment schedule), the lists of contracts and agreements that the register shows, the
// current-record timer that keeps the shown record in step with the list rows, the checks of
// a record, and the look-up lists that other windows borrow: the purpose codes of each
// payment code ("ptkodpur"), the transfer categories ("epurpose"), the payment purpose codes
// ("statpurp"), the provider accounts ("Spr_Providers") and the investment objects
// ("invest"). One instance, DMContractsAddInfo, is created after login, before the mail data
// module, and lives until the program ends; the main window runs InitLists again after a
// reconnect.
#include <QAction>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/objectlist.h"
#include "core/change_delay.h"
#include "core/clock.h"
#include "data/dataset.h"
#include "data/memtable.h"
#include "data/query.h"
#include "edocs/card_line.h"
#include "db/transaction.h"
#include "framework/layout_switcher.h"
#include "framework/sib_sql_list.h"
#include "framework/sxml_loader.h"
#include "framework/ui/balloon.h"
#include "core/img_list.h"

class TDM;
class TColumnEh;
class TDBGridEh;
class QComboBox;
class QWidget;
class IContractCheckLog;
class QIODevice;
class TfrmArchiveECP;
class TfrmRegEDoc;

// States of a contract-terms record.
enum TContractState : int {
  csFromFile = -3,   // a working copy loaded from a contract-terms file
  csEditable = -2,   // edited like -1
  csNew = -1,        // new, or failed its check
  csChecked = 0,     // passed its check, ready for an e-document
  csRegistered = 1,  // e-document registered, no answer yet
  csReported = 4,    // the state the treasury office reported
  csRefused = 6,     // refused by the treasury office
  csConfirmed = 9,   // confirmed by the treasury office
};

// A search condition of the contract or agreement list: the text the log shows, and the
// same condition with named parameters and their values, which is what runs. Conditions
// that are joined name their parameters apart.
struct TContractCondition {
  QString Text;
  QString Fragment;
  std::vector<std::pair<QString, QVariant>> Params;
  bool IsEmpty() const { return Fragment.trimmed().isEmpty(); }
  void Clear() { *this = TContractCondition(); }
};

// What the register window and the editor do when the module's records change; the module
// calls the windows that listen, and without a listener does its own part only.
class IContractsListener {
 public:
  virtual ~IContractsListener() = default;
  // The header was opened: the record is coloured by its state.
  virtual void ContractOpened() {}
  // The classification rows were opened or one of them posted: the footers' totals.
  virtual void ContractItemsChanged() {}
  // The payment rows were opened: the payment totals; the editor's payment grid (or null)
  // gets the date check on its date columns.
  virtual void ContractPayOpened() {}
  virtual TDBGridEh* PayGrid() { return nullptr; }
  // The agreement list was opened: its grid's filter row hidden, filter cleared, remembered
  // row forgotten.
  virtual void AgreementsOpened() {}
  // Around a search of the lists.
  virtual void BeforeSearch() {}
  virtual void AfterSearch() {}
};

class TDMContractsAddInfo : public QObject {
  Q_OBJECT
 public:
  // Works on the main data module's connection and clock; becomes DMContractsAddInfo and
  // gives its data list to the form services (the grid editing finds the grids' items there).
  explicit TDMContractsAddInfo(TDM& dm, QObject* parent = nullptr);
  ~TDMContractsAddInfo() override;

  // The data list with its transaction (read committed, committed when its last cursor
  // closes) and its temporary query.
  db::Transaction IBTransact;
  data::Query IBQrTemp;
  TSIBSqlList IBList;
  // The named select texts, required-field lists and default layouts of the module.
  TListCol ListCol;

  data::MemTable MtContr, MtContrItems, MtContrPay, MtContrView, MtContrViewDop, MtSearch, MtSpr_Providers, MtYears,
      MtDocStates, MtInvest;
  data::MemTable MtPtKodPur, MtEPurpose, MtStatPurp;
  // The scratch table (also the CSV reader of the received reports' register) and the
  // editor's copy buffer.
  data::MemTable MtTemp, MtClip;
  data::DataSource DSContr, DSContrItems, DSPay, DSContrView, DSContrViewDop, DSSearch, DSpr_Providers, DSInvest;
  data::DataSource DSEpurpose, DStatpurp;

  TSIBSQLItem* ItemContr = nullptr;
  TSIBSQLItem* ItemContrItems = nullptr;
  TSIBSQLItem* ItemContrPay = nullptr;
  TSIBSQLItem* ItemContrView = nullptr;
  TSIBSQLItem* ItemContrViewDop = nullptr;
  TSIBSQLItem* ItemContrSearch = nullptr;
  TSIBSQLItem* ItemYears = nullptr;
  TSIBSQLItem* ItemSprProviders = nullptr;
  TSIBSQLItem* ItemDocStates = nullptr;
  TSIBSQLItem* ItemPtKodPur = nullptr;
  TSIBSQLItem* ItemStatPurp = nullptr;
  TSIBSQLItem* ItemEPurpose = nullptr;
  TSIBSQLItem* ItemInvest = nullptr;
  // The list "Log": while it exists, empty required fields are reported one by one.
  TStringsItem* LogList = nullptr;

  // Key of the current header row, or empty; the next open of the header loads it.
  QString LastContractId;
  int FontSize = 8;
  // A change of the current contract reopens the agreement list too.
  bool SyncAgreements = false;
  // 1: the contract list drives the current record; 2: the agreement list.
  int TimerMode = 0;
  // The list whose row moves the current record (set by the register window).
  TSIBSQLItem* DrivingItem = nullptr;
  // The contract list reopens with its last text and values.
  bool KeepViewSql = false;
  // The contract list's last text and values become the contract of that GUID (the log shows
  // the condition with the GUID quoted), so that with KeepViewSql it opens on that one.
  void KeepContractOfGuid(const QString& guid);
  TContractCondition ContractCondition, AgreementCondition;
  // "<program folder>list.txt": the editor's saved payment-procedure texts.
  QString PaymentProcListFile;
  IContractsListener* Listener = nullptr;

  // The keyboard layout switcher, the balloon of the grid checks and the small pictures.
  TLayoutSwitcher LaySwitch;
  TzAPIBalloon zAPI;
  TImageList ImList16;
  // The current-record timer: a restartable one-shot of 300 ms over the clock; the window
  // timer only forwards its ticks.
  TChangeDelay ShowDelay;
  QTimer TimerShow;
  QAction ActShowNSI, ActShowProviders, ActShowReestrED;

  // Binds the item references, closes the lists with their field definitions, and while the
  // database is connected opens Years, DocStates, ContrSearch (one empty criteria row) and
  // "ptkodpur"; a database error of "ptkodpur" goes to the log as "<item name>: <message>".
  void InitLists();

  // Reopens the contract list and the header, then runs the current-record step at once
  // (mode 1, agreements in step) and resets the number formats.
  void RefreshContracts();
  // -1 without the list "contrview"; else refreshes the lists standing on the remembered
  // header key again, and gives 0.
  int OpenContractList();
  void RememberCurrentContract();
  void RememberLoadedContract();
  // An empty header, a new row in it, in edit.
  void NewContract();
  // Before a header row is saved: a term date without days gives TYPE_DAYS -1; empty days
  // and an empty date are stored as null; the row is posted.
  void NormalizeTermFields();
  int YearOfSet(int setId);
  // True while a newer data set of the current budget than the current one exists.
  bool NextYearExists();
  void FillComboItems(TSIBSQLItem* item, QComboBox* combo, bool reopen, bool addBlank);
  // A pending current-record step runs now (the waits of the windows); nothing pending,
  // nothing happens.
  void SyncCurrentRecord();
  // The timer's tick: the step runs once the delay has run out.
  void TimerShowTimer();

  // The checks of the current record; the log (or none) gets the report lines.
  bool CheckContract(IContractCheckLog* log, int size);
  // The state of the current header; a record in state 0 is checked silently first, and one
  // that fails is stored in state -1, remembered, and gives -1.
  int CheckBeforeEDoc();
  // The type code of every added or edited payment row from its type text.
  void SyncPayTypeCodes();
  bool CheckRequiredFields(TSIBSQLItem* item, IContractCheckLog* log, int size);
  bool CheckNonZeroSums(const QString& field, TSIBSQLItem* item, IContractCheckLog* log, int size);

  // Grid routines of the contract windows.
  static TColumnEh* FindGridColumn(TDBGridEh* grid, const QString& fieldName);
  // Every column back to its field's defaults.
  static void ResetGridColumns(TDBGridEh* grid);
  static void ShowGridFindDialog(TDBGridEh* grid);
  // Shown without the grid's local filtering (the filter goes to the grid's apply-filter
  // event); hidden, the filter is cleared and applied.
  static void ShowGridFilterRow(TDBGridEh* grid, bool visible);
  // The panel's colour and that of the data edits, date edits and memos directly on it.
  static void SetPanelColor(QWidget* panel, const QColor& color);
  // A title click of a grid over one of the module's memory tables: a new column sorts
  // ascending, letter case not counting, with its arrow up; the sorted one switches between
  // descending (arrow down) and ascending. Other grids are left alone.
  void SortGridByColumn(TDBGridEh* grid, TColumnEh* column);
  // The date check of the editor's payment grid: a text that is no date is refused with the
  // balloon "Ошибка" / "Неверно указана дата: <text>" at the cell editor.
  bool ValidatePayDateCell(QWidget* cellEditor, const QString& text);
  // That balloon at a control (the editor's date fields too), closing by itself after 3 s.
  void ShowDateError(QWidget* control, const QString& text);
  // Puts that check on the date columns of a payment grid: a refused text is not stored.
  void HookPayDateColumns(TDBGridEh* grid);
  static bool TryParseDate(const QString& text, QDate& date);
  // A line of the main window's log: 0 plain, 1 notice, 2 error; nothing without the log.
  static void LogToMain(int kind, const QString& text);

  // The contract search. The criteria row (ContrSearch) names its columns as the conditions
  // they make; every filled criterion, in column order, becomes one condition with a bound
  // value (text criteria compare upper case, "%value%"; sums as the number the text with "."
  // denotes), the current data set when asked, and always the budget code and the owner.
  // The text is what the log shows, with the values as typed and the owner's UNP.
  TContractCondition BuildSearchCondition(bool currentSet);
  // The agreement search's addition to its condition.
  static QString AgreementSearchSuffix();
  // In SQL lines, the first line that is "1=1" after trimming gets the condition (with the
  // agreement addition for an agreement search); false when none was or the condition is empty.
  static bool ApplySearchCondition(QStringList& lines, const QString& condition, bool agreements);
  // "<program folder>orvane.srch": the criteria row between runs of the program.
  QString ContractSearchFile;
  // Before the search window shows: a pending edit is posted; the file, when there is one,
  // fills the columns of the criteria row that the item itself defines. A file that cannot be
  // read is reported naming it and the search starts from one empty row. The row is put into
  // edit. False when the item is not open.
  bool LoadSearchCriteria();
  // After the window closes, whatever its result: the criteria row to the file. False (with
  // the reason) when it could not be written; nothing is written without the open item.
  bool SaveSearchCriteria(QString* error = nullptr);
  // The criteria table emptied with one new row (the window's "Очистить").
  void ClearSearchCriteria();
  // Shows the search window for contracts or agreements over the criteria row; true when it
  // was closed with "Найти", and then currentSet holds its "Данные за текущий год".
  // The window's own code sets this; without it the searches do nothing.
  std::function<bool(bool agreements, bool& currentSet)> ShowSearchWindow;
  // "Отбор" of the contract list: 0 when the user searched, -1 otherwise.
  int SearchContracts();
  // "Отбор" of the agreement list: the contract list emptied, the matching agreements listed
  // and the first made the current record; 0 when the user searched, -1 otherwise.
  int SearchAgreements();
  QAction ActSqlSearch, ActSqlSearchDop;

  // ---- contract-terms files and e-documents
  //
  // A record travels as the contract-terms file (root "contract"): saved to a file and read
  // back, the data part of its e-document of kind 228, copies through a temporary file, the
  // import of a stored e-document and the treasury office's answer. Everything goes through
  // the two loaders over the one work document: SXMLLoad with the current template (the list
  // XmlShRes), SXMLLoadOld with the template of the e-documents made before the term days,
  // the residency and the parent GUID were written. XMLEDoc holds a received envelope.
  TXMLDocument XMLSh, XMLShOld, XMLDocW, XMLEDoc;
  TSXMLLoader SXMLLoad, SXMLLoadOld;

  // Writes the current record to the file, with ContrGUID and ParentContrGUID emptied when
  // asked. A file that cannot be written is told in a box; writtenName is fileName anyway.
  // False when nothing was written.
  bool SaveContractXml(const QString& fileName, bool clearGuid, QString& writtenName, bool clearParentGuid = false);
  // The current template into SXMLLoad when the item is open with rows.
  void SetXmlTemplate(TSIBSQLItem* item);
  // The current record copied into a new, unsaved record (every row added, CONTR_GUID empty)
  // in the current set, or with sameYear false in the next one (the current set when it is
  // the newest). False, with the current record as the import left it, when it failed.
  bool CopyContractThroughXml(bool clearGuid, bool clearParentGuid, bool sameYear);
  int TargetSetId(bool sameYear);
  // Stores the record and has the registration dialog make its e-document of kind 228: the
  // record then in state 1 under the e-document's UID. False when the user may not make the
  // kind, cancelled, or a store failed (then no e-document is made, or the record keeps the
  // state it was stored in).
  bool CreateContractEDoc();
  // Stores the record; on success the other headers of guid go with their rows, on failure
  // whatever was stored of the new record goes again. True when it was stored.
  bool StoreReplacing(const QString& guid);
  // The stored e-document of kind 228 becomes the record of its UID: the state 1, 9 or 6 its
  // additions give. The new rows are stored first; only then the older headers of that GUID go
  // with their rows. Nothing changes for another kind, a file of another shape or a failed store.
  void ImportContractEDoc(int eDocId);
  // The treasury office's answer to a record's e-document: the record it carries replaces the
  // stored one of its GUID (the same order: stored first, the older removed after), and
  // LastContractId names it; it stays empty when nothing was stored.
  void ApplyContractAnswer(QIODevice& stream);
  // 0 loaded, -1 the store failed (the stored rows as they were), -2 not a contract-terms file
  // or a read error, -3 the file of another owner. -2 and -3 write nothing; the errors also go
  // to the message queue while it runs.
  int LoadContractFromFile(const QString& fileName);
  int LoadContractFromBytes(const QByteArray& bytes, const QString& fileName);
  // Registers "LoadContractFromFile" (the file; the code above) over DMContractsAddInfo.
  static void RegisterOpeners();
  // The e-document register restricted to that e-document.
  void ShowContractEDocInRegister(int eDocId);
  // The outgoing mail's layout check of an e-document's data part: true when either template
  // accepts it.
  bool IsContractTermsData(const QByteArray& data);

  // How the module shows its dialogs; tests replace them or answer the modal windows.
  std::function<bool(TfrmRegEDoc& dialog)> ShowRegEDocDialog;
  std::function<void(TfrmArchiveECP& window)> ShowArchiveWindow;

 private:
  void SetUpItems();
  void SetUpLists();
  void ItemBeforeOpen(TSIBSQLItem& item);
  void ContrBeforeOpen(TSIBSQLItem& item);
  void DetailBeforeOpen(TSIBSQLItem& item);
  void ContrViewBeforeOpen(TSIBSQLItem& item);
  void ContrViewDopBeforeOpen(TSIBSQLItem& item);
  void InvestBeforeOpen(TSIBSQLItem& item);
  void ListScroll(TSIBSQLItem& item);
  void NewRowDefaults(TSIBSQLItem& item);
  void RunShowStep();
  void ItemError(TSIBSQLItem& item, const QString& message);
  QString CurrentContractKey() const;
  // The XML side.
  void SetUpXml();
  void NodeAcceptData(XmlNode* node, TSIBSQLItem* item, const QString& fieldName);
  void DataSetAcceptData(XmlNode* node, TSIBSQLItem* item, const QString& fieldName);
  void GetData(XmlNode* templateNode, QString& value);
  void SetData(XmlNode* templateNode, XmlNode* toNode);
  QString OwnerName() const;
  // The work document read through the current template into a new record.
  bool ImportWorkDocument();
  bool DeleteHeaders(const QString& guid, const QVariant& keepId, QString* error);
  // Registered as the contracts hook of the e-documents while the module lives.
  std::unique_ptr<IContractsHook> hook_;
  TDM& dm_;
  data::Query qrContr_, qrContrItems_, qrContrPay_, qrContrView_, qrContrViewDop_, qrSearch_, qrSpr_Providers_, qrYears_,
      qrDocStates_, qrInvest_, qrPtKodPur_, qrEPurpose_, qrStatPurp_;
  // What the contract list last ran with, for KeepViewSql.
  QStringList lastViewSql_;
  QStringList lastViewLogged_;
  std::vector<std::pair<QString, QVariant>> lastViewParams_;
};

// The one instance; null before the program creates it and after it is gone.
extern TDMContractsAddInfo* DMContractsAddInfo;
