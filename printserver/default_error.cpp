#include "printserver/default_error.h"

#include "common/abort.h"
#include "common/msgbox.h"

namespace brinly {

QString DefaultErrorText(const QString& message) {
  if (message.isEmpty() || message.back() <= u'.') return message;
  return message + u'.';
}

void ShowDefaultError(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  MsgBox(DefaultErrorText(QString::fromUtf8(e.what())), kApplicationTitle, mb::OK | mb::ICONERROR);
}

}  // namespace brinly
