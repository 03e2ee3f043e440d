#pragma once
// The clients of an automation start: the unique bus names of the connections that called the
// object. The last of them leaving the bus is the release of the last object reference, after
// which such a server ends. The server learns of a client only from its first call.
#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

class QDBusServiceWatcher;

namespace brinly {

class ClientWatch : public QObject {
  Q_OBJECT
 public:
  explicit ClientWatch(const QDBusConnection& bus, QObject* parent = nullptr);

  // A call from this connection; a connection that has already left counts as gone at once.
  void Add(const QString& uniqueName);
  bool HadClients() const { return hadClients_; }
  qsizetype Count() const { return clients_.size(); }

 Q_SIGNALS:
  void LastClientLeft();

 private:
  void left(const QString& uniqueName);

  QDBusConnection bus_;
  QDBusServiceWatcher* watcher_;
  QSet<QString> clients_;
  bool hadClients_ = false;
};

}  // namespace brinly
