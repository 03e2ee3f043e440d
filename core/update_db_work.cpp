#include "core/update_db_work.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/codec.h"
#include "common/msgbox.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/db_attachments.h"
#include "core/db_facts.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/ibe_script.h"
#include "db/error.h"
#include "db/service.h"
#include "db/sql_params.h"
#include "db/statement.h"

namespace {

QString quoted(const QString& s) { return u'\'' + QString(s).replace(u'\'', QLatin1String("''")) + u'\''; }

void processEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace

TUpdateDbWork::TUpdateDbWork(TDM* dm)
    : IBTransactScript(dbTK, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}),
      dm_(dm) {
  IBDbINI.SetDatabase(&dbTK);
  IBDbINI.SetSection(QStringLiteral("DB Settings"));
  IBDbINI.SetFileName(AppIniPath);
  IBDbINI.LoadFromIni();
  // The administrator's own login: the users' role would take the administrator's rights away.
  IBDbINI.SetSQLRole(QString());
  IBDbINI.SetUsername(DbUserName);
  IBDbINI.SetPassword(DbPassword);
  IBDbINI.ApplyToDatabase(&dbTK);
  const QString name = IBDbINI.DatabaseName().isEmpty() ? DbConnectString : IBDbINI.DatabaseName();
  const ServerDatabase target = ServerDatabaseOf(name);
  ServiceServer = target.server;
  ServiceDatabase = target.database;
}

TUpdateDbWork::~TUpdateDbWork() { disconnect(); }

void TUpdateDbWork::memo(const QString& line) {
  if (OnMemo) OnMemo(line);
}

void TUpdateDbWork::connect() {
  if (dbTK.connected()) dbTK.close();
  dbTK.setDatabaseName(DbConnectString);
  dbTK.setUser(DbUserName);
  dbTK.setPassword(DbPassword);
  dbTK.open();
}

void TUpdateDbWork::disconnect() {
  if (IBTransactScript.active()) IBTransactScript.commit();
  if (dbTK.connected()) dbTK.close();
}

QString TUpdateDbWork::RunLogFile() { return SqlFolder() + QString::number(InstalledUpdateNumber) + QStringLiteral("_sql.log"); }

QString TUpdateDbWork::FreeScriptName(const QString& Path, const QString& Ending) {
  const QFileInfo fi(Path);
  const QString stem = fi.suffix().isEmpty() ? Path : Path.left(Path.size() - fi.suffix().size() - 1);
  QString candidate = stem + Ending;
  // ".sq_" becomes ".sq1_", "_err.sq_" becomes "_err.sq1_", and so on.
  const QString head = Ending.left(Ending.size() - 1);
  for (int n = 1; QFileInfo::exists(candidate); ++n) candidate = stem + head + QString::number(n) + u'_';
  return candidate;
}

bool TUpdateDbWork::RenameScript(const QString& Path, const QString& Ending) {
  return QFile::rename(Path, FreeScriptName(Path, Ending));
}

bool TUpdateDbWork::CollectScripts() {
  cdsSqlFls.clear();
  const int number = InstalledUpdateNumber;
  const QString folder = SqlFolder() + QString::number(number);
  if (!QFileInfo(folder).isDir()) return false;
  TFindFile find;
  find.Filter = QStringLiteral("*.sql");
  find.SetDirectory(folder);
  find.Execute();
  QStringList files = find.Files();
  if (files.isEmpty()) return false;
  files.sort();

  QStringList logged;
  connect();
  {
    db::Statement s(IBTransactScript, QStringLiteral("select ID, NUMBER, SCRIPTFILE, LOADDATE, HOST from VersionLog "
                                                     "where NUMBER = :Number"));
    s.param("Number").setInt(number);
    for (s.open(); s.fetch();) logged << s.field(QStringLiteral("SCRIPTFILE")).asString();
  }
  disconnect();

  int id = 0;
  for (const QString& file : files) {
    if (logged.contains(QFileInfo(file).fileName())) {
      RenameScript(file, QStringLiteral(".sq_"));
      continue;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) continue;
    cdsSqlFls.append({++id, number, file, f.readAll(), 0});
  }
  return !cdsSqlFls.isEmpty();
}

QString TUpdateDbWork::ScriptHeader() const {
  return QStringLiteral("SET NAMES WIN1251; SET SQL DIALECT 3; CONNECT ") + quoted(DbConnectString) +
         QStringLiteral(" USER ") + quoted(DbUserName) + QStringLiteral(" PASSWORD ") + quoted(DbPassword) +
         QStringLiteral("; SET AUTODDL ON;\r\n");
}

QString TUpdateDbWork::SubstituteServer(const QString& Text) const {
  if (ServiceServer.isEmpty() || ServiceServer == QLatin1String("LOCALHOST")) return Text;
  return QString(Text).replace(QStringLiteral("LOCALHOST:"), ServiceServer + u':', Qt::CaseSensitive);
}

QString TUpdateDbWork::WriteVersionLogScript(const TScriptRow& Row) const {
  const QString text = ScriptHeader() +
                       QStringLiteral("INSERT INTO VERSIONLOG(NUMBER, SCRIPTFILE, HOST) VALUES(%1, %2, %3); \r\nCOMMIT WORK; \r\n")
                           .arg(Row.Number)
                           .arg(quoted(QFileInfo(Row.FileName).fileName()), quoted(LocalComputerName()));
  return db::MaskPasswords(SubstituteServer(text));
}

void TUpdateDbWork::insertVersionLog(const TScriptRow& row) {
  connect();
  db::Transaction t(dbTK, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
  db::Statement s(t, QStringLiteral("INSERT INTO VERSIONLOG(NUMBER, SCRIPTFILE, HOST) VALUES(:NUMBER, :SCRIPTFILE, :HOST)"));
  s.param("NUMBER").setInt(row.Number);
  s.param("SCRIPTFILE").setString(QFileInfo(row.FileName).fileName());
  s.param("HOST").setString(LocalComputerName());
  s.execute();
  t.commit();
  disconnect();
}

bool TUpdateDbWork::execScript(const QString& text) {
  auto onSqlError = [this](const QString& statement, const QString& message, bool& answer) {
    memo(message);
    if (current_ >= 0 && current_ < cdsSqlFls.size()) cdsSqlFls[current_].State = 254;
    RunLog << QStringLiteral("-->> error: ") << message << db::MaskPasswords(statement);
    answer = true;
  };
  auto onBeforeExec = [this](const QString&, const QString& second, bool&) {
    if (OnStatement) OnStatement(second);
    processEvents();
  };
  auto onAfterExec = [](const QString&, bool, bool&) {};
  return RunIBEScript(SubstituteServer(text), onSqlError, onBeforeExec, onAfterExec);
}

bool TUpdateDbWork::othersMayBeCutOff() {
  connect();
  const int others = CountForeignAttachments(dbTK, dm_ ? AttachmentIdOf(dm_->IBDB) : 0);
  disconnect();
  if (others == 0) return true;
  return AskYesNo(QStringLiteral("К базе данных подключены другие программы (%1). На время обновления базы данных "
                                 "они будут отключены.\r\nПродолжить обновление?")
                      .arg(others),
                  QStringLiteral("Обновление БД"), /*secondDefault=*/true);
}

bool TUpdateDbWork::RunScripts() {
  processEvents();
  failed_ = false;
  if (cdsSqlFls.isEmpty()) return true;
  db::Service service;
  service.setServer(ServiceServer);
  service.setUser(DbUserName);
  service.setPassword(DbPassword);
  bool shutDown = false;
  bool reopenMain = false;
  try {
    // Nobody is cut off from the database unasked.
    if (!othersMayBeCutOff()) {
      const QString line = QStringLiteral("Обновление БД отложено: к базе данных подключены другие программы.");
      memo(line);
      RunLog << line;
      return false;
    }
    // This program's main connection would hold the shutdown up until it is forced off.
    if (dm_ && dm_->IBDB.connected()) {
      dm_->IBDB.close();
      reopenMain = true;
    }
    service.attach();
    service.shutdown(ServiceDatabase, 3, db::ShutdownMode::Multi);
    shutDown = true;
    for (current_ = 0; current_ < cdsSqlFls.size(); ++current_) {
      TScriptRow& row = cdsSqlFls[current_];
      const QString name = QFileInfo(row.FileName).fileName();
      RunLog << QStringLiteral("Файл: ") + row.FileName + QStringLiteral("...");
      try {
        insertVersionLog(row);
      } catch (const db::Error& e) {
        disconnect();
        memo(e.text());
        RunLog << QStringLiteral("-->> error: ") << e.text() << WriteVersionLogScript(row);
        failed_ = true;
        break;
      }
      memo(u'[' + name + u']');
      RunLog << u'[' + name + u']';
      const bool ok = execScript(ScriptHeader() + win1251::toUnicode(row.FileData));
      const QString result = ok ? QStringLiteral("Обновление БД прошло успешно!") : QStringLiteral("Ошибка обновления БД!");
      if (!ok) {
        RenameScript(row.FileName, QStringLiteral("_err.sq_"));
        failed_ = true;
      }
      for (const QString& line : {QString(), result, QString()}) {
        memo(line);
        RunLog << line;
      }
    }
  } catch (const std::exception& e) {
    const QString message = QString::fromUtf8(e.what());
    memo(message);
    RunLog << message;
    failed_ = true;
  }
  current_ = -1;
  if (shutDown) {
    try {
      service.bringOnline(ServiceDatabase);
    } catch (const db::Error& e) {
      memo(e.text());
      RunLog << e.text();
      failed_ = true;
    }
  }
  if (shutDown) {
    // What the scripts added is usable with the program's users' role too.
    QString error;
    try {
      connect();
      GrantWorkingRights(dbTK, error);
      disconnect();
    } catch (const db::Error& e) {
      error = e.text();
    }
    if (!error.isEmpty()) {
      const QString line = QStringLiteral("Права пользователей на новые объекты базы не выданы: ") + error;
      memo(line);
      RunLog << line;
    }
  }
  if (reopenMain) {
    try {
      dm_->IBDB.open();
    } catch (const std::exception& e) {
      memo(QString::fromUtf8(e.what()));
    }
  }
  if (!RunLog.isEmpty()) {
    try {
      WriteFileAtomically(RunLogFile(), win1251::fromUnicode(RunLog.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    } catch (const EWinAPIError& e) {
      memo(e.message());
    }
  }
  return !failed_;
}

int TUpdateDbWork::CheckUsers() {
  const QString user = SystemUserName().left(255);
  if (user.isEmpty()) return 3;
  int result = 3;
  try {
    connect();
    db::Statement s(IBTransactScript, QStringLiteral("execute procedure UTILS_CHECKUSERS(:NAME)"));
    s.param("NAME").setString(user);
    s.execute();
    result = s.field(QStringLiteral("Result")).asInt();
  } catch (const db::Error&) {
    result = 3;
  }
  try {
    disconnect();
  } catch (const db::Error&) {
  }
  return result;
}

bool TUpdateDbWork::HasVersionLog(int Number) {
  connect();
  bool any = false;
  {
    db::Statement s(IBTransactScript, QStringLiteral("select ID, NUMBER, SCRIPTFILE, LOADDATE, HOST from VersionLog "
                                                     "where NUMBER = :Number"));
    s.param("Number").setInt(Number);
    s.open();
    any = s.fetch();
  }
  disconnect();
  return any;
}

int TUpdateDbWork::CountActiveProcesses() {
  connect();
  QStringList lines;
  {
    db::Statement s(IBTransactScript, QStringLiteral("select * from v_sys_monprocesses where process is not null"));
    for (s.open(); s.fetch();) {
      const QString address = s.field(QStringLiteral("ADDRESS")).asString().trimmed();
      const QString host = address == QLatin1String("127.0.0.1") ? QStringLiteral("LOCALHOST") : HostNameOfAddress(address);
      QString user = s.field(QStringLiteral("USERNAME")).asString().trimmed();
      if (user.isEmpty()) user = QStringLiteral("unknown user");
      QString process = s.field(QStringLiteral("PROCESS")).asString().trimmed();
      process = process.mid(std::max(process.lastIndexOf(u'/'), process.lastIndexOf(u'\\')) + 1);
      lines << host + QStringLiteral(" || ") + user + QStringLiteral(" || ") + process + u'\r';
    }
  }
  disconnect();
  const int n = int(lines.size());
  if (n > 1) {
    MsgBox(QStringLiteral("  Невозможно установить обновление.\n\r\n\rКоличество пользователей, работающих \n\r"
                          "с задачей Orvane больше одного.\n\r\n\r  Убедитесь, что пользователи:\n\r\r") +
               lines.join(QString()) +
               QStringLiteral("\r  завершили работу с программой \n\rи повторите попытку обновления."),
           QString(), mb::OK | mb::ICONERROR);
    if (dm_) dm_->ShowRestartMenu();
  }
  return n;
}
