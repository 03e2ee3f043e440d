// The windows of the login and administration work and of the database-service wizards,
// until they join this build: each says that it is not part of it.
#include "common/msgbox.h"
#include "core/app_settings.h"
#include "core/ini_file.h"
#include "core/main/main_window.h"
#include "core/main/startup_dialogue.h"
#include "db/database.h"
#include "db/error.h"

namespace {
void notBuilt(const QString& window) {
  const QString text = QStringLiteral("Окно «%1» не входит в эту сборку программы.").arg(window);
  if (frmMain && frmMain->Shown()) frmMain->AddLogLine(0, text);
  else MsgBox(text, QString(), mb::ICONINFORMATION);
}
}  // namespace

bool ShowLoginWindow(db::Database* database) {
  QString user = QStringLiteral("MAIN"), value;
  if (ParamValue(QStringLiteral("-U"), value)) user = value.toUpper();
  database->setDatabaseName(StartDbString.isEmpty() ? DbConnectString : StartDbString);
  database->setUser(user);
  const QString role = IniFile(AppIniPath).ReadString(QStringLiteral("DB Settings"), QStringLiteral("sql_role"), QString());
  if (!role.isEmpty()) database->setRole(role);
  try {
    database->open();
    return true;
  } catch (const db::Error& e) {
    MsgBox(QStringLiteral("Ошибка соединения с БД!\r") + e.text(), QString(), mb::ICONERROR);
    return false;
  }
}
bool ReconnectLogin(db::Database*) { return notBuilt(QStringLiteral("TfrmLogin")), false; }
bool AskAdminPassword(QString&) { return false; }
bool TestAdminAccess(bool) { return true; }
void EnsureMainAccount() {}
void ShowConfigWizard() { notBuilt(QStringLiteral("TfrmWizardConfig")); }
void ShowDBServiceWizard() { notBuilt(QStringLiteral("TfrmWizardDBService")); }
void ShowUsersWindow() { notBuilt(QStringLiteral("TfrmUsers")); }
void ExecuteDBService(int) { notBuilt(QStringLiteral("TfrmWizardDBService")); }
void ShowClearDbWizard() { notBuilt(QStringLiteral("TfrmWizardClearDB")); }
void ShowUpdateLog() { notBuilt(QStringLiteral("TfrmUpdateLog")); }
bool ShowOptions() { return notBuilt(QStringLiteral("TfrmOptions")), false; }
bool SelectCurrency() { return notBuilt(QStringLiteral("TfrmCurrency")), false; }
bool ShowUserDialog(const QString&) { return notBuilt(QStringLiteral("TfrmNewUser")), false; }
void ShowAdditionalOptions(QWidget*) { notBuilt(QStringLiteral("TfrmOptDop")); }
bool SelectOwnerUnp(int&, int&, QString&) { return notBuilt(QStringLiteral("TfrmUnpList")), false; }
void ShowAboutBox() { notBuilt(QStringLiteral("TfrmAbout")); }
