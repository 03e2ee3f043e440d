#include "core/edoc_viewer_client.h"

#include <signal.h>

#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "common/process.h"
#include "common/program_folder.h"

namespace {

// The texts the platform gives for these failures of an automation server.
const QString kNotRegistered = QStringLiteral("Класс не зарегистрирован");
const QString kServerFailed = QStringLiteral("Ошибка при выполнении сервера");

class DBusEDocViewer : public IEDocViewer {
 public:
  DBusEDocViewer(QDBusConnection bus, int timeoutMs) : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

  void EDocPrint(const QString& aXMLText) override {
    QDBusMessage call = QDBusMessage::createMethodCall(CoEDocViewer::kService, CoEDocViewer::kPath, CoEDocViewer::kInterface,
                                                       QStringLiteral("EDocPrint"));
    call << aXMLText;
    const QDBusMessage reply = bus_.call(call, QDBus::BlockWithGui, timeoutMs_);
    if (reply.type() == QDBusMessage::ErrorMessage)
      throw EOleSysError(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
  }

 private:
  QDBusConnection bus_;
  int timeoutMs_;
};

QDBusConnection connectBus(const QString& address) {
  if (address.isEmpty()) return QDBusConnection::sessionBus();
  static QAtomicInteger<int> serial;
  const QString name = QStringLiteral("orvane-edocviewer-%1").arg(serial.fetchAndAddRelaxed(1));
  QDBusConnection bus = QDBusConnection::connectToBus(address, name);
  if (!bus.isConnected()) QDBusConnection::disconnectFromBus(name);
  return bus;
}

bool nameOwned(const QDBusConnection& bus) {
  const QDBusConnectionInterface* names = bus.interface();
  return names && names->isServiceRegistered(CoEDocViewer::kService).value();
}

// A started program counts as running until it ends, also while its parent has not reaped it.
bool processRunning(qint64 pid) {
  if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close < 0 || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace

ServerStartWait::Outcome ServerStartWait::wait(const std::function<bool()>& registered, const std::function<bool()>& running,
                                               const std::function<void(int)>& pause, int sliceMs) const {
  const QDateTime deadline = clock_.now().addMSecs(timeoutMs_);
  for (;;) {
    if (registered()) return Outcome::Registered;
    if (!running()) return registered() ? Outcome::Registered : Outcome::Ended;
    if (clock_.now() >= deadline) return Outcome::TimedOut;
    pause(sliceMs);
  }
}

std::unique_ptr<IEDocViewer> CoEDocViewer::Create() { return Create(EDocViewerConnection{}); }

std::unique_ptr<IEDocViewer> CoEDocViewer::Create(const EDocViewerConnection& connection) {
  QDBusConnection bus = connectBus(connection.busAddress);
  if (!bus.isConnected()) throw EOleSysError(kNotRegistered);
  const int timeout = connection.callTimeoutMs;
  if (nameOwned(bus)) return std::make_unique<DBusEDocViewer>(bus, timeout);

  const QString program =
      connection.program.isEmpty() ? ProgramFolder() + QStringLiteral("/brinly") : connection.program;
  const QFileInfo info(program);
  if (!info.isFile() || !info.isExecutable()) throw EOleSysError(kNotRegistered);
  qint64 pid = 0;
  if (!Processes().startDetached(info.absoluteFilePath(), {QStringLiteral("-Embedding")}, info.absolutePath(), nullptr, &pid))
    throw EOleSysError(kServerFailed);

  const Clock& clock = connection.clock ? *connection.clock : SystemClock::instance();
  const auto pause = connection.pause ? connection.pause : [](int ms) { QThread::msleep(ulong(ms)); };
  const ServerStartWait wait(clock, connection.startTimeoutMs);
  const auto outcome = wait.wait([&] { return nameOwned(bus); }, [&] { return processRunning(pid); }, pause);
  if (outcome != ServerStartWait::Outcome::Registered) throw EOleSysError(kServerFailed);
  return std::make_unique<DBusEDocViewer>(bus, timeout);
}
