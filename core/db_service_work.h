#pragma once
// The work of the database service wizard ("Сервис БД"): copying the database into a backup
// file through the server's backup service and restoring it from one through the restore
// service, with the server's verbose lines as they come. Backup files are named after the
// database file: its folder "DATA" becomes "BACKUP" with the day in front of the name, and the
// extension becomes ".FBK".
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "db/database.h"

class TDM;
class TWizardProgress;
namespace db {
class Service;
}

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

  // The work procedures: the result lines go to Result; every line of the service goes to
  // OnServiceLine, and a refusal of the server (its own message) to OnServiceLine and
  // OnErrorLine too. True when the closing line of the service came.
  bool DoBackup(const QString& file, TWizardProgress& progress, QStringList& result);
  bool DoRestore(const QString& file, TWizardProgress& progress, QStringList& result);

  std::function<void(const QString& line)> OnServiceLine;
  std::function<void(const QString& line)> OnErrorLine;

 private:
  void serviceLine(const QString& line);
  void serverRefused(const QString& text);
  // One job of the services (a backup or a restore) on its own attachment: each line of the
  // service to OnServiceLine and a step of the progress, a stop when the user cancels, a
  // refusal of the server told. True when the job's closing line came.
  using ServiceJob = std::function<void(db::Service& service, const std::function<void(const QString& line)>& onLine)>;
  bool runService(TWizardProgress& progress, int total, QLatin1String closingLine, const ServiceJob& job);

  TDM* dm_;
};
