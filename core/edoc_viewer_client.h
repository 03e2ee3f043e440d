#pragma once
// The main program's client of the print server: the object "/EDocViewer" with the interface
// "Brinly.IEDocViewer" of the bus name "Brinly.EDocViewer" on the session bus. When no one owns
// the name, the print-server program is started with "-Embedding" and given ten seconds to take
// it, as an automation server is started by its first client.
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/clock.h"

// The server could not be reached or refused a call; the caller logs that it is not available.
class EOleSysError : public std::runtime_error {
 public:
  explicit EOleSysError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

class IEDocViewer {
 public:
  virtual ~IEDocViewer() = default;
  // Hands an e-document's XML text to the server, which renders it. Blocks, with the
  // interface's events running, until the server answers (a render may take minutes).
  virtual void EDocPrint(const QString& aXMLText) = 0;
};

// The waiting for a started server: ready when the name is taken, over when the program ended
// or the time is up. The clock and the pause between looks are injected for the tests.
class ServerStartWait {
 public:
  enum class Outcome { Registered, Ended, TimedOut };

  ServerStartWait(const Clock& clock, qint64 timeoutMs) : clock_(clock), timeoutMs_(timeoutMs) {}
  Outcome wait(const std::function<bool()>& registered, const std::function<bool()>& running,
               const std::function<void(int ms)>& pause, int sliceMs = 50) const;

 private:
  const Clock& clock_;
  qint64 timeoutMs_;
};

// How Create reaches the server; the defaults are the program's.
struct EDocViewerConnection {
  QString busAddress;  // empty: the session bus
  QString program;     // empty: "brinly" in the program folder
  const Clock* clock = nullptr;             // null: the system clock
  std::function<void(int ms)> pause;        // null: the thread sleeps
  qint64 startTimeoutMs = 10'000;
  int callTimeoutMs = 10 * 60'000;
};

class CoEDocViewer {
 public:
  static inline const QString kService = QStringLiteral("Brinly.EDocViewer");
  static inline const QString kPath = QStringLiteral("/EDocViewer");
  static inline const QString kInterface = QStringLiteral("Brinly.IEDocViewer");

  // The server's object; raises EOleSysError when there is no bus, no server and no program to
  // start, or when the started program does not take the name in time.
  static std::unique_ptr<IEDocViewer> Create();
  static std::unique_ptr<IEDocViewer> Create(const EDocViewerConnection& connection);
};
