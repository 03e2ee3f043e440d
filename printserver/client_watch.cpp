#include "printserver/client_watch.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace brinly {

ClientWatch::ClientWatch(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus), watcher_(new QDBusServiceWatcher(this)) {
  watcher_->setConnection(bus_);
  watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &ClientWatch::left);
}

void ClientWatch::Add(const QString& uniqueName) {
  if (uniqueName.isEmpty() || clients_.contains(uniqueName)) return;
  clients_.insert(uniqueName);
  hadClients_ = true;
  watcher_->addWatchedService(uniqueName);
  // The caller may have left between its call and the watch.
  const QDBusConnectionInterface* names = bus_.interface();
  if (!names) return;
  const QDBusReply<bool> there = names->isServiceRegistered(uniqueName);
  if (there.isValid() && !there.value()) left(uniqueName);
}

void ClientWatch::left(const QString& uniqueName) {
  watcher_->removeWatchedService(uniqueName);
  if (!clients_.remove(uniqueName)) return;
  if (clients_.isEmpty()) Q_EMIT LastClientLeft();
}

}  // namespace brinly
