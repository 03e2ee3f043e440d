#pragma once
// The document model of the budget-funds register window TfrmRegDocVBS0: the data list that
// reads and writes one payment document (header "Doc", classification rows "DocScores" and
// referred documents "DocRef"), the window's state, the access modes with the document lock,
// the rules of the header editors, the rows' remainders and the sum check, and the error
// list with its codes. The window binds its editors to the memory tables, keeps the states
// of its controls in Controls through the model's handlers, and is told what changed
// through a RegDocView. The models of the off-budget windows derive from this one and
// replace the hooks (the virtual members) that their windows do differently.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

#include "common/objectlist.h"
#include "core/clock.h"
#include "core/dm.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/transaction.h"
#include "framework/sib_sql_list.h"
#include "paydocs/regdoc_view.h"

class TDMContractsAddInfo;

// What the provider look-up (TfrmProviderFind) is given: the beneficiaries' filter, the
// header fields it writes (an empty name is not written) and its SEL_PROVIDERS mode.
struct ProviderLookup {
  QString BenefFilter;
  QString BankCodeField;
  QString AccountField;
  QString UnpField;
  QString NameField;
  int Mode = 1;
};

// The identification of a natural person: by UNP (RBUnp) or by the passport's personal
// number (RBIdentif).
enum class IdentifMode { Unp, Identif };

// The states of the window's controls that the rules read and write, kept here so that the
// rules run alike with and without a window. Combo indexes are -1 without a selection.
struct RegDocControls {
  QString NumberText;        // ceDocNumber
  QString PurposeText;       // memAssign, one line of Assignment1 and Assignment2
  bool PurposeModified = false;
  IdentifMode Identif = IdentifMode::Unp;
  bool IdentifEnabled = false;   // PnlIdentif
  int BenefStatusIndex = -1;     // EdComboBENEFICIARYSTATUS
  bool BenefStatusRed = false;   // its status text
  int FBenefStatusIndex = -1;    // ComboFBenef_Status
  int FBenefStatusCount = 3;     // "", "Юридическое лицо", "Индивидуальный предприниматель" (+ "" for a person)
  bool FBenefStatusRed = false;
  bool ActualBeneficiaryEditable = false;  // the UNP, name and status editors in the window colour
  bool ActualBeneficiaryUnpLookup = true;  // the UNP editor shows its ellipsis button
  QStringList KodPurItems;       // EdComboEpurpose
  QStringList KodKnpItems;       // EdComboSTATPURP
  QString KodPurHint;
  QString KodKnpHint;
  bool KodKnpMarked = false;     // 0xE7FFFF: the one offered code is not the one shown
  QStringList SourceItems;       // ComboFS
  int SourceIndex = -1;
  bool SourceComboShown = false;  // PnlComboFS shown, PnlTextFS hidden
  bool TotalShown = false;        // dbeAllSum with its label
  bool RemainderShown = false;    // dbeOst with its label
  bool SaveEnabled = true;        // acSave, as its update rule last left it
  QString Caption;
  QStringList StatusPanels = QStringList(5);  // sbMain's five panels
  bool GroupColumnCream = false;  // the rows grid's GRP column
  bool RowsGridEditable = false;  // dbgScores edits in place (the editable look of an ordinary document)
  bool RowsGridEnabled = true;
  bool DateEditorEnabled = true;  // dbdeDocDate
};

// What the classification picker (TfrmClass) is given: the header's date, organisation and
// source, no second data set, and the rows table it writes the chosen classification into.
struct ClassificationPick {
  QDate DocDate;
  int Organization = 0;
  int Source = 0;
  data::MemTable* Rows = nullptr;
  data::MemTable* SecondRows = nullptr;
};

// Which register window's rules the save routine follows: the budget funds (mask 1), ВБС ГО
// (mask 2) or ВБС БО (mask 4).
enum class RegDocVariant { Budget, VbsGo, VbsBo };

// The document as the model last read it from the database or wrote it there: the header's
// stored columns and those of every row and referred document, in the order read.
struct StoredDocument {
  bool Valid = false;
  // The header row's change stamp as this window last read or wrote it; -1 unknown.
  qint64 Stamp = -1;
  QVariantMap Header;
  QList<QVariantMap> Rows;
  QList<QVariantMap> Refs;
};

class RegDocVBS0Model {
  friend class RegDocSaveRules;

 public:
  explicit RegDocVBS0Model(TDM& dm, TDMContractsAddInfo* contracts = nullptr);
  virtual ~RegDocVBS0Model();
  RegDocVBS0Model(const RegDocVBS0Model&) = delete;
  RegDocVBS0Model& operator=(const RegDocVBS0Model&) = delete;

  // The window (or a test's recorder); none: the model runs alone.
  void SetView(RegDocView* view) { view_ = view; }
  RegDocView* View() const { return view_; }
  // The system's error beep of PushError; tests count it.
  std::function<void()> OnErrorBeep;
  // The date the program was started; the own-account fill compares with it.
  QDate StartDate;
  // Today's date for the today button; tests set a clock of their own.
  const Clock* TodayClock = &SystemClock::instance();
  static QDate ProgramStartDate();
  // The rows grid has a sum footer (the model's sum of the rows); without one the sum check
  // reads the stored rows' sum.
  bool HasSumFooter = true;

  // ---- components
  db::Transaction IBTransactRegDoc;
  data::Query QrTemp;
  data::Query IBDSTemp;
  TListCol ListColVBS0;
  data::MemTable MtDoc, MtScores, MTRef, MtTemp;
  TSIBSqlList IBSqlListVBS0;
  data::Query queDocKeyParams, ibqCheckDocExist, ibqGetBankAccProv, ibqCheckProvider;

  // ---- window state (the window's fields of the same names)
  int FDocId = 0;
  QString ViewOperation;
  quint8 Source = 0;
  bool FLock = false;
  bool FormLocked = false;
  quint8 FAccessMode = 0;
  bool FChanged = false;
  bool FRowsModified = false;
  bool FFillingRows = false;
  bool FInitialised = false;
  bool FHasExcelTemplate = false;
  int FLastOrganization = 0;
  qint64 FRowsSum = 0;     // 1/10000 units
  qint64 FReserveSum = 0;  // 1/10000 units
  QVariant FRowRest, FRowContractRest, FRowRestSecond;
  TSIBSQLItem* FDocItem = nullptr;
  TSIBSQLItem* FRowsItem = nullptr;
  TSIBSQLItem* FRefItem = nullptr;
  RegDocControls Controls;

  // ---- published properties
  int Budget() const;
  QString DataSetName() const { return WindowClassName() + QStringLiteral("_ScoresDataSet"); }
  int DocCode() const;
  int DocNumber() const;
  int DocQuarter() const;
  int EDocId() const;
  const QStringList& ErrorStack() const { return errorStack_; }
  int FinId() const;
  bool Lock() const { return FLock; }
  void SetLock(bool on);
  int OwnerId() const { return dm_.GetOwnerId(); }
  int RegLevel() const;
  int SignCount() const;
  int StateDocCode() const;
  TTypePayDoc TypePayDoc() const { return typePayDoc_; }
  void SetTypePayDoc(TTypePayDoc kind);
  TSIBSqlList* SqlList() { return &IBSqlListVBS0; }
  virtual QString WindowClassName() const { return QStringLiteral("TfrmRegDocVBS0"); }

  // ---- locating, reading, access
  void LocateById(int id);
  void LocateByNumber(int number, int finId);
  // The kind derived afresh, the document read, the budget of its finance body recomputed.
  void ReloadDocument();
  void LoadDocument();
  bool ReadDocument();
  void ApplyAccessMode();
  virtual void LockControls();
  virtual void UnlockControls();
  bool IsOtherUsersDocument() const;
  bool CurrencyAllowed() const { return dm_.CurrencyActive; }
  // The window closes: the lock is released and the model points at no document.
  void Close();
  bool IsModified();
  // acSave's rule: not locked, modified, a state of -2 to 0, the currency active, unsigned.
  void UpdateSaveEnabled();
  // The kinds a new document of this window may have.
  virtual QList<TTypePayDoc> KindsOffered() const;
  const StoredDocument& Stored() const { return stored_; }
  // What memory holds now is what the database holds (after a write of the model's own).
  void RememberStored();
  // The stored header's change stamp, read again after a write of the model's own.
  void RememberStamp();


  // ---- registration, states, signing, copies and deleting
  // The state change, with its single-CR line breaks.
  static const QString StateChangeSQL;
  // The window's one-statement component; the state change runs in it.
  data::Query IBSQL;
  // Creates a new document of the kind in the database and opens it: true when it did. A
  // failure after the refusal of an inactive display currency goes to the main log as an
  // error line and gives false; the refusal itself is raised.
  bool RegisterNewDocument(TTypePayDoc kind);
  // The optimistic state change of the shown document: nothing when its stored state is no
  // longer the one shown, or already the new one.
  void ChangeState(int newState);
  // Copies the shown document into the data set (-1: its own) and opens the copy.
  void DuplicateDocument(int targetSetId);
  // The check and save of the document (interactively the first failed rule ends it and is
  // shown at its editor; silently every rule runs and nothing is shown): true when it stored
  // the document as erroneous before its rules ran, the messages in errorText, one a line.
  virtual bool CheckAndSave(bool interactive, QString& errorText);
  // The server check of the shown document: the procedure's RESULT, 0 when null.
  virtual int CheckAndUpdate();
  // The silent check of a stored document; its state afterwards. A document that another
  // attachment holds for editing is left as it is, with the lock warning in errorText.
  int CheckDocument(int id, QString& errorText);
  // The hidden instance of the silent check: no message boxes, the lock warning kept.
  QString Name;
  bool Hidden = false;
  // The name of the window class's hidden check instance.
  virtual QString CheckInstanceName() const { return QStringLiteral("CheckFrmVBS0"); }

  // One run of the save routine.
  struct SaveRun {
    bool Interactive = false;
    QString& ErrorText;
    bool Stored = false;       // the document was stored as erroneous (step 9)
    bool StoreFailed = false;  // the database refused a store of the data list
  };
  // "Code N at E": the code recorded at the editor; true while the routine goes on (silently,
  // and the store did not fail).
  bool SaveCode(SaveRun& run, int code, const QString& editor);
  bool SaveCodeText(SaveRun& run, int code, const QString& before, const QString& after, const QString& editor);
  // "Stop with T at E": the text reported at the editor; the routine ends in both modes.
  void SaveStop(SaveRun& run, const QString& text, const QString& editor);
  // The date editor's text passes the date check (an empty term editor is left to the caller).
  bool CheckDateEditor(const QString& editor, bool ask);
  void ColourGroupColumn();
  data::Query ibqGetDocState, ibqSetState0;

  // ---- commands
  void acNewDocExecute() { RegisterNewDocument(typePayDoc_); }
  void acSaveExecute();
  void acCopyExecute() { DuplicateDocument(-1); }
  void acCopy2Execute();  // into the budget's next data set
  void acECPExecute();    // "Подписать"
  void aUnEcpExecute();   // "Отменить подпись"
  // "Удалить": asks, deletes on Yes; true when the window closes.
  virtual bool acDeleteExecute();
  virtual void ActAddScoresExecute();
  void ActDeleteScoresExecute();
  void ActPostScoresExecute();
  // The classification picker of the CHAPTER column: picker shows TfrmClass modally with what
  // it is given and answers whether it was closed with OK.
  void PickClassification(const std::function<bool(ClassificationPick&)>& picker);

  // ---- the enabling rules, one per command, over the model's state (the window's idle update
  // calls them; those that depend on acSave read the state its rule last left)
  bool acNewDocEnabled() const;
  bool acSaveEnabled();  // also keeps it in Controls.SaveEnabled
  bool acPrintEnabled() const;  // and acPrintOfficial
  virtual bool acCopyEnabled() const;  // and acCopy2
  bool acECPEnabled() { return signCommandEnabled(0); }
  bool aUnEcpEnabled() { return signCommandEnabled(1); }
  bool acDeleteEnabled() const;
  bool acReqDocCancelEnabled() const;
  bool acViewEDEnabled() const { return EDocId() > 0; }
  bool ActPPtoExcelEnabled() const { return FHasExcelTemplate && StateDocCode() >= 0; }
  bool acShowPlanEnabled() const { return dm_.Budget != 7; }  // and acOstDog
  bool TodayButtonEnabled() const;  // BtnSetCurrDay
  virtual bool ActAddScoresEnabled() const;
  virtual bool ActDeleteScoresEnabled() const;
  bool ActPostScoresEnabled() const;
  // Every rule above by the command's object name (acPrintOfficial, acCopy2, acOstDog and
  // BtnSetCurrDay included), acSave's first; the commands that are always enabled are left out.
  QMap<QString, bool> UpdateActions();

  // ---- header editors
  // The editor's text: the window's, or the display text of the field it is bound to.
  QString EditorText(const QString& editor) const;
  virtual void FillPayerUnp();
  // The kind combo cbDocCode: the chosen item's code, none when nothing is chosen.
  void DocCodeChosen(std::optional<int> docCode);
  virtual void FillOwnAccount();
  void SetCurrentDay();        // the today button BtnSetCurrDay
  void DefaultOrganization();  // entering the organisation editor
  void OrganizationExited();   // leaving it, and entering the rows grid
  // The end of leaving it: the budget window checks the total against the rows.
  virtual void AfterOrganizationExited();
  void OrganizationFieldChange();
  void UpdatePurposeText();
  void RecalcBudget();
  void PaymentCodeChanged();
  void PaymentCodeExited();
  void FillPurposeCombos();
  // The first column of every row of the item; none when it is not open with rows.
  void FillComboFromItem(TSIBSQLItem* item, QStringList& items, bool reopen);
  void KodPurChanged();
  void KodKnpChanged();
  // The payment purpose code chosen in its directory ("..." with tag 2).
  void KodKnpChosen(const QString& code);
  void BenefStatusChosen(int index);
  void FBenefStatusChosen(int index);
  void SetIdentifMode(IdentifMode mode);
  void AccountExited();
  void BankCodeExited();

  // ---- beneficiaries
  virtual QString ProviderFilterOfKind(TTypePayDoc kind) const;
  // The head of the actual beneficiary's filter by kind, up to "([BANKCODE] = " (the tail
  // puts the bank code in); empty: no filter.
  virtual QString ActualBeneficiaryHead(TTypePayDoc kind) const;
  // " 'bank') and ([ACCOUNT] = 'account')" of the header, the values quoted for a filter.
  QString BankAccountTail() const;
  // The look-up of the bank code editor's ellipsis; none unless DocCode is 3.
  virtual std::optional<ProviderLookup> BeneficiaryLookup();
  virtual void AfterBeneficiaryLookup();
  // Pieces of the look-up's end that the windows share: the beneficiaries list opened; the
  // tax kind's actual beneficiary of the bank and account (false: the list does not hold
  // the header's FBENEF_UNN, the caller clears it); the budget, the bank name and the post.
  void OpenBeneficiaryList();
  bool MatchTaxActualBeneficiary();
  void FinishBeneficiaryLookup();
  // The look-up of the actual beneficiary's UNP editor; none unless DocCode is 3. The header
  // is posted and put into edit again for the look-up to write into it.
  virtual std::optional<ProviderLookup> ActualBeneficiaryLookup();
  virtual void AfterActualBeneficiaryLookup();
  void ShadeActualBeneficiary();
  void ClearActualBeneficiary();

  // ---- source of funds of off-system documents
  void ShowSourcePanel();
  void SourceChosen(int index);  // change of ComboFS
  void TotalExited();
  void FundTextChanged();
  // The off-budget remainder of the document's organisation (1/10000 units).
  virtual qint64 GetExtraBudgetRest();

  // ---- field checks (the text leaves ErrorStack when the check passes)
  bool CheckPersonalNumber(bool focus);
  bool CheckOwnAccount(bool focus);
  bool CheckAccountNotClosed(bool focus);

  // ---- rows, remainders, the sum check
  virtual void RowsAfterOpen();
  // The rows item's new row: removed again when the document has its empty row already,
  // otherwise given the payment currency, the funds and zeros.
  virtual void RowsNewRecord();
  // The funds (FS) of a new row and of the empty row.
  virtual int NewRowFS() const { return 0; }
  // The rows' empty row (ten codes "0" and the funds of a new row).
  virtual bool LocateEmptyScoresRow(bool keepPosition);
  void CalcAllRowRests();
  void CalcRowRests();
  void CalcRowRest(data::DataSet& row, QVariant& rest, QVariant& second);
  void CalcRowContractRest(data::DataSet& row, QVariant& rest);
  void CheckDocSumWithRows(bool fix, bool quiet);
  // The rows' sum of TOTALSUM (1/10000 units), which the rows grid's footer shows.
  qint64 RowsFooterSum() const;

  // ---- error display
  void PushError(const QString& text);
  bool RemoveError(const QString& text);
  void ClearErrors();
  void SetErrorState(const QString& text, bool ok);
  void ReportFieldError(const QString& control, const QString& text, QString& errors, bool show);
  // False when the code was to be stored at once and the database refused the store.
  bool AddErrorCode(int code, bool save, QString& errors, const QString& control);
  bool AddErrorCodeText(int code, bool save, QString& errors, const QString& before, const QString& after,
                        const QString& control);

 protected:
  // ---- hooks of the off-budget windows
  // The save routine's points where the windows differ, the budget window's answers here.
  virtual RegDocVariant Variant() const { return RegDocVariant::Budget; }
  virtual QString CheckAndUpdateSQL() const {
    return QStringLiteral("EXECUTE PROCEDURE PAYDOC_CHECKANDUPDATE_FB (:DocId)");
  }
  // Steps 5 to 7: the rows' funds, the duplicates, empty rows, remainders and the sum; false
  // when the routine ends.
  virtual bool SavePrepareRows(SaveRun& run);
  virtual bool MovesAgencyWhenSilent() const { return true; }
  // When the header's budget is recomputed from its finance body: before the erroneous
  // store, after the state check, or not at all.
  enum class BudgetRecompute { BeforeStore, AfterStateCheck, None };
  virtual BudgetRecompute SaveBudgetRecompute() const { return BudgetRecompute::AfterStateCheck; }
  virtual bool NalogFlag3RecordsCode() const { return true; }
  // The remainder (-137) and group (-140) rules of the off-budget windows; true to go on.
  virtual bool SaveCheckRemainder(SaveRun& run) { (void)run; return true; }
  virtual bool SaveCheckGroup(SaveRun& run) { (void)run; return true; }
  virtual bool AccountWarningsApply() const { return true; }
  // The rows against the classification directories; true to go on.
  virtual bool SaveCheckClassification(SaveRun& run) { (void)run; return true; }
  // The treasury-account test of the ВБС БО window's financial help (-156).
  virtual bool IsTreasuryAccount() { return true; }
  // The server's result: the result kept (1 becomes 3) with the text and editor it is shown at.
  virtual int JudgeServerResult(int result, QString& text, QString& editor);
  // What follows the server check before its result is judged (the ВБС ГО overdraft): the
  // server's result, which it may replace, and the window's code list, which it may extend.
  virtual int AfterServerCheck(SaveRun& run, int result, QString& codes) {
    (void)run;
    (void)codes;
    return result;
  }
  // What follows a copy once it has been read and its kind derived.
  virtual void AfterDuplicate() {}
  // Step 26: the server's message; false when the routine ends there.
  virtual bool ReportServerResult(SaveRun& run, int result, const QString& text, const QString& editor);
  // Step 29's look of the window after a save.
  virtual void SaveFinishLooks() { ColourGroupColumn(); }
  virtual void LogSumMismatch(int id);
  virtual void ShapeKind(TTypePayDoc kind);
  virtual QString EmptyPaymentCodeKodKnp() const { return QStringLiteral("90104"); }
  // What follows a read: the budget window puts the total right to the rows' sum.
  virtual void SumAfterRead() { CheckDocSumWithRows(true, true); }
  virtual QString LockWarningHead() const;
  virtual QString CaptionPrefix() const { return QStringLiteral("Регистрация расчетных документов:  "); }
  virtual QString OptionsPanelText() const;

  // ---- the steps of RegisterNewDocument, in their order
  virtual void RegisterCheckCurrency();            // 1: the refusal of an inactive currency
  virtual int RegisterCall(bool forceNew);         // 2, 3: SP_REGISTRDOC, committed; its DOCID
  virtual void RegisterLocated(int docId) { (void)docId; }  // 4: the new row was found
  virtual void RegisterOpen(TTypePayDoc kind);     // 5: read, the kind, the organisations list
  virtual void RegisterOrganization();             // 6: the current organisation and its name
  virtual void RegisterBudget();                   // 7: the budget of the finance body, the purpose
  virtual void RegisterOffSystemTotal();           // 8: "99" starts at 0
  virtual void RegisterBeneficiaryStatus();        // 9
  virtual void RegisterPayerUnp();                 // 10: UNN2 and the actual beneficiary's status
  virtual void RegisterFundMask();                 // 11
  virtual void RegisterNalogFlag(TTypePayDoc kind);  // 12
  virtual void RegisterFinish();                   // 13: the purpose codes, the focus
  // The fund mask of this window's documents.
  virtual int FundMask() const { return 1; }
  // The budget window logs a failed registration and answers false; false here lets the
  // failure reach the caller.
  virtual bool RegisterCatchesFailures() const { return true; }

  TDM& dm_;
  TDMContractsAddInfo* contracts() const;
  data::MemTable& header() { return MtDoc; }
  bool headerHasRow() const;
  bool headerEditing() const;
  void editHeader();
  void postAndEditHeader();
  QString headerText(const char* field) const;
  void setHeaderText(const char* field, const QString& value);
  void notify(RegDocLook what);
  bool accessLookHeld_ = false;  // ApplyAccessMode tells the access look once
  void showBalloon(const QString& editor, const QString& text);
  void setStatusPanel(int panel, const QString& text);
  void filterBenef(const QString& filter);

 private:
  void SetUpList();
  void locate(int setId, int finId, int ownerId, int number, int id);
  void DocBeforeOpen(TSIBSQLItem& item);
  void DetailBeforeOpen(TSIBSQLItem& item);
  void HeaderAfterOpen();
  void RowsAfterPost();
  void RowsDeleting(data::Query& work);
  void RowsBeforeDelete();
  void RowsAfterDelete();
  bool signCommandEnabled(int tag);
  void signStep(const std::function<void()>& step);
  void showFBenefStatus();
  void setHeaderState(int state);
  bool takeRegisteredLock(int docId);
  void ErrorStackChange();
  void shapeAccess(bool locked);
  void applyTypeLooks();
  void setSourceFromCombo();
  void setRemainder();
  void fillSourceCombo();
  void remember(const data::MemTable& table, QVariantMap* one, QList<QVariantMap>* many);
  void releaseHeldLock();
  QString lockWarning(int docId);
  // The steps of CheckAndSave after the erroneous store, and the state tests around it.
  bool saveStoredStateUnchanged(SaveRun& run);
  // Every text of the header and the referred documents the code page carries; the first that
  // it does not is reported at its editor.
  bool saveTextsEncodable(SaveRun& run);
  bool saveStateCheck(SaveRun& run, const QVariant& expected);
  bool saveHeaderRules(SaveRun& run);
  void saveFinish(SaveRun& run);
  bool applyHeader(SaveRun& run);
  void setHeaderValues(int state, const QString& codes);
  QString lockWarning_;

  TDMContractsAddInfo* contracts_;
  RegDocView* view_ = nullptr;
  TTypePayDoc typePayDoc_ = TTypePayDoc::tpdUnknown;
  QStringList errorStack_;
  StoredDocument stored_;
  int heldLock_ = -1;  // the document whose lock this model holds
  bool stateResetByDelete_ = false;  // the row delete took a ready document back to -1
  qint64 deletedRowDoc_ = 0;  // the document of a stored row being deleted
  bool accountDateSet_ = false;
};
