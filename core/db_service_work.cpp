#include "core/db_service_work.h"

#include <QDir>
#include <QFileInfo>

#include "core/app_settings.h"
#include "core/dm.h"
#include "core/log_thread.h"
#include "core/wizard_progress.h"
#include "db/error.h"
#include "db/service.h"

namespace {

// Thrown from a service line to stop reading when the user cancelled.
struct Cancelled {};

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
  progress.SetProgress(0);
  progress.SetStartTime(QDateTime::currentDateTime());
  db::Service service;
  service.setServer(ServiceServer);
  service.setUser(DbUserName);
  service.setPassword(DbPassword);
  progress.SetTotal(total);
  try {
    service.attach();
    job(service, [&](const QString& line) {
      serviceLine(line);
      if (line.contains(closingLine)) success = true;
      if (progress.Cancelled()) throw Cancelled{};
      progress.StepProgress();
    });
  } catch (const Cancelled&) {
    success = false;
  } catch (const db::Error& e) {
    // The server's refusal is what the administrator needs to read.
    serverRefused(e.text());
    success = false;
  }
  service.detach();
  return success;
}

bool TDbServiceWork::DoBackup(const QString& file, TWizardProgress& progress, QStringList& result) {
  result << QStringLiteral("Результат копирования БД:");
  db::BackupOptions options;
  options.noGarbageCollection = true;
  const bool success = runService(progress, 4096, QLatin1String("gbak:closing file, committing, and finishing."),
                                  [&](db::Service& service, const db::ProgressLine& line) {
                                    service.backup(ServiceDatabase, file, line, options);
                                  });
  if (success) {
    // "Фaйл" with a Latin "a", as the program has always written it.
    result << QStringLiteral("Ф") + QLatin1Char('a') + QStringLiteral("йл \"") + file + QStringLiteral("\" - сформирован успешно...");
  } else {
    result << QStringLiteral("Ошибка копирования БД!");
  }
  return success;
}

bool TDbServiceWork::DoRestore(const QString& file, TWizardProgress& progress, QStringList& result) {
  result << QStringLiteral("Результат восстановления БД:");
  if (ReadDbInfo() && DbInfoValue(QStringLiteral("UserNames")).contains(u',')) {
    result << QStringLiteral("Восстановление не возможно!") << QStringLiteral("Есть активные соединения с БД!");
    return false;
  }
  db::RestoreOptions options;
  options.replace = true;
  options.useAllSpace = true;
  options.pageSize = 4096;
  const bool success = runService(progress, options.pageSize, QLatin1String("gbak:finishing, closing, and going home"),
                                  [&](db::Service& service, const db::ProgressLine& line) {
                                    service.restore(file, ServiceDatabase, line, options);
                                  });
  result << (success ? QStringLiteral("БД восстановлена успешно...") : QStringLiteral("Ошибка восстановления БД!"));
  return success;
}
