#include "core/dm_events.h"

TDmEvents* DmEvents = nullptr;

TDmEvents::TDmEvents(const Clock& clock, QObject* owner) : QObject(owner) {
  setObjectName(QStringLiteral("DmEvents"));
  const QDateTime now = clock.now();
  NextFtpGet = now.addMSecs(FtpGetInterval);
  NextMailCheck = now;
  NextUpdateCheck = now.addMSecs(3 * kMinute);
  NextMessagePoll = now;
  NextMessageCleanup = now;
  if (!DmEvents) DmEvents = this;
}

TDmEvents::~TDmEvents() {
  if (DmEvents == this) DmEvents = nullptr;
}

void TDmEvents::AddShownMessage(const QString& id) {
  if (!ShownMessages.contains(id)) ShownMessages.append(id);
}
