#pragma once
// The program's one guard around its event loop. A failure that no window caught reaches the
// application's message box with its text, as the class library's application object shows
// it, and the program goes on with the next event: unsaved work is never lost to an end of
// the program that nobody asked for.
#include <QApplication>
#include <exception>
#include <functional>

// Runs deliver; an exception that leaves it is shown through MsgBox (the error icon, the
// exception's text) and false is returned in place of deliver's result.
bool DeliverGuarded(const std::function<bool()>& deliver);

// The text of a caught exception as the message box shows it.
QString ExceptionText(const std::exception_ptr& failure);

// The application object of a program with windows: each event is delivered through
// DeliverGuarded.
class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};
