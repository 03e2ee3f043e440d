#pragma once
// The listener the program runs for each exchange domain. Its folders come from the domain's
// row of the database table MAILPATH; its packets are the program's (TOrvaneMailPacket); its
// handlers apply the items of the 42 kinds through the mail procedures, its data log records
// every item received or sent, and its SELECTs build the outgoing items.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "mail/mail_listener.h"
#include "mail/orvane_mail_packet.h"

class TMailProcedures;

// The exchange domains.
inline constexpr int DomenTreasury = 24000;
inline constexpr int DomenBuh = 11000;
inline constexpr int DomenFreeDocs = 25000;
inline constexpr int DomenClient = 22000;

class TOrvaneMailListener : public TMailListener {
 public:
  TOrvaneMailListener();
  ~TOrvaneMailListener() override;

  int DomenCode() const { return domenCode_; }
  // Stores the code and takes the domain's folders from the main data module's copy of the
  // mail folders (when it is open): a domain without a row has no incoming and no outgoing
  // folder then.
  void SetDomenCode(int value);

  // The folders stay in MAILPATH: only the check settings reach the registry.
  void SaveSettings() override;

  // The name masks of the incoming files, joined by ";" and tried in their order.
  QString MaskFiles;
  // The treasury's masks for the owner's registration number (the main data module's).
  static QString GetDefaultMasks();
  static QString DefaultMasksOf(const QString& ownerUnp);

  // The folder check: every incoming folder, every file of the masks that is ready. False at
  // once while a check runs; otherwise whether any folder had files of the masks.
  bool CheckMail(bool verbose);
  // The files of the folder that matched the masks (processed when ready).
  int ProcessFolder(const QString& folder);
  // The files the last folder check handed to ProcessFile, with their paths, in that order.
  QStringList ProcessedFiles;
  // The files of every mask of MaskFiles, in mask order.
  void ListFiles(const QString& folder, QStringList& list, int attributes) override;
  // One incoming file of any type: update containers are unpacked and recognised as loaded
  // first; the file is applied, then archived or moved to the error folder. A file of another
  // budget's accounting program stays while only the current budget is loaded.
  // After a file failed: true (and said in the log) when the attachment is gone, the file then
  // staying in its folder for the next check instead of going to the error folder.
  bool KeptForNextCheck(const QString& name);
  bool ProcessFile(const QString& path) override;
  // A packet for the accounting program (receiver 1) of the treasury domain goes into the
  // folder "MailbuxOut" under the first outgoing folder.
  QString GetOutFolder(TMailPacket& packet) override;
  // Splits a send into packets by receiver and kind: another receiver than the treasury
  // office gets 9, 3, 12..16 and 31 apart; then 4, 24, 26 and 29 one by one; then one packet
  // for each document of other parties; then the rest. True when any packet was written.
  bool SendDataPacket(int budget, int receiver, const TMailKinds& kinds, const QStringList& names,
                      const QVariantList& values) override;
  // With only the current budget loaded, an accounting-program record of another
  // organisation than the current one is skipped unless the owner has it in the finance body.
  bool SkipRecord(TMailPacket& packet, data::DataSet& dataSet, TMailProc& proc) override;
  // Packets are encrypted and decrypted through the adapter library.
  TMailCipher* PacketCipher() override;
  // The treasury listener whose AllBudget setting the accounting-program files follow; this
  // one when unset.
  const TOrvaneMailListener* TreasuryListener = nullptr;

  // Shows the note of a received program update (the modal readme window unless replaced).
  std::function<void(const QString& text)> ShowUpdateNote;
  // The card of a document of other parties that is wrapped into an e-document (the mail
  // data module gives the card of the file mask that is being checked).
  std::function<QString()> FreeDocCardText;

  // The mail procedures with the mail and log transactions; the mail transaction becomes
  // MailTransaction. Not owned.
  void SetProcedures(TMailProcedures* procedures);
  TMailProcedures* Procedures() const { return procedures_; }

  // Reloads the listener's budget options after a register of budget organisations arrived
  // (the mail data module binds it).
  std::function<void()> OnReloadBudgetOptions;

  // The current treasury code of the main data module.
  int GetTreasuryCode() override;
  // Receiver 0 is logged and gives nothing; another receiver than the current treasury code
  // takes the second text of the kinds that have one.
  void GetSelectSql(int kind, int receiver, QString& sql) override;

  bool LoadContracts(TMailPacketItem& item, int value) override;
  bool LoadContractStatements(TMailPacketItem& item, int value) override;
  bool LoadProviders(TMailPacketItem& item, int value) override;
  bool LoadPlan(TMailPacketItem& item, int value) override;
  bool LoadAccountingDocs(TMailPacketItem& item, int value) override;
  bool LoadNsi(TMailPacketItem& item, int value) override;
  bool LoadReservation(TMailPacketItem& item, const QString& fileLetter) override;
  bool LoadBudgetOrgs(TMailPacketItem& item, int value) override;
  bool LoadPaymentDocs(TMailPacketItem& item, int value) override;
  bool LoadPaymentDocDetails(TMailPacketItem& item, int value) override;
  bool LoadText(TMailPacketItem& item, QString& text) override;
  bool LoadMessage(TMailPacketItem& item, QString& text) override;
  bool LoadNotices(TMailPacketItem& item, int value) override;
  bool LoadReport(TMailPacketItem& item, int value) override;
  bool LoadSignStates(TMailPacketItem& item, int value) override;
  bool LoadSoftwareUpdate(TMailPacketItem& item, int value) override;
  bool LoadThirdPartyDocs(TMailPacketItem& item, int value) override;
  bool LoadCryptoUpdate(TMailPacketItem& item, int value) override;
  bool LoadExtraBudget(TMailPacketItem& item, int value) override;

  // The e-documents of a received item of other parties' documents go to the outgoing
  // folders of their addressees' domains, under the base name of their data files; none
  // addressed to the treasury or sent by the treasury or other parties. True when done.
  virtual bool ExportEDoc(TMailPacketItem& item);

  // The e-documents a record brings (@ECP, @REPORT) become NULL unless they are XML, and give
  // their card line to @EDOCCARD; a purchase statement's values are read from its
  // e-document; a report date 0 is NULL.
  void BeforeApplyRecord(TMailPacket& packet, data::DataSet& dataSet, TMailProc& proc) override;
  void RecordApplied(TMailPacket& packet, data::DataSet& dataSet, TMailProc& proc, int result, bool failed) override;
  // Links each contract-terms answer (kind 228) of the item to its contract and sets the
  // contract's state, each record with its own e-document and contract.
  void ContractTermsUpdate(TMailPacket& packet, data::DataSet& dataSet, TMailProc& proc) override;
  // MAIL_INSERTDATALOG on the log transaction: one row per item received or sent.
  void LogItem(TMailPacketItem& item, bool success) override;
  // MAILOUTLOG holds a row of the file (names are logged in lower case).
  bool PacketLogged(const QString& fileName) override;

  // The error texts of the handlers.
  static const QStringList ContractErrors;
  static const QStringList PaymentDocErrors;
  static const QStringList PaymentDocDetailErrors;
  static const QStringList NsiErrors;
  static const QStringList SignStateErrors;
  static const QStringList OtherErrors;

 protected:
  // The procedure of that name; raises without procedures.
  TMailProc& Proc(const QString& name);
  // Runs the procedure once with the values set on it, and commits its transaction.
  void ExecAndCommit(TMailProc& proc);
  // ApplyDataSet over the item's data set (true for an item without rows).
  bool ApplyItem(TMailPacketItem& item, const QStringList& errorTexts, TMailProc& proc);
  // MAIL_POSTLOADALL for the packet's number and receiver, committed.
  void PostLoadAll(TMailPacket& packet);

 private:
  // What a contract-terms answer record left for the update after the apply.
  struct AnswerRecord {
    bool hasEDocCode = false;
    QString eDocCode;
    bool hasNote = false;
    QString note;
    QByteArray ecp;
    QString stateDocCode;
    QString uid;
    int result = 0;
    QString contractId;
  };
  std::vector<AnswerRecord> answers_;
  // The current organisation has the record's organisation in the finance body.
  bool OwnerHasOrganization(int organization);
  bool ProcessUpdateFile(const QString& path);
  // The archive holds a file of that name with the same bytes.
  bool SameAsArchived(const QString& path) const;
  // The same content was applied and archived before under the same name or another packet
  // number.
  bool ContentArchived(const QString& path);
  // A notice when the packet's receiver is none of the database's owners.
  void NoticeForeignReceiver(TMailPacket& packet);
  bool SendSplit(int budget, int receiver, TMailKinds& remaining, const TMailKinds& part, const QStringList& names,
                 const QVariantList& values);
  // A listener serves the treasury until it is given another domain.
  int domenCode_ = DomenTreasury;
  std::unique_ptr<TMailCipher> cipher_;
  TMailProcedures* procedures_ = nullptr;
  // The update package's procedure, on the update database's connection.
  std::unique_ptr<TMailProc> updateProc_;
};
