#pragma once
// The mail listener, the engine of one exchange domain. It owns the domain's folders (the
// incoming and outgoing ones, the archive and the folder of rejected files) and the settings
// of the automatic check, read from the user's registry values when it is made and written
// back by SaveSettings. It processes incoming files: a packet is read, every item goes to the
// handler of its kind, whose records are applied through a stored procedure, the item is
// logged, and the file goes to the archive or to the error folder. It builds the outgoing
// packets of a receiver from the SELECTs of the requested kinds, and answers query packets.
// The program runs TOrvaneMailListener (orvane_mail_listener.h), which gives the kinds their
// handlers; in this base class every handler applies nothing and answers true.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "common/xml_dom.h"
#include "core/clock.h"
#include "core/mail_services.h"
#include "mail/mail_packet.h"

namespace data {
class DataSet;
}
namespace db {
class Transaction;
}
class TMailProc;

// A list of folder entries written as one text with ";" between them (an entry with a blank,
// a ";" or a quote in double quotes); every change is reported.
class TMailFolderList {
 public:
  const QStringList& Strings() const { return items_; }
  int Count() const { return int(items_.size()); }
  QString operator[](int i) const { return items_[i]; }
  void Clear() { Assign({}); }
  void Add(const QString& entry) { Assign(items_ + QStringList{entry}); }
  void Assign(const QStringList& entries);
  QString DelimitedText() const;
  void SetDelimitedText(const QString& text);
  // The value of the entry name=value whose name is given; empty without one.
  QString Value(const QString& name) const;

  // Runs after every change; while it runs, its own changes report nothing.
  std::function<void()> OnChange;

 private:
  QStringList items_;
  bool notifying_ = false;
};

class TMailListener;

// The kinds of the listener's messages: the first three are the log's plain, notice and error
// lines; the fourth its lines of success, which the log shows in green.
enum TListenerMessageKind { lmInfo = 0, lmNotice = 1, lmError = 2, lmSuccess = 3 };
using TMailListenerProgressEvent = std::function<void(TMailListener& sender, int kind, const QString& message)>;

// Item kinds 1..42 of a send.
using TMailKinds = std::set<int>;

// A budget of the owner with its encryption options.
struct TBudgetOption {
  int Budget = 0;
  bool CryptFile = false;
  bool CryptDoc = false;
};

// Raised by the operations that this base class leaves to its descendants.
class EAbstractListenerCall : public std::logic_error {
 public:
  explicit EAbstractListenerCall(const char* operation)
      : std::logic_error(std::string("TMailListener::") + operation + " has no implementation") {}
};

class TMailListener : public MailListenerSettings, public TMailPacketOwner {
 public:
  TMailListener();
  ~TMailListener() override;
  TMailListener(const TMailListener&) = delete;
  TMailListener& operator=(const TMailListener&) = delete;

  // Entries of the incoming folders: a folder or key=folder; of the outgoing folders:
  // receiver=folder or a plain folder.
  TMailFolderList InFolders;
  TMailFolderList OutFolders;
  QString ArchivePath;
  QString ErrorPath;
  // The names of the packet files that the sends made, sorted, each once.
  QStringList LoadedFiles;
  TMailListenerProgressEvent OnProgress;
  bool AutoCheck = false;
  int AutoCheckInterval = 0;  // minutes
  // Only the accounting-program files of the current budget are loaded.
  bool AllBudget = false;
  // The transaction of the packet-building queries and of the packet numbers.
  db::Transaction* MailTransaction = nullptr;
  // Makes the packets the listener reads and writes (the base format when unset).
  std::function<std::unique_ptr<TMailPacket>(TMailPacketOwner* owner)> PacketClass;
  // A folder setting changed since the settings were last saved.
  bool FoldersChanged = false;
  // A folder check is running.
  bool Busy = false;
  // The points of a send between which a workstation may end (a test tool stops a send there):
  // the items selected and marked, the packet written under its pending name, the send's
  // transaction committed.
  enum class SendStep { Selected, Written, Committed };
  std::function<void(SendStep)> OnSendStep;
  // The parameter part of the received message that was read last.
  std::unique_ptr<XmlDocument> MessageXml;
  std::vector<TBudgetOption> BudgetOptions;

  // The time source of the moments the listener records.
  void SetClock(const Clock& clock) { clock_ = &clock; }
  const Clock& ListenerClock() const { return *clock_; }

  // ---- Settings.
  // Store the path trimmed and without one pair of enclosing quotes.
  void SetArchivePath(const QString& path) override;
  void SetErrorPath(const QString& path) override;
  bool SetAutoCheck(bool value) override;
  // Writes the folders (when they changed) and the check settings to the registry key of
  // the window settings followed by "Common".
  void SaveSettings() override;
  // The registry key of the settings.
  static QString SettingsKey();
  // Creates every incoming folder that is missing, with its parents.
  void CreateInFolders();

  QStringList GetInFolders() const override { return InFolders.Strings(); }
  void SetInFolders(const QStringList& folders) override { InFolders.Assign(folders); }
  QStringList GetOutFolders() const override { return OutFolders.Strings(); }
  void SetOutFolders(const QStringList& folders) override { OutFolders.Assign(folders); }
  QString GetArchivePath() const override { return ArchivePath; }
  QString GetErrorPath() const override { return ErrorPath; }
  bool GetAutoCheck() const override { return AutoCheck; }
  int GetAutoCheckInterval() const override { return AutoCheckInterval; }
  void SetAutoCheckInterval(int minutes) override { AutoCheckInterval = minutes; }
  bool GetAllBudget() const override { return AllBudget; }
  void SetAllBudget(bool value) override { AllBudget = value; }

  // ---- Folders and files.
  // The folder of an incoming entry (the part after the first "=", else the whole entry),
  // trimmed, with a trailing "/"; a "./" (or ".\") in it is taken from the program's folder.
  static QString GetInFolderPath(const QString& entry);
  // The outgoing folder of the packet's receiver: the entry receiver=folder, else the first
  // entry resolved as a mail path; with a trailing "/". Empty without entries.
  virtual QString GetOutFolder(TMailPacket& packet);
  // Creates the folder (with its parents) when missing; answers false.
  virtual bool PrepareInFolder(const QString& folder);
  // Moves the file into the archive, never over a file there: a name the archive holds with
  // other bytes gives a free name (a counter before the extension), and both names are
  // logged. The archived path, empty after a failure (which is logged).
  virtual QString ArchiveFile(const QString& path);
  // A copy into the archive under the same rule, the source kept unless asked.
  QString ArchiveCopy(const QString& path, bool deleteSource);
  // Moves the file into the error folder; a failure is logged.
  virtual void MoveToErrorFolder(const QString& path);
  // Whether the data log records a sent packet of that file name (empty here: none is).
  virtual bool PacketLogged(const QString& fileName);
  // The packets of the outgoing folder that a send ended before they were put in place (with
  // the folder's send lock held): one whose send committed goes in place, the others go.
  void FinishPendingPackets(const QString& folder);
  // The files of the folder ("*.*"), appended to the list.
  virtual void ListFiles(const QString& folder, QStringList& list, int attributes);

  // ---- Receiving.
  // Reads, dispatches and archives (or rejects) one incoming file; ProcessPacket's result,
  // false after an error.
  virtual bool ProcessFile(const QString& path);
  // Every item to the handler of its kind; false when any handler failed (the failed items
  // are named in the log). An item that the same content applied before (a file put back from
  // the error folder) is not applied again, nor are the records that its procedure took.
  virtual bool ProcessPacket(TMailPacket& packet);
  virtual void LogSender(TMailPacket& packet);
  // Applies the records from the data set's position to its end through the procedure; false
  // when a record raised an error. ErrorTexts give the texts of the negative results: -1 the
  // last, -size the first. While a received file is processed, each record taken (Result 0 or
  // more) is recorded with the procedure's work, and one taken before is skipped.
  virtual bool ApplyDataSet(TMailPacket& packet, data::DataSet& dataSet, const QStringList& errorTexts, TMailProc& proc);
  // Before each record's call, after its fields filled the inputs (empty here).
  virtual void BeforeApplyRecord(TMailPacket& packet, data::DataSet& dataSet, TMailProc& proc);
  // The record is not applied (the organisation check of the accounting-program files).
  virtual bool SkipRecord(TMailPacket& packet, data::DataSet& dataSet, TMailProc& proc);
  // After each record's call: its Result, or failed when it raised (empty here).
  virtual void RecordApplied(TMailPacket& packet, data::DataSet& dataSet, TMailProc& proc, int result, bool failed);
  // After the records of MAIL_LOADFREEDOC_215: the contract-terms update (empty here).
  virtual void ContractTermsUpdate(TMailPacket& packet, data::DataSet& dataSet, TMailProc& proc);
  // The data log of one item (empty here).
  virtual void LogItem(TMailPacketItem& item, bool success);
  virtual void AnswerQuery(TMailPacketItem& item, int kind, const QVariantList& values, const QStringList& names);
  virtual void PrepareDocYearAnswer(TMailPacketItem& item, int kind, int docYear);
  virtual void GetYearAndDsc(const QStringList& names, const QVariantList& values, int& docYear, int& dsc);

  // The handlers of the item kinds; each applies one item and answers whether it succeeded.
  virtual bool LoadContracts(TMailPacketItem& item, int value);
  virtual bool LoadContractStatements(TMailPacketItem& item, int value);
  virtual bool LoadProviders(TMailPacketItem& item, int value);
  virtual bool LoadPlan(TMailPacketItem& item, int value);
  virtual bool LoadAccountingDocs(TMailPacketItem& item, int value);
  virtual bool LoadNsi(TMailPacketItem& item, int value);
  virtual bool LoadReservation(TMailPacketItem& item, const QString& fileLetter);
  virtual bool LoadBudgetOrgs(TMailPacketItem& item, int value);
  virtual bool LoadFinChange(TMailPacketItem& item, int value);
  virtual bool LoadFinChangeDetails(TMailPacketItem& item, int value);
  virtual bool LoadPaymentDocs(TMailPacketItem& item, int value);
  virtual bool LoadPaymentDocDetails(TMailPacketItem& item, int value);
  // Every record's Text as a notice.
  virtual bool LoadText(TMailPacketItem& item, QString& text);
  // Stores a received message in MESS_RMAIL and MESS_RDATA, once per GUID.
  virtual bool LoadMessage(TMailPacketItem& item, QString& text);
  virtual bool LoadNotices(TMailPacketItem& item, int value);
  virtual bool LoadReport(TMailPacketItem& item, int value);
  virtual bool LoadSignStates(TMailPacketItem& item, int value);
  virtual bool LoadSoftwareUpdate(TMailPacketItem& item, int value);
  virtual bool LoadThirdPartyDocs(TMailPacketItem& item, int value);
  virtual bool LoadCryptoUpdate(TMailPacketItem& item, int value);
  virtual bool LoadExtraBudget(TMailPacketItem& item, int value);

  // ---- Sending.
  // The listener's own code as a packet's sender (no implementation here).
  virtual int GetTreasuryCode();
  // The SELECT of a kind for a receiver; empty for a kind that sends nothing (no
  // implementation here).
  virtual void GetSelectSql(int kind, int receiver, QString& sql);
  // Builds the items of the kinds (11 makes it a synchronisation packet) and writes the
  // packet into the outgoing folder, with a copy in the archive. False, with the mail
  // transaction rolled back and nothing written, when no item was written or it failed.
  virtual bool SendDataPacket(int budget, int receiver, const TMailKinds& kinds, const QStringList& names,
                              const QVariantList& values);
  virtual void AddItemsForKinds(TMailPacket& packet, const TMailKinds& kinds, const QStringList& names,
                                const QVariantList& values, bool isAnswer);
  virtual void AddItemsOfKind(TMailPacket& packet, int kind, bool isAnswer, const QStringList& names,
                              const QVariantList& values);
  virtual void AddQueryItem(TMailPacket& packet, int kind, bool isAnswer, const QVariantList& values,
                            const QStringList& names, const QString& name, int mode);
  virtual void SetPacketCrypted(TMailPacket& packet);
  // A request of kind 6 or 12..16 names the year of its documents (empty here).
  virtual void OnDocYear(int budget, int receiver, int docYear);

  void DoProgress(int kind, const QString& message);
  // A new packet of PacketClass owned by the listener.
  std::unique_ptr<TMailPacket> NewPacket();

  // TMailPacketOwner.
  db::Transaction* PacketTransaction() override { return MailTransaction; }
  const Clock& PacketClock() const override { return *clock_; }

 protected:
  // The folder of a setting, resolved as a mail path, with a trailing "/".
  static QString FolderOf(const QString& path);
  // The record of what received files applied, while a received packet's items are applied:
  // the transaction it is written in, or null when nothing is recorded.
  db::Transaction* AppliedLog();
  // The current item's records are forgotten: an item whose handler clears what it loads
  // first is applied whole again.
  void ForgetAppliedRecords();
  // The content key of the packet being applied, its file name and its current item (from 1).
  QString appliedKey_;
  QString appliedFile_;
  int appliedItem_ = 0;
  // A parameter value as the record error line shows it.
  static QString ParamText(const QVariant& value);

 private:
  void FoldersChange(TMailFolderList& list);
  void LoadSettings();
  const Clock* clock_ = &SystemClock::instance();
};

// Lists the names in the folder that match the mask (several masks joined by ";"; "*.*" is
// every file) in name order, appending folder + name to the list unless it holds it already.
// Folders and the program's own temporary files are never listed; with a mask ending in
// "0001.???" files whose names end in "000" are skipped. True when a file matched.
bool FindMailFiles(const QString& folder, const QString& mask, QStringList& list, int attributes = 63);
