#pragma once
// The work of the database update window: at start-up it runs the SQL scripts that came with
// the installed program, from "SQL/<update number>/" beside the program, that VERSIONLOG
// does not yet list for that number, with the database shut down around them; it also
// answers the start-up's questions about the system user, the program processes attached
// and the version log. The window (TfrmUpdateDB) shows what this class reports.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/ibdatabase_ini.h"
#include "db/database.h"
#include "db/transaction.h"

class TDM;

class TUpdateDbWork {
 public:
  // One queued script.
  struct TScriptRow {
    int Id = 0;
    int Number = 0;
    QString FileName;  // full path
    QByteArray FileData;
    int State = 0;  // 0 queued, 254 failed
  };

  // Binds the connection to the section "DB Settings" of the settings file with the
  // administrator's login, and the configuration service to the server the settings name.
  explicit TUpdateDbWork(TDM* dm);
  ~TUpdateDbWork();
  TUpdateDbWork(const TUpdateDbWork&) = delete;
  TUpdateDbWork& operator=(const TUpdateDbWork&) = delete;

  db::Database dbTK;
  db::Transaction IBTransactScript;
  TIBDatabaseINI IBDbINI;
  QString ServiceServer;    // before the first ":" of the database name
  QString ServiceDatabase;  // after it
  QList<TScriptRow> cdsSqlFls;
  QStringList RunLog;

  // What the window shows: a line of its log, the statement running.
  std::function<void(const QString& Line)> OnMemo;
  std::function<void(const QString& Statement)> OnStatement;

  // Queues the scripts of the installed update number that VERSIONLOG does not list; a
  // listed one is renamed to ".sq_". True when the queue is not empty.
  bool CollectScripts();
  // Runs the queue with the database shut down, after asking the administrator when other
  // programs are attached (No runs nothing, the scripts stay queued for the next start);
  // writes the run log file. True when every script succeeded.
  bool RunScripts();
  bool Failed() const { return failed_; }
  // The file of the run log: SqlFolder() + update number + "_sql.log".
  static QString RunLogFile();

  // The system user's check through UTILS_CHECKUSERS; 3 when it cannot be made.
  int CheckUsers();
  // VERSIONLOG holds scripts of that update number.
  bool HasVersionLog(int Number);
  // The program processes attached to the database; with more than one the administrator is
  // told which ones to close and the restart menu item is shown.
  int CountActiveProcesses();

  QString ScriptHeader() const;
  // Every "LOCALHOST:" becomes the configuration service's server followed by ":", unless
  // that server is empty or "LOCALHOST".
  QString SubstituteServer(const QString& Text) const;
  // The version-log row of a script as the script that once wrote it, for the run log; the
  // row itself is inserted with bound values.
  QString WriteVersionLogScript(const TScriptRow& Row) const;

  // The name a script file takes when it leaves the queue: the ".sql" extension replaced by
  // ending (".sq_" or "_err.sq_"), and when that name is taken the first free one of
  // ".sq1_", ".sq2_", ... (or "_err.sq1_", ...).
  static QString FreeScriptName(const QString& Path, const QString& Ending);
  static bool RenameScript(const QString& Path, const QString& Ending);

 private:
  void memo(const QString& line);
  void connect();
  void disconnect();
  bool execScript(const QString& text);
  void insertVersionLog(const TScriptRow& row);
  bool othersMayBeCutOff();

  TDM* dm_;
  int current_ = -1;
  bool failed_ = false;
};
