// The programs the start-up benchmark starts: "orvane <program folder> <arguments>" is the main
// program's own start-up, which writes "idle" to its standard output as soon as its main window
// is shown and idle and then ends; "bare" is a Qt program that opens one window and does the
// same.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/log_thread.h"
#include "core/main/main_window.h"
#include "core/main/orvane_startup.h"
#include "mail/mail_services_impl.h"

namespace {

void SayIdleAndQuit() {
  std::printf("idle\n");
  std::fflush(stdout);
  QCoreApplication::quit();
}

// Idle: the log writer has shown its lines and no event waits.
void QuitWhenIdle() {
  if (MainLog && MainLog->Pending() > 0) {
    QTimer::singleShot(1, QuitWhenIdle);
    return;
  }
  SayIdleAndQuit();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.value(0) == QLatin1String("bare")) {
    QMainWindow window;
    window.resize(900, 600);
    window.show();
    QTimer::singleShot(0, SayIdleAndQuit);
    return QApplication::exec();
  }
  SetProgramBaseName(QStringLiteral("orvane"));
  SetProgramFolder(args.value(1));
  SetProgramArguments(args.mid(2));
  InstallMailServices();
  OnMainWindowShown = [](TfrmMain*) { QTimer::singleShot(0, QuitWhenIdle); };
  return RunOrvane();
}
