#pragma once
// The mail data module. It holds the listener of the treasury domain, which the main window
// and the settings windows use; the listeners of the other domains and the mail checks join it
// with the mail exchange.
#include <QObject>
#include <memory>

#include "mail/orvane_mail_listener.h"

class TMailData : public QObject {
  Q_OBJECT
 public:
  explicit TMailData(QObject* owner = nullptr);
  ~TMailData() override;

  // The treasury listener, domain 24000.
  TOrvaneMailListener* Mail() const { return mail_.get(); }
  bool IsYearToFile = false;

  // A listener of the domain; a domain without a mail-folder row falls back to 24000.
  static std::unique_ptr<TOrvaneMailListener> CreateListener(int domain);

 private:
  std::unique_ptr<TOrvaneMailListener> mail_;
};

// The one instance; null before the program creates it.
extern TMailData* MailData;
