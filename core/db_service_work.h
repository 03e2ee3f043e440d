#pragma once
// The work of the database service wizard ("Сервис БД"): copying the database into a backup
// file through the server's backup service and restoring it from one through the restore
// service, with the server's verbose lines as they come. Backup files are named after the
// database file: its folder "DATA" becomes "BACKUP" with the day in front of the name, and the
// extension becomes ".FBK".
#include <QDate>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>

#include "db/database.h"
#include "db/service.h"

class TDM;
class TWizardProgress;

// The wizard's mode: 0 copy, 1 restore; the last one chosen, 0 at the start.
extern int DBServiceMode;

// The texts of the path and progress pages in a mode.
struct TDbServiceTexts {
  QString PathCaption;
  QString PathInfo;
  QString ProgressCaption;
  QString ProgressInfo;
};

class TDbServiceWork {
 public:
  // The own connection and the services on the configured database (DbConnectString,
  // DbServerHost, DbAlias) with the administrator's login.
  explicit TDbServiceWork(TDM* dm);
  ~TDbServiceWork();

  static TDbServiceTexts StepTexts(int mode);

  db::Database IBDB;
  QString ServiceServer;    // DbServerHost: empty for the embedded engine
  QString ServiceDatabase;  // DbAlias: the database as the server names it
  // "DBFileName=", "DBSiteName=" and "UserNames=" (the attached users joined by ",").
  QStringList DbInfo;
  QString DbInfoValue(const QString& name) const;

  // Closes the main data module's connection and reads the database's information through
  // the own connection; false on any error.
  bool ReadDbInfo();

  // The backup file offered for a database file; makes the BACKUP folder when the name
  // has a DATA folder.
  static QString BackupName(const QString& fileName, const QDate& today);
  // The path page's Next: the folder of the file exists.
  static bool PathReady(const QString& fileName);

  // The work procedures: the result lines go to Result, a failure with its reason; every line
  // of the service goes to OnServiceLine, and a refusal of the server (its own message) to
  // OnServiceLine and OnErrorLine too. True when the closing line of the service came.
  // A restore goes into RestoredCopyName beside the live database first, and the copy
  // replaces the live file only once it is complete; whatever fails, the live database stays
  // as it was, open to its users. Where this computer cannot reach the server's files
  // (FileReachable), the proven backup is then restored over the live database by the server,
  // and the copy stays, named on the result page, until that has worked.
  bool DoBackup(const QString& file, TWizardProgress& progress, QStringList& result);
  bool DoRestore(const QString& file, TWizardProgress& progress, QStringList& result);

  // The hidden name beside the database that a restore goes to first; empty for a database
  // named without its folder.
  static QString RestoredCopyName(const QString& database);
  std::function<bool(const QString& path)> FileReachable = [](const QString& path) { return QFileInfo::exists(path); };
  // The program that restores in a process of its own (orvane-restore beside the program): a
  // damaged backup that brings the engine down takes that process only. With the embedded
  // engine it does the restore itself; before a server's restore it proves a backup this
  // computer can read by restoring it into a temporary folder, so that the server never gets
  // a backup that would bring it down with every attachment on it.
  QString RestoreProgram;

  std::function<void(const QString& line)> OnServiceLine;
  std::function<void(const QString& line)> OnErrorLine;

 private:
  void serviceLine(const QString& line);
  void serverRefused(const QString& text);
  // One job of the services (a backup or a restore) on its own attachment: each line of the
  // service to OnServiceLine and a step of the progress, a stop when the user cancels, a
  // refusal of the server told. True when the job's closing line came.
  using ServiceJob = std::function<void(const db::ProgressLine& onLine)>;
  bool runService(TWizardProgress& progress, int total, QLatin1String closingLine, const ServiceJob& job);
  // The action on an attached service of this process.
  void withService(const std::function<void(db::Service& service)>& action);
  // The restore run by RestoreProgram with the embedded engine, its refusal thrown as the service's own. With
  // noEngineIsNoFailure, false when no engine answered there at all (for the embedded engine:
  // none on this computer).
  bool restoreApart(const QString& file, const QString& database, const db::RestoreOptions& options,
                    const db::ProgressLine& onLine, bool noEngineIsNoFailure);
  // False with the reason in failure_ when the backup would not restore.
  bool proveBackup(const QString& file, TWizardProgress& progress);
  // The headline of a failure and, when known, its reason.
  void addFailure(QStringList& result, const QString& headline) const;
  bool restoreInto(const QString& file, const QString& database, bool replace, TWizardProgress& progress);
  void removeRestoredCopy(const QString& copy);
  bool replaceLive(const QString& copy, const QString& live);

  QString failure_;  // why the last job failed, in the administrator's words

  TDM* dm_;
};
