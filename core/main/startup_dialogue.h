#pragma once
// The windows of the start-up dialogue and of the administration commands that the main
// window calls: login, the administrator's password and access, the built-in account, the
// service wizards, users, settings and the about box.
#include <QString>

class QWidget;
namespace db {
class Database;
}

bool ShowLoginWindow(db::Database* database);
bool ReconnectLogin(db::Database* database);
bool AskAdminPassword(QString& password);
bool TestAdminAccess(bool showError);
void EnsureMainAccount();
// "-Conf" and "-DBService".
void ShowConfigWizard();
void ShowDBServiceWizard();

// Administration commands; false where the window closed without a change.
void ShowUsersWindow();
void ExecuteDBService(int mode);
void ShowClearDbWizard();
void ShowUpdateLog();
bool ShowOptions();
bool SelectCurrency();
bool ShowUserDialog(const QString& userName);
void ShowAdditionalOptions(QWidget* mainWindow);
bool SelectOwnerUnp(int& unp, int& defUnp, QString& name);
void ShowAboutBox();

// The program's version as the database records it: the third number of the version, a
// point and the fourth, or the fourth alone when the third is 0 ("1" for 1.0.0.1).
QString ProgramVersionText();
// The warning of an owner whose code differs between the budgets.
QString UnkWarningText();
