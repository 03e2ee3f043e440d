#include "core/db_config_work.h"

#include <QDateTime>

#include "core/app_settings.h"
#include "core/wizard_progress.h"
#include "db/database.h"
#include "db/error.h"

QString TDbConfigWork::GetServerName(bool networkServer, const QString& pcName) {
  if (networkServer && !pcName.trimmed().isEmpty()) return pcName.trimmed();
  return QStringLiteral("LOCALHOST");
}

QString TDbConfigWork::DatabaseString(const QString& serverName, const QString& portText) {
  bool ok = false;
  const int port = portText.trimmed().toInt(&ok);
  const QString portPart = ok && port != 0 ? u'/' + portText.trimmed() : QString();
  return serverName + portPart + u':' + DbAlias;
}

bool TDbConfigWork::NextEnabled(bool networkServer, const QString& pcName) {
  return !networkServer || !pcName.trimmed().isEmpty();
}

bool TDbConfigWork::PortKeyAccepted(QChar key) {
  return (key >= u'0' && key <= u'9') || key == QChar(8) || key == QChar(13);
}

QString TDbConfigWork::InitialPortText() { return QString::number(DbPort); }

QStringList TDbConfigWork::KnownServers() {
  QStringList out;
  if (!AppIni) return out;
  QStringList databases{AppIni->ReadString(QStringLiteral("DB Settings"), QStringLiteral("database"), QString())};
  databases += AppIni->ReadSection(QStringLiteral("ListBases"));
  for (const QString& d : databases) {
    const qsizetype colon = d.indexOf(u':');
    if (colon <= 0) continue;
    const QString host = d.left(colon).section(u'/', 0, 0).trimmed();
    if (!host.isEmpty() && !out.contains(host, Qt::CaseInsensitive)) out << host;
  }
  return out;
}

void TDbConfigWork::SaveAndTest(const QString& serverName, const QString& portText, bool testConnection,
                                TWizardProgress& progress, QStringList& result) {
  result << QStringLiteral("Результат настройки БД:");
  progress.ProcessMessages();
  progress.SetProgress(0);
  progress.SetStartTime(QDateTime::currentDateTime());
  progress.SetTotal(2);
  const QString database = DatabaseString(serverName, portText);
  AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("database"), database);
  result << QStringLiteral("Настройка сохранена. Имя сервера ") + serverName;
  progress.StepProgress();
  if (!testConnection) return;
  db::Database IBDB(database);
  IBDB.setParams({QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("user_name=") + DbUserName,
                  QStringLiteral("password=") + DbPassword});
  try {
    IBDB.open();
    IBDB.close();
    progress.StepProgress();
    result << QStringLiteral("Соединение с БД прошло успешно.");
  } catch (const db::Error& e) {
    result << QStringLiteral("Ошибка соединения БД:") + QStringLiteral("\r\n") + e.text();
  }
}
