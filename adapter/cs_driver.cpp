#include "adapter/cs_driver.h"

#include "common/codec.h"

// Until the service client is in place every operation fails as if no service listened.
int ExecuteCSOperation(TCSParams&, const QByteArray&, QByteArray& Out, int) {
  Out = win1251::fromUnicode(QStringLiteral("Ошибка обмена данных с криптосервисом"));
  return -1;
}
