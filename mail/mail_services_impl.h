#pragma once
// The mail exchange behind the core's view of it: the treasury listener of the mail data
// module and the FTP window.
#include "core/mail_services.h"

class OrvaneMailServices : public MailServices {
 public:
  MailListenerSettings* TreasuryListener() override;
  FtpSettingsBox* FtpWindow() override;
};

// Installs the program's implementation for the rest of the run.
void InstallMailServices();
