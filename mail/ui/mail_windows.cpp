#include "mail/ui/mail_windows.h"

#include <QVariant>

#include "core/window_openers.h"
#include "mail/ui/dir_list.h"
#include "mail/ui/mail_doc_list.h"
#include "mail/ui/mail_log.h"
#include "mail/ui/mail_send.h"
#include "mail/ui/mail_send_doc_wizard.h"
#include "mail/ui/show_rmess.h"

void RegisterMailWindows() {
  RegisterMessageWindows();
  RegisterMailWizards();
  InstallMailDocListServices();
  TWindowOpeners& openers = TWindowOpeners::Instance();
  openers.Register(QStringLiteral("TfrmMailLog"), [](const QVariantList&) {
    ShowMailLog();
    return QVariant();
  });
  openers.Register(QStringLiteral("TfrmMailSend"), [](const QVariantList&) {
    ShowMailSend();
    return QVariant();
  });
  openers.Register(QStringLiteral("ShowMailFolders"), [](const QVariantList&) {
    ShowMailFolders();
    return QVariant();
  });
}
