#include "core/mail_services.h"

namespace {
MailServices* installed = nullptr;

class NoMailServices : public MailServices {
 public:
  MailListenerSettings* TreasuryListener() override { return nullptr; }
  FtpSettingsBox* FtpWindow() override { return nullptr; }
};
}  // namespace

MailServices* InstalledMailServices() { return installed; }

MailServices* SetMailServices(MailServices* services) {
  MailServices* previous = installed;
  installed = services;
  return previous;
}

MailListenerSettings* TreasuryListenerSettings() { return installed ? installed->TreasuryListener() : nullptr; }

FtpSettingsBox* FtpSettingsWindow() { return installed ? installed->FtpWindow() : nullptr; }

MailServices& MailExchange() {
  static NoMailServices none;
  return installed ? *installed : none;
}
