#include "common/app_guard.h"

#include "common/msgbox.h"

QString ExceptionText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what()).trimmed();
    return text.isEmpty() ? QStringLiteral("Непредвиденная ошибка программы.") : text;
  } catch (...) {
    return QStringLiteral("Непредвиденная ошибка программы.");
  }
}

bool DeliverGuarded(const std::function<bool()>& deliver) {
  std::exception_ptr failure;
  try {
    return deliver();
  } catch (...) {
    failure = std::current_exception();
  }
  // Shown outside the handler: the box runs an event loop of its own, and a second failure
  // inside it is caught the same way.
  try {
    MsgBox(ExceptionText(failure), QString(), mb::OK | mb::ICONERROR);
  } catch (...) {
  }
  return false;
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
