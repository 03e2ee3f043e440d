// A program with the guarded application object that the guard's test starts: a timer's
// handler fails, the failure is shown (printed, in place of the box), and the program goes on
// to its next event and ends normally.
#include <QTimer>
#include <cstdio>
#include <stdexcept>

#include "common/app_guard.h"
#include "common/msgbox.h"

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  SetMessageBoxHandler([](const MessageBoxRequest& r) {
    std::printf("box %d %s\n", r.flags, r.text.trimmed().toUtf8().constData());
    std::fflush(stdout);
    return mb::IDOK;
  });
  QTimer::singleShot(0, &app, [] { throw std::runtime_error(QStringLiteral("Значение 1a не подходит").toStdString()); });
  QTimer::singleShot(10, &app, [] {
    std::printf("running\n");
    std::fflush(stdout);
    QCoreApplication::exit(0);
  });
  return QApplication::exec();
}
