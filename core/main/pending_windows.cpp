// The database-service wizards, until they join this build: each says that it is not part of
// it, in the log pane once the main window is shown and in a message box before.
#include "common/msgbox.h"
#include "core/main/main_window.h"
#include "core/main/startup_dialogue.h"

namespace {
void notBuilt(const QString& window) {
  const QString text = QStringLiteral("Окно «%1» не входит в эту сборку программы.").arg(window);
  if (frmMain && frmMain->Shown()) frmMain->AddLogLine(0, text);
  else MsgBox(text, QString(), mb::ICONINFORMATION);
}
}  // namespace

void ShowConfigWizard() { notBuilt(QStringLiteral("TfrmWizardConfig")); }
void ShowDBServiceWizard() { notBuilt(QStringLiteral("TfrmWizardDBService")); }
void ExecuteDBService(int) { notBuilt(QStringLiteral("TfrmWizardDBService")); }
void ShowClearDbWizard() { notBuilt(QStringLiteral("TfrmWizardClearDB")); }
void ShowUpdateLog() { notBuilt(QStringLiteral("TfrmUpdateLog")); }
