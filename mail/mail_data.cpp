#include "mail/mail_data.h"

#include "core/dm.h"

TMailData* MailData = nullptr;

TMailData::TMailData(QObject* owner) : QObject(owner), mail_(CreateListener(DomenTreasury)) {
  if (!MailData) MailData = this;
}

TMailData::~TMailData() {
  if (MailData == this) MailData = nullptr;
}

std::unique_ptr<TOrvaneMailListener> TMailData::CreateListener(int domain) {
  auto listener = std::make_unique<TOrvaneMailListener>();
  bool known = domain == DomenTreasury;
  if (!known && DM && DM->cdsMailPath.Active())
    known = DM->cdsMailPath.Lookup(QStringLiteral("DOMENCODE"), {domain}, QStringLiteral("DOMENCODE")).isValid();
  listener->SetDomenCode(known ? domain : DomenTreasury);
  return listener;
}
