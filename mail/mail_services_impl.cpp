#include "mail/mail_services_impl.h"

#include "mail/ftp_window.h"
#include "mail/mail_data.h"

MailListenerSettings* OrvaneMailServices::TreasuryListener() { return MailData ? MailData->Mail() : nullptr; }

FtpSettingsBox* OrvaneMailServices::FtpWindow() { return FrmFtp; }

void InstallMailServices() {
  static OrvaneMailServices services;
  SetMailServices(&services);
}
