#include "adapter/cs_result.h"

#include "common/codec.h"
#include "common/edoc_elements.h"

namespace {

// Blanks and control characters off both ends, as the service pads its texts.
QString trimControls(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= ' ') ++b;
  while (e > b && s[e - 1].unicode() <= ' ') --e;
  return s.mid(b, e - b);
}

}  // namespace

int FormatCSResult(int operation, QByteArray& message, int status, CSGeneration generation) {
  QString text;
  int code = status;
  if (status >= -8 && status <= -1) text = CSErrorText(status);

  bool hasSigners = false;
  bool tookSigner = false;
  // Only a text that names the report can hold one; the others are not parsed.
  if ((operation == csoSignXml || operation == csoVerifyXml) && code == 0 &&
      message.toLower().contains("signatureverifyingreport")) {
    TSignerList signers;
    signers.LoadFromStream(message);
    hasSigners = signers.count() > 0;
    for (const auto& s : signers) {
      code = s->ReturnCode;
      if (code != 0) {
        text = s->OutMessage;
        tookSigner = true;
        break;
      }
    }
  }

  if (generation == CSGeneration::Old33) {
    if (!message.isEmpty() && code == 0 && !hasSigners) {
      QByteArray head = message.left(4);
      head.resize(4, '\0');
      // The older service's codes count from 256; a code at the end of the range wraps as the
      // service's own arithmetic does, where adding to it would overflow.
      code = int(quint32(ReadCSInt(head.constData())) + 256u);
      text = trimControls(win1251::toUnicode(message.mid(4)));
    }
  } else {
    const QString whole = trimControls(win1251::toUnicode(message));
    if (!message.isEmpty() && code == 0 && !hasSigners) {
      text = whole;
      code = text.contains(QStringLiteral("Сертификат не найден")) ? 101 : 199;
    } else if (!tookSigner && !whole.isEmpty()) {
      // The service's own words, where it gave any; a failure of our side of the exchange
      // keeps the status's text, so the user learns what went wrong.
      text = whole;
    }
  }

  message = win1251::fromUnicode(
      QStringLiteral("%1 :\r\n%2\r\nКод ошибки: %3").arg(CSOperationName(operation), text, QString::number(code)));
  return code;
}
