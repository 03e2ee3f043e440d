// Orvane, the main program.
#include <QApplication>
#include <csignal>

#include "common/app_guard.h"
#include "common/process.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/main/orvane_startup.h"
#include "mail/ui/mail_windows.h"
#include "orvane_version.h"
#include "reference/reference_windows.h"

int main(int argc, char** argv) {
  // The administrator's and the user's passwords live in this process's memory.
  MakeProcessUndumpable();
  // A file-size limit makes a write fail with EFBIG, which the writer reports, instead of
  // ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // A failure that no window caught is shown in the message box, and the program goes on.
  TGuardedApplication app(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));
  SetProgramFolder(QCoreApplication::applicationDirPath());
  SetProgramArguments(QCoreApplication::arguments().mid(1));
  // The program keeps its own copy; the process list shows the -P switch without its password.
  HideArgumentValue(QStringLiteral("-P"));
  // The core's windows see the mail exchange through the core's interface; its mail data
  // module shows the document list. The mail windows open through the window openers.
  RegisterMailWindows();
  // The reference data's windows and print forms.
  RegisterReferenceWindows();
  return RunOrvane();
}
