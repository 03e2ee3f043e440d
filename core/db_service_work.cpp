#include "core/db_service_work.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>

#include "core/app_settings.h"
#include "core/dm.h"
#include "core/log_thread.h"
#include "core/winapierror.h"
#include "core/wizard_progress.h"
#include "common/process.h"
#include "common/program_folder.h"
#include "db/error.h"
#include "db/service.h"

namespace {

// Thrown from a service line to stop reading when the user cancelled.
struct Cancelled {};
// The restoring process ended without telling how the restore went: the engine went down on
// the backup.
struct EngineDown {};

const QLatin1String kRestoreClosingLine("gbak:finishing, closing, and going home");

QString unescapeHelperLine(const QByteArray& raw) {
  const QString text = QString::fromUtf8(raw.mid(2));
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == u'n' ? QChar(u'\n') : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

int DBServiceMode = 0;

TDbServiceTexts TDbServiceWork::StepTexts(int mode) {
  if (mode == 1)
    return {QStringLiteral("Выбор параметров восстановления"), QStringLiteral("Укажите файл, с копией  БД."),
            QStringLiteral("Импорт файла"), QStringLiteral("Идет импорт информации из файла-архива.")};
  return {QStringLiteral("Выбор параметров копирования"), QStringLiteral("Укажите путь, куда хотите сохранить копию БД."),
          QStringLiteral("Сохранение в файл"), QStringLiteral("Идет сохранение БД в файл-архив")};
}

TDbServiceWork::TDbServiceWork(TDM* dm) : dm_(dm) {
  IBDB.setDatabaseName(DbConnectString);
  IBDB.setParams({QStringLiteral("user_name=") + DbUserName, QStringLiteral("password=") + DbPassword});
  ServiceServer = DbServerHost;
  ServiceDatabase = DbAlias;
}

TDbServiceWork::~TDbServiceWork() { IBDB.close(); }

QString TDbServiceWork::DbInfoValue(const QString& name) const {
  for (const QString& line : DbInfo)
    if (line.section(u'=', 0, 0) == name) return line.section(u'=', 1);
  return {};
}

bool TDbServiceWork::ReadDbInfo() {
  try {
    if (dm_ && dm_->IBDB.connected()) dm_->IBDB.close();
    IBDB.open();
    const db::DatabaseInfo info = IBDB.info();
    IBDB.close();
    DbInfo = QStringList{QStringLiteral("DBFileName=") + info.fileName, QStringLiteral("DBSiteName=") + info.siteName,
                         QStringLiteral("UserNames=") + info.userNames.join(u',')};
    return true;
  } catch (const std::exception&) {
    IBDB.close();
    return false;
  }
}

QString TDbServiceWork::BackupName(const QString& fileName, const QDate& today) {
  // The server's own separator, as its file name shows it.
  const QChar sep = fileName.contains(u'/') || !fileName.contains(u'\\') ? u'/' : u'\\';
  const qsizetype folderEnd = fileName.lastIndexOf(sep);
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString name = (dot > folderEnd ? fileName.left(dot) : fileName) + QStringLiteral(".FBK");
  const QString name2 = QString(name).replace(sep + QStringLiteral("DATA") + sep,
                                              sep + QStringLiteral("BACKUP") + sep + today.toString(QStringLiteral("yyyyMMdd")) + u'-');
  const QString folder = name2.left(std::max<qsizetype>(name2.lastIndexOf(sep), 0));
  if (sep == u'/' && !folder.isEmpty() && !QFileInfo(folder).isDir()) QDir().mkpath(folder);
  return QFileInfo(folder).isDir() ? name2 : name;
}

bool TDbServiceWork::PathReady(const QString& fileName) {
  return !fileName.isEmpty() && QFileInfo(QFileInfo(fileName).absolutePath()).isDir();
}

void TDbServiceWork::serviceLine(const QString& line) {
  if (OnServiceLine) OnServiceLine(line);
}

void TDbServiceWork::serverRefused(const QString& text) {
  serviceLine(text);
  if (OnErrorLine) {
    OnErrorLine(text);
  } else if (MainLog) {
    MainLog->AddError(text);
  }
}

bool TDbServiceWork::runService(TWizardProgress& progress, int total, QLatin1String closingLine, const ServiceJob& job) {
  progress.ProcessMessages();
  bool success = false;
  failure_.clear();
  progress.SetProgress(0);
  progress.SetStartTime(QDateTime::currentDateTime());
  progress.SetTotal(total);
  try {
    job([&](const QString& line) {
      serviceLine(line);
      if (line.contains(closingLine)) success = true;
      if (progress.Cancelled()) throw Cancelled{};
      progress.StepProgress();
    });
    if (!success) failure_ = QStringLiteral("служба сервера не сообщила об успешном завершении");
  } catch (const Cancelled&) {
    success = false;
    failure_ = QStringLiteral("операция прервана пользователем");
  } catch (const EngineDown&) {
    success = false;
    failure_ = QStringLiteral("копия БД повреждена, восстановление из нее прервано аварийно");
    serverRefused(failure_);
  } catch (const db::Error& e) {
    // The server's refusal is what the administrator needs to read.
    serverRefused(e.text());
    success = false;
    failure_ = QStringLiteral("сообщение сервера: ") + e.text().trimmed();
  }
  return success;
}

void TDbServiceWork::withService(const std::function<void(db::Service& service)>& action) {
  db::Service service;
  service.setServer(ServiceServer);
  service.setUser(DbUserName);
  service.setPassword(DbPassword);
  service.attach();
  try {
    action(service);
  } catch (...) {
    service.detach();
    throw;
  }
  service.detach();
}

bool TDbServiceWork::restoreApart(const QString& file, const QString& database,
                                  const db::RestoreOptions& options, const db::ProgressLine& onLine, bool noEngineIsNoFailure) {
  QStringList args{QStringLiteral("-user"), DbUserName};
  if (options.replace) args << QStringLiteral("-replace");
  if (options.useAllSpace) args << QStringLiteral("-use_all_space");
  if (options.pageSize > 0) args << QStringLiteral("-page_size") << QString::number(options.pageSize);
  args << file << database;
  const QString program = RestoreProgram.isEmpty() ? ProgramFolder() + QStringLiteral("/orvane-restore") : RestoreProgram;
  QString refusal;
  bool refused = false;
  std::exception_ptr stopped;
  const ProcessResult r =
      Processes().runAndReadLines(program, args, DbPassword.toUtf8() + '\n', [&](const QByteArray& raw) {
        if (raw.startsWith("E ")) {
          refused = true;
          refusal = unescapeHelperLine(raw);
        } else if (raw.startsWith("L ")) {
          try {
            onLine(unescapeHelperLine(raw));
          } catch (...) {
            stopped = std::current_exception();
            return false;
          }
        }
        return true;
      });
  if (stopped) std::rethrow_exception(stopped);
  if (!r.started)
    throw db::Error(QStringLiteral("Не удалось запустить программу восстановления \"%1\": %2").arg(program, SysErrorMessage(r.error)));
  if (r.crashed || (r.exitCode != 0 && r.exitCode != 2 && !refused)) throw EngineDown{};
  if (r.exitCode == 3 && noEngineIsNoFailure) return false;
  if (r.exitCode == 2) throw db::Error(QStringLiteral("Программа восстановления \"%1\" не приняла аргументы").arg(program));
  if (refused) throw db::Error(refusal);
  return true;
}

bool TDbServiceWork::proveBackup(const QString& file, TWizardProgress& progress) {
  // A backup on the server's own disk, out of this computer's reach, goes to the server as it is.
  if (!QFileInfo(file).isReadable()) return true;
  QTemporaryDir dir;
  if (!dir.isValid()) return true;
  db::RestoreOptions options;
  options.useAllSpace = true;
  bool engineHere = true;
  const bool whole = runService(progress, 4096, kRestoreClosingLine, [&](const db::ProgressLine& line) {
    engineHere = restoreApart(file, dir.filePath(QStringLiteral("proof.fdb")), options, line, true);
  });
  if (!engineHere) {
    // No engine of its own on this computer: the server's restore is the only proof there is.
    failure_.clear();
    return true;
  }
  return whole;
}

void TDbServiceWork::addFailure(QStringList& result, const QString& headline) const {
  result << headline;
  if (!failure_.isEmpty()) result << QStringLiteral("Причина: ") + failure_;
}

bool TDbServiceWork::DoBackup(const QString& file, TWizardProgress& progress, QStringList& result) {
  result << QStringLiteral("Результат копирования БД:");
  db::BackupOptions options;
  options.noGarbageCollection = true;
  const bool success = runService(progress, 4096, QLatin1String("gbak:closing file, committing, and finishing."),
                                  [&](const db::ProgressLine& line) {
                                    withService([&](db::Service& service) { service.backup(ServiceDatabase, file, line, options); });
                                  });
  if (success) {
    // "Фaйл" with a Latin "a", as the program has always written it.
    result << QStringLiteral("Ф") + QLatin1Char('a') + QStringLiteral("йл \"") + file + QStringLiteral("\" - сформирован успешно...");
  } else {
    addFailure(result, QStringLiteral("Ошибка копирования БД!"));
  }
  return success;
}

QString TDbServiceWork::RestoredCopyName(const QString& database) {
  const QChar sep = database.contains(u'/') || !database.contains(u'\\') ? u'/' : u'\\';
  const qsizetype folderEnd = database.lastIndexOf(sep);
  if (folderEnd < 0) return {};
  // Hidden, and ending in none of the extensions that masks of databases or backups take.
  return database.left(folderEnd + 1) + u'.' + database.mid(folderEnd + 1) + QStringLiteral(".~restore");
}

bool TDbServiceWork::restoreInto(const QString& file, const QString& database, bool replace, TWizardProgress& progress) {
  db::RestoreOptions options;
  options.replace = replace;
  options.useAllSpace = true;
  options.pageSize = 4096;
  return runService(progress, options.pageSize, kRestoreClosingLine, [&](const db::ProgressLine& line) {
    if (ServiceServer.isEmpty()) restoreApart(file, database, options, line, false);
    else withService([&](db::Service& service) { service.restore(file, database, line, options); });
  });
}

void TDbServiceWork::removeRestoredCopy(const QString& copy) {
  if (QFileInfo::exists(copy)) {
    QFile::remove(copy);
    return;
  }
  // On a server whose files this computer cannot reach, the copy goes the way it came.
  try {
    db::Database d;
    d.setDatabaseName(ServiceServer.isEmpty() ? copy : ServiceServer + u':' + copy);
    d.setUser(DbUserName);
    d.setPassword(DbPassword);
    d.open();
    d.drop();
  } catch (const db::Error&) {
    // Nothing there, or a half-made file the server itself gave up on.
  }
}

bool TDbServiceWork::replaceLive(const QString& copy, const QString& live) {
  const QFile::Permissions mode = QFileInfo::exists(live) ? QFile::permissions(live) : QFile::permissions(copy);
  QFile::setPermissions(copy, mode);
  if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(live).constData()) == 0) return true;
  failure_ = SysErrorMessage(errno);
  return false;
}

bool TDbServiceWork::DoRestore(const QString& file, TWizardProgress& progress, QStringList& result) {
  result << QStringLiteral("Результат восстановления БД:");
  const bool haveInfo = ReadDbInfo();
  if (haveInfo && DbInfoValue(QStringLiteral("UserNames")).contains(u',')) {
    result << QStringLiteral("Восстановление не возможно!") << QStringLiteral("Есть активные соединения с БД!");
    return false;
  }
  if (!ServiceServer.isEmpty() && !proveBackup(file, progress)) {
    addFailure(result, QStringLiteral("Ошибка восстановления БД!"));
    result << QStringLiteral("База данных оставлена без изменений.");
    return false;
  }
  // The live database stays as it is until a restore has proven the backup whole: the backup
  // goes into a new file beside it first.
  const QString live = haveInfo ? DbInfoValue(QStringLiteral("DBFileName")) : ServiceDatabase;
  const QString copy = RestoredCopyName(live);
  if (copy.isEmpty()) {
    // A database known by its alias alone, and unreadable: nothing to keep.
    const bool success = restoreInto(file, ServiceDatabase, true, progress);
    if (success) result << QStringLiteral("БД восстановлена успешно...");
    else addFailure(result, QStringLiteral("Ошибка восстановления БД!"));
    return success;
  }
  removeRestoredCopy(copy);  // the one an interrupted run left
  if (!restoreInto(file, copy, false, progress)) {
    removeRestoredCopy(copy);
    addFailure(result, QStringLiteral("Ошибка восстановления БД!"));
    result << QStringLiteral("База данных оставлена без изменений.");
    return false;
  }
  if (FileReachable(copy) && FileReachable(QFileInfo(live).absolutePath())) {
    if (!replaceLive(copy, live)) {
      removeRestoredCopy(copy);
      addFailure(result, QStringLiteral("Ошибка восстановления БД!"));
      result << QStringLiteral("База данных оставлена без изменений.");
      return false;
    }
    result << QStringLiteral("БД восстановлена успешно...");
    return true;
  }
  // The server's files lie out of this computer's reach: the proven backup is restored over
  // the live database by the server, and the copy stays until that has worked.
  if (!restoreInto(file, ServiceDatabase, true, progress)) {
    addFailure(result, QStringLiteral("Ошибка восстановления БД!"));
    result << QStringLiteral("Восстановленная копия БД: ") + copy;
    return false;
  }
  removeRestoredCopy(copy);
  result << QStringLiteral("БД восстановлена успешно...");
  return true;
}
