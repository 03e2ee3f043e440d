#include "core/mail_services.h"

namespace {
MailServices* installed = nullptr;
}

MailServices* InstalledMailServices() { return installed; }

MailServices* SetMailServices(MailServices* services) {
  MailServices* previous = installed;
  installed = services;
  return previous;
}

MailListenerSettings* TreasuryListenerSettings() { return installed ? installed->TreasuryListener() : nullptr; }

FtpSettingsBox* FtpSettingsWindow() { return installed ? installed->FtpWindow() : nullptr; }
