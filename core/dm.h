#pragma once
// The program's main data module: the one connection to the database with the
// transactions of the shared services, the working context that every window reads (owner,
// budget, year data set, finance body, treasury code, organisation, display currency), the
// in-memory copies of the budgets' main options and of the mail folders, cached facts about
// the database, and the shared services: checksums and edit locks, the workstation
// register, received messages, look-ups and checks, and the e-document services that turn a
// registered document into a stored, signed e-document. One instance, DM, lives from the start
// of the program to its end.
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QStringList>
#include <QVariantHash>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/audio.h"
#include "core/clock.h"
#include "core/db_facts.h"
#include "core/doc_checksums.h"
#include "core/edit_locks.h"
#include "core/edoc_viewer_client.h"
#include "core/fmask.h"
#include "core/ibdatabase_ini.h"
#include "core/img_list.h"
#include "core/received_messages.h"
#include "core/slog_file.h"
#include "core/working_context.h"
#include "core/workstations.h"
#include "common/objectlist.h"
#include "data/cached_updates.h"
#include "data/memtable.h"
#include "data/query.h"
#include "edocs/orvane_bodies.h"
#include "framework/sib_sql_list.h"
#include "db/database.h"
#include "db/transaction.h"

class QIODevice;
class QPainter;
class QRect;
class QToolButton;
class Vossel;

namespace data {
class DataSet;
class Field;
}  // namespace data

// The kind of payment order the budget register window works on.
enum class TTypePayDoc { tpdUnknown, tpdPayOther, tpdNalog, tpdPers, tpdfin, tpdVsys, tpdVbs2Hlp };

// The version of the program file.
struct TProgramVersion {
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
  QString Text;  // "major.minor.release.build"
};

// The classification fields of a budget line and their labels in the social protection
// fund budget.
struct TFundClassLabel {
  const char* Field;
  const char* Label;  // UTF-8
};
extern const std::array<TFundClassLabel, 11> FundClassLabels;

// A budget's encryption options: the packets (CRYPTFILE) and the documents (CRYPTDOC).
struct TBudgetCryptOptions {
  int Budget = 0;
  int CryptFile = 0;
  int CryptDoc = 0;
};

// Where IsCryptDocBudget finds the options per budget. The treasury listener's options take
// over once the mail subsystem has read them; until then the main data module's own copy of
// the owner's main options answers.
class IBudgetCryptSource {
 public:
  virtual ~IBudgetCryptSource() = default;
  virtual std::optional<TBudgetCryptOptions> BudgetCryptOptions(int budget) const = 0;
};

// The display currency as the currency window hands it over.
struct TCurrencyChoice {
  int Code = 0;
  int ConnectionId = 0;
  bool IsActive = false;
};

class TDM : public QObject, public WorkingContext, public IEDocCardContext {
  Q_OBJECT
 public:
  explicit TDM(QObject* parent = nullptr, const Clock* clock = &SystemClock::instance());
  ~TDM() override;
  // The time source the module was given; windows that work with today take it too.
  const Clock& GetClock() const { return *clock_; }

  // The connection and its transactions. IBTransactRead is the connection's default for
  // shared reads and commits itself when its last cursor closes.
  db::Database IBDB;
  db::Transaction IBTransactRead;
  db::Transaction IBTransactWrite;
  db::Transaction IBTransactSQL;
  db::Transaction IBTransactLoad;
  db::Transaction IBTransactSign;
  db::Transaction IBTransactLock;
  db::Transaction TransactRMess;
  // Binds IBDB to the section "DB Settings" of the program's settings file.
  TIBDatabaseINI IBDbINI;
  // The pictures of the tool bars and grids of the windows.
  TImageList ImgList;
  // The version of the program file, read at creation.
  const TProgramVersion VersionInfo;

  // Working context beyond the shared part.
  int DefaultUnp = 0;
  QStringList FinIdList;
  QStringList UnpList;  // "UNN=Name" per owner
  QString DataSetName;
  int CurrencyCode = 0;
  int CurrencyConnectionId = 0;
  bool CurrencyActive = false;
  QString RMessGuid;

  // Main options of the budgets (filtered by owner in SelectBudget) and the mail folders.
  data::MemTable cdsOptions;
  data::MemTable cdsMailPath;

  // Shared queries of the windows, on IBDB and IBTransactRead; their before-open events set
  // the parameters from the working context.
  data::Query ibqDataSet, ibqUser, ibqUnpList, ibqUnpList2, ibqBudget, ibqFinIdToBudget, ibqOptions2, ibqBudgetLevel,
      ibqMailOptions, ibqCurrency, ibqOrganization, ibqVbsGrp, qrMailPath, ibqBanks, ibqFindBank,
      ibqSubstituteChapter, ibqFStatesDoc, ibqFStatesDoc2, ibqErrMessages, ibqViewDocument, ibqSource, ibqProviders,
      ibqTreasury, ibqUNKBux, ibqSetIdUnion, QrBookFS, QrProvAgn;
  QList<data::Query*> SharedQueries();
  // The mail folders as the settings window edits them: cached changes written to MAILPATH
  // (on IBTransactWrite) by domain code; read from qrMailPath.
  data::CachedDataSet ibqMailPath;

  // The data list of the shared items and the named statement texts behind them.
  TSIBSqlList DmSqlList;
  data::Query DmQrTemp;
  data::Query DmDsIBTemp;
  TListCol DmListCol;
  data::MemTable MtVBenef, MtBookPayType, MtOrganizations, MtWorkSt;
  data::MemTable MtMess_RMail, MtMess_RData, MtMess_Users_Read;
  TSIBSQLItem* VBenefItem = nullptr;
  TSIBSQLItem* BookPayTypeItem = nullptr;
  TSIBSQLItem* OrganizationsItem = nullptr;
  TSIBSQLItem* WorkStItem = nullptr;
  TSIBSQLItem* ItemMessRMail = nullptr;
  TSIBSQLItem* ItemMessRdata = nullptr;
  TSIBSQLItem* ItemMessUsersRead = nullptr;

  // One-shot reset of the program's format settings, armed by the register windows.
  QTimer TimerSettings;

  // The day log: LogDirName followed by the date as "yyyymmdd" and ".log".
  TSlogFile SlogFile;
  // The archive folder of the main exchange listener, with a trailing "/"; empty while the
  // mail data module does not exist. The mail data module sets it.
  QString LogDirName() const { return logDirName_; }
  void SetLogDirName(const QString& folder);
  // The SQL monitor: every statement text goes to the day log without a time stamp.
  bool SqlMonitorEnabled() const { return sqlMonitor_; }
  void SetSqlMonitorEnabled(bool on) { sqlMonitor_ = on; }

  bool UnpListChanged = false;
  bool AutoUpdateDB = false;
  // The program's sound object; none where the system has no sound device.
  std::unique_ptr<TAudioObject> Sound;

  // Connection.
  void IBDBAfterConnect();
  // What the main window forgets when it reconnects: the engine version, the database
  // identifier, the optional-table tests and the attachment id.
  void ForgetConnectionFacts();
  // 0 with the server's version text; -2 when the file cannot be opened, -1 when the login
  // is refused, -3 for any other failure, each with the error text.
  int ProbeDatabaseFile(const QString& path, QString& info);
  QString CurrentUserName() const;
  void LoadUserRights(const QString& userName);
  void LoadUnpList();
  void ReloadMailPaths();

  // Working context.
  void SetDataSet(int setId);
  void SelectBudget(int budget);
  void SetFinId(int finId);
  void SetCurrency(const TCurrencyChoice& currency);
  QString GetOrgName() const;
  void FillFinIds(int budget, TObjectStringList* list);
  int TreasuryCodeOfFinId(int finId) override;
  void GetBudgetLetters(QStringList* list, bool incoming);
  // Both lists ("letter=budget" of incoming names, "budget=letter" of outgoing ones) in one read.
  void GetBudgetLetters(QStringList* incoming, QStringList* outgoing);
  static int BudgetOfLetter(QChar letter);
  static int BudgetOfFinId(int finId);
  bool IsSocialFundBudget() const { return Budget == 5; }

  // Facts about the database.
  QDate ReadServerDate();
  QDate ServerDate();
  // The quarter whose plan remainders a document of that date is checked against: the fourth
  // while the database takes the closing turnovers, otherwise the quarter of the later of the
  // server's date and the document date (an invalid date counts as none).
  int DocQuarter(const QDate& docDate);
  QString VersionEngine();
  void SetVersionEngine(const QString& text) { versionEngine_ = text; }
  bool IsFb5() { return VersionEngine() == QLatin1String("5.0.1"); }
  QString VersionBase();
  QString ReadVersionBase();
  bool ReadAutoUpdate();
  // [Common] UseSound is "TRUE" (the default) and the sound object exists.
  bool UseSound();
  // Plays "Sound.mp3" of the program's folder under the user's application data, writing
  // the program's own message sound there first when the file is missing.
  void PlayMessageSound();
  // The program resource of that name (a Qt resource ":/<name>"); false when there is none.
  static bool LoadResourceStream(const QString& name, QByteArray& bytes);
  // The process runs with administrator rights; asked once. Tests may set the answer.
  bool IsAdminMode();
  void SetAdminMode(bool value) { adminMode_.set(value); }
  QString ComputerName() const { return locks_.ComputerName(); }
  // The workstation's name in the edit locks: the host's unless set.
  void SetComputerName(const QString& name) { locks_.SetComputerName(name); }
  bool ShowMnuReconnect() const { return showMnuReconnect_; }
  void SetShowMnuReconnect(bool value);
  void ShowRestartMenu() { Q_EMIT RestartMenuWanted(); }
  void RefreshMainYears() { Q_EMIT MainYearsChanged(); }

  // Calculated fields.
  void SetArticleGroup(data::Field& article, data::Field& group) const;
  static void SetSourceName(data::Field& source, data::Field& sourceName);
  static void SetBudgetOfFinId(data::Field& finId, data::Field& budget);
  static void CalcBudgetFields(data::DataSet& dataSet);
  static void SplitReason(data::Field& reason, data::Field& reason1, data::Field& reason2);
  // The calculated fields of the print queries: the article group Grp (GRP) of Article,
  // the budget's name BudgetName, the two lines Reason1 and Reason2 of Reason.
  void ibqPlatPrintCalcFields(data::DataSet& dataSet) const;
  void ibqPrintNoticeCalcFields(data::DataSet& dataSet) const;
  static void ibqPrintContStatCalcFields(data::DataSet& dataSet);
  // Draws the drop-down arrow of ImgList over a tool button that has a menu, on the tool
  // bar's painter; the button's rectangle is in the tool bar's coordinates.
  void DrawToolButtonArrow(QPainter& toolBar, const QRect& button, bool pressed) const;
  void DrawToolButtonArrow(QPainter& toolBar, const QToolButton& button) const;

  // Refresh of a data set, keeping the row.
  static bool IsQueryEmpty(data::DataSet* dataSet);
  // As RefreshDataSet, committing a query's transaction before it reopens.
  void RefreshQuery(data::DataSet* dataSet);
  void RefreshDataSet(data::DataSet* dataSet);
  // Reopens the dataset and goes back to the row with the same value in the key field.
  static void RefreshDataSetAt(data::DataSet* dataSet, const QString& keyField);
  // A query on IBDB with a transaction of its own; FreeQuery frees both and clears the
  // pointer.
  data::Query* NewQuery();
  void FreeQuery(data::Query*& query);

  // Shared look-ups and checks.
  bool IsDateValidForCurrency(const QDate& date) const;
  // Sums of the classification line of the data set's current row, in 1/10000 units.
  qint64 PossibleItemSum(data::DataSet& dataSet, int finId, int organization, int chapter, int dType,
                         const QDate& docDate, int source);
  qint64 PossibleContractSum(data::DataSet& dataSet, int organization);
  qint64 ReserveSum(data::DataSet& dataSet, int organization);
  // SP_CLASS, the check of one value of a classification line: every input (FINID,
  // ORGANIZATION, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM,
  // ARTICLE, SUBARTICLE, ITEM, MODE) takes the value of the same name in values, names in
  // any case; an input without a value is null. MODE names the value checked (1
  // organisation ... 11 element); the RESULT is 0 when it is valid.
  int spClass(const QVariantHash& values);
  // The same over the classification fields of the line's current row.
  int spClass(const data::DataSet& line, int finId, int mode);
  // CHECK_RISENDING on IBTransactWrite, committed after the call: the Result that tells
  // whether the treasury's limit on repeated sending holds for the owner, budget and
  // treasury code.
  int spRisending(int unn, int budget, int treasuryCode);
  bool CheckUnk(const QString& unp);
  bool CheckFinBody(int finId);
  bool IsTreasuryPayerAccount(const QString& account);
  void FindBankCode(const QString& code, QString& result);
  void GetBankName(const QString& code, QString& name);
  void SubstituteChapter(const QString& org, const QString& chapter, int finId, QString& result);
  void SetFundClassLabels(data::DataSet& dataSet) const;
  void DocStateName(int state, QString& name);
  void ErrMessage(int code, QString& text);
  void ErrCodeText(int code, QString& text);
  // The silent check of a stored document by the register window of its fund kind (mask
  // 1, 2 or 4); the register windows install their checks here. -5 for any other mask or
  // a missing document.
  using DocumentCheck = std::function<int(int docId, QString& errorText)>;
  void SetDocumentCheck(int maskFs, DocumentCheck check);
  int CheckPaymentDoc(int docId, QString& errorText);
  void CheckTaxFlags();

  // E-document services. The look-ups, on IBTransactRead: the stored e-document with its
  // link (:EDocId), the print data of a payment order (:DocId, :iscurractive), of a
  // correction notice (:Id; over the current and the table view of its lines) and of a
  // purchase statement (:DocId, :ISCURRACTIVE), the owner's encryption certificates (:UNN,
  // :BUDGET), the details of a kind (:EDOCCODE, -1 for all), the newest e-document of a kind
  // linked to a document (:DocId, :EDocCode), the e-documents and links the mail sends
  // (:SetId, :FinId, :OwnerId, :Mode), the kinds, the kinds that occur (:EDocType, -1 all),
  // the contract-terms answer kinds, and the domains of the e-document windows.
  data::Query ibqEDocData, ibqPlatPrint, ibqPrintNoticeCurr, ibqPrintNotice, ibqPrintContStat, ibqEcpRecips,
      ibqEDocDetail, ibqEDocFind, ibqMailFreeDocs, ibqEDocType, ibqEDocTypeFilter, ibqEDocTypeFilter_228, ibqDomen;
  QList<data::Query*> EDocQueries();
  // The procedures: SP_ENABLESIGN (IBTransactSQL) and MAIL_EDOCTODOC (IBTransactLoad).
  static const QString spEnableSignSQL;
  static const QString spLoadEDocSQL;

  // The adapter library the services call: the program's unless one is set (tests).
  const Vossel& Adapter() const;
  void SetAdapter(const Vossel* library) { adapter_ = library; }

  // Builds and stores the e-document of a registered document of kind 1, 3 or 4 when
  // SP_ENABLESIGN allows it; true when stored.
  bool CreateDocEDoc(int docId, int eDocCode);
  // Signs a stored unsigned e-document into "CommonBox" and stores it again; false when the
  // key password was not given. Raises for a signed one and for an answer without the
  // signer's certificate.
  bool SignEDoc(int eDocId);
  bool IsEDocSigned(int eDocId);
  static bool HasCertificateData(QIODevice& signedData);
  // Stores an e-document with its card line and links it to its document; the id, or -1 when
  // the card names no kind. A failure rolls IBTransactLoad back and raises.
  int StoreEDoc(QIODevice& stream, int docId, int eDocId, const QString& uid);
  int CountSigns(QIODevice& stream);
  // Verifies the signatures; Dest gets the signed data (the envelope's data part).
  bool VerifyEDoc(QIODevice& source, QIODevice& dest);
  // The stored e-document into Stream; unchanged when there is none or it is empty.
  void LoadEDoc(QIODevice& stream, int eDocId);
  void RemoveEDocSigns(int eDocId);
  static void BlobToStream(const data::Field* field, QIODevice* stream);
  static void DocTypeTag(int kind, QString& tag);
  static void DocTypeTagOfCode(int eDocCode, QString& tag);
  static int EDocCodeOfKind(int kind);
  int EDocViewCode(int eDocCode);
  int EDocSignCount(int eDocCode) override;
  void GetCryptRecipients(int budget, QString& recipients);
  bool IsCryptDocBudget(int budget);
  // Null: the main options of the current owner (cdsOptions).
  void SetBudgetCryptSource(const IBudgetCryptSource* source) { cryptSource_ = source; }
  const IBudgetCryptSource* BudgetCryptSource() const { return cryptSource_; }

  // The print server's viewer object, once created; tests may put their own.
  std::unique_ptr<IEDocViewer> PDFServer;
  // How the viewer object is reached (the session bus and the print server of the program
  // folder unless a test says otherwise).
  EDocViewerConnection PDFServerConnection;
  // The program's command-line arguments without the program (set from the application at
  // creation): "NV" first means no print server.
  QStringList ProgramArguments;
  // The pause of ShowEDocCopy's wait for a server just created; null: sleep.
  std::function<void(int ms)> WaitPause;
  bool ConnectPDFServer();
  void ShowEDocCopy(QIODevice* stream);
  // A statement text as the log shows it (with its values); the statement runs with them bound.
  void LogStatement(const QString& text);

  // What the cards of the bodies read.
  QString CardOwnerUnp() const override { return OwnerUnp; }
  QString CardOwnerName() const override;
  int CardTreasuryCode() const override { return TreasuryCode; }

  // Checksums and edit locks.
  bool UpdateDocCRC(int docId) { return checksums_.UpdateDocCRC(docId); }
  bool CheckDocCRC(int docId) { return checksums_.CheckDocCRC(docId); }
  bool UpdateScoresCRC(int docId) { return checksums_.UpdateScoresCRC(docId); }
  EditLocks& Locks() { return locks_; }
  bool UseLocks() { return locks_.UseLocks(); }
  void SetUseLocks(bool value) { locks_.SetUseLocks(value); }
  qint64 AttachmentId() { return locks_.AttachmentId(); }
  bool IsDocLockedByOther(int docId, int docType) { return locks_.IsDocLockedByOther(docId, docType); }
  bool IsDocLockedByMe(int docId, int docType) { return locks_.IsDocLockedByMe(docId, docType); }
  int DocLockedByMe(int docType) { return locks_.DocLockedByMe(docType); }
  bool GetDocLockInfo(int docId, int docType, QStringList& lines) { return locks_.GetDocLockInfo(docId, docType, lines); }
  void WarnDocLocked(int docId, int docType) { locks_.WarnDocLocked(docId, docType); }
  bool LockDoc(int docId, int docType) { return locks_.LockDoc(docId, docType); }
  bool UnlockDoc(int docId, int docType) { return locks_.UnlockDoc(docId, docType); }
  void DeleteStaleLocks() { locks_.DeleteStaleLocks(); }

  // Workstation register and received messages.
  bool UseWorkSt() { return workstations_.UseWorkSt(); }
  void SetUseWorkSt(bool value) { workstations_.SetUseWorkSt(value); }
  QString DBGUID() { return workstations_.DBGUID(); }
  void ForgetDBGUID() { workstations_.ForgetDBGUID(); }
  // The caption of the main window, which the register records.
  QString MainCaption;
  WorkstationIdentity CurrentWorkstation();
  void UpdateWorkstation();
  // Registers or touches the workstation's row through the item "WorkSt".
  void RegisterWorkstation();
  bool UseRMess() { return messages_.UseRMess(); }
  void SetUseRMess(bool value) { messages_.SetUseRMess(value); }
  void PollNewMessages(QStringList& shownMessages);
  void DeleteOldMessages() { messages_.DeleteOldMessages(); }

 Q_SIGNALS:
  void ShowMnuReconnectChanged(bool visible);
  void RestartMenuWanted();
  void MainYearsChanged();

 private:
  void LogError(const QString& text) const;
  void BindSettings();
  void SetUpDataLists();
  void SetUpQueries();
  void SetUpEDocQueries();
  bool EnableSign(int docId, const QString& tag, int eDocCode);
  void ItemQueryBeforeOpen(TSIBSQLItem& item);
  void MessRMailBeforeOpen(TSIBSQLItem& item);
  void MessChildBeforeOpen(TSIBSQLItem& item);
  void WorkStBeforeOpen(TSIBSQLItem& item);
  data::Query qrWorkSt_, qrMessRMail_, qrMessRData_, qrMessUsersRead_;
  void Refresh(data::DataSet* dataSet, bool commit);
  QHash<data::Query*, db::Transaction*> ownQueries_;
  QString logDirName_;
  TriState adminMode_;
  TriState useSound_;
  bool noSoundDeviceTold_ = false;
  std::atomic<bool> sqlMonitor_{false};  // read by the trace of worker threads
  WorkstationIdentity pendingWorkstation_;
  void LoadOptions();

  const Clock* clock_;
  DocChecksums checksums_;
  EditLocks locks_;
  Workstations workstations_;
  ReceivedMessages messages_;
  QDate serverDate_;
  QString versionEngine_;
  QString versionBase_;
  bool showMnuReconnect_ = false;
  int finIdBudgetParam_ = -1;
  QHash<int, DocumentCheck> documentChecks_;
  const Vossel* adapter_ = nullptr;
  const IBudgetCryptSource* cryptSource_ = nullptr;
  // Look-ups read once and kept.
  bool banksLoaded_ = false;
  QHash<QString, QString> banks_;
  bool statesLoaded_ = false;
  QHash<int, QString> states_;
  bool errorsLoaded_ = false;
  QHash<int, QString> errors_;
};

// The one instance; null before the program creates it.
extern TDM* DM;
// Set while the main window closes or reconnects: the main timer and the FTP window then
// start no new work. The FTP transport's workers read it, hence atomic.
extern std::atomic<bool> AppClosing;
// The program's date and time text recogniser, used by the mail subsystem.
extern TFMask FMask;
