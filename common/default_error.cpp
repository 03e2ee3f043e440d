#include "common/default_error.h"

#include "common/abort.h"
#include "common/msgbox.h"

QString DefaultErrorText(const QString& message) {
  if (message.isEmpty() || message.back() <= u'.') return message;
  return message + u'.';
}

void ShowDefaultError(const std::exception& e, const QString& title) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  MsgBox(DefaultErrorText(QString::fromUtf8(e.what())), title, mb::OK | mb::ICONERROR);
}
