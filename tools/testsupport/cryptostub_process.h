#pragma once
// The development crypto service run for one test: started on a free port from the build's
// program folder, stopped with the object.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// The test users of the service and their key passwords.
inline constexpr char kStubAlice[] = "alice";
inline constexpr char kStubAlicePassword[] = "alice-key-pw";
inline constexpr char kStubBob[] = "bob";
inline constexpr char kStubBobPassword[] = "bob-key-pw";

class CryptoStub {
 public:
  // currentUser signs and decrypts; extra arguments select the fault modes of the service
  // ("--no-capture": the requests are not recorded).
  explicit CryptoStub(const QString& currentUser = QString::fromLatin1(kStubAlice), const QStringList& extra = {});
  ~CryptoStub();
  CryptoStub(const CryptoStub&) = delete;
  CryptoStub& operator=(const CryptoStub&) = delete;

  bool ok() const { return port_ != 0; }
  quint16 port() const { return port_; }
  // The requests the service received, in order, byte for byte.
  QList<QByteArray> requests() const;

 private:
  QProcess process_;
  QTemporaryDir capture_;
  quint16 port_ = 0;
};

// A port on 127.0.0.1 where nothing listens, the same one for the whole process.
quint16 ClosedPort();

}  // namespace testsupport
