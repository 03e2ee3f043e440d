#pragma once
// The update history window's logic ("Протокол обновлений ПО") and the work of the crypto
// update wizard ("Обновление СКЗИ"), which hands the certificates and revocation lists
// received by mail to the crypto service's loading folders.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TWizardProgress;

namespace db {
class Database;
class Transaction;
}  // namespace db

// The update history: the three tabs' queries, the operation name of a received file, the
// actions' states and the deletion of a received file.
class TUpdateLogLogic {
 public:
  enum Tab { tabPackets = 0, tabDbLog = 1, tabVarietyFiles = 2 };
  static const QStringList& TabCaptions();
  // The query of a tab, with the base browse window's filter placeholder.
  static QString TabQuery(int tab);
  static QString TabQueryName(int tab);
  // "Сертификат" for ".cer", "Список СОС" for ".crl", "Данные" for anything else.
  static QString OperName(const QString& fileName);
  static bool CanDelete(int tab) { return tab == tabVarietyFiles; }
  static bool CanUpdateCS(int tab, bool listEmpty) { return tab == tabVarietyFiles && !listEmpty; }
  // Deletes the row at once on the write transaction and commits.
  static void DeleteVarietyFile(db::Transaction& write, int id);

  // The folder of the running crypto service's program, with a trailing "/"; empty when none
  // of its program names runs.
  static QString CryptoServiceFolder();
  // "Обновить СКЗИ": without a running crypto service the message box, nothing else; with
  // one whose folder exists, the wizard on that folder (executeCSUpdate, ExecuteCSUpdate in
  // the program). False when the wizard did not run.
  static bool UpdateCS(const std::function<bool(const QString& folder)>& executeCSUpdate);
};

class TCSUpdateWork {
 public:
  struct TFileItem {
    QString Name;
    int Id = 0;
    bool Checked = false;
  };

  // The loading folders under the crypto service's folder.
  static QString CrlFolderOf(const QString& serviceFolder);
  static QString CerFolderOf(const QString& serviceFolder);

  TCSUpdateWork(db::Database& database, db::Transaction& read);

  QString PathCRL;
  QString PathCER;
  QList<TFileItem> Files;

  bool FoldersExist() const;  // Next on the folder page
  bool AnyChecked() const;    // Next on the file page
  // The received certificates and revocation lists, by name.
  void LoadFiles();
  // Writes each ticked file, inflated, into its folder under the received name's own part;
  // raises when a file cannot be written or does not inflate (files already written stay).
  void CopyFiles(TWizardProgress& progress, QStringList& result);

  static QString FilesQuery();

 private:
  db::Database& database_;
  db::Transaction& read_;
};
