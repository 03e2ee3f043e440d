#pragma once
// The development crypto service: speaks the crypto service's TCP protocol on 127.0.0.1 and
// does real signatures, verification, encryption and decryption with OpenSSL, for the tests
// and the demo. It is no part of the deliverables.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace cryptostub {

// One user of the service: a key pair whose private key file is encrypted with the user's
// key password, and a self-signed certificate. The user's id is the key id.
struct User {
  QByteArray id;
  QString ownerName;
  QString organization;
  QString city;
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;    // loaded by the first right password
  QByteArray keyPem;          // the encrypted private key
  QByteArray openedWith;      // the password that opened it
  ~User();
};

struct Options {
  quint16 port = 49018;
  QString keysDir;
  QList<QPair<QByteArray, QByteArray>> users;  // id and password; the first is the current user
  int delayMs = 0;
  bool cutReply = false;
  bool damageLead = false;
  int failCode = 0;
  QString failText;
  QString captureDir;
  int deepReport = 0;  // > 0: every verification is answered with a report nested this deep
};

// Failure codes of the service.
namespace code {
constexpr int BadRequest = 1;
constexpr int BadData = 2;
constexpr int BadSignature = 3;
constexpr int NoSignatures = 4;
constexpr int NotForThisKey = 12;
constexpr int WrongPassword = 220;
}  // namespace code

// What one request gets back: an answer with its message block, or a failure code and text.
struct Reply {
  bool failed = false;
  int code = 0;
  QByteArray answer;
  QByteArray message;
};

class Service {
 public:
  // Loads the users from the keys folder, creating those that are missing. False with a
  // text on stderr when that fails.
  bool Init(const Options& options);
  // Answers one whole request (lead byte to the end of its data).
  QByteArray Handle(const QByteArray& request);
  User* Current() { return users_.value(current_).get(); }

 private:
  Reply run(std::uint8_t lead, std::uint32_t flags, const QByteArray& password, const QList<QByteArray>& recipients,
            const QByteArray& data);
  Reply checkPassword(const QByteArray& password);
  Reply certificate(const QByteArray& keyId);
  Reply signPlain(const QByteArray& data);
  Reply signXml(const QByteArray& data);
  Reply verify(const QByteArray& data, bool xmlForm);
  Reply encrypt(const QList<QByteArray>& recipients, const QByteArray& data);
  Reply decrypt(const QByteArray& data);
  User* byCert(X509* cert);

  QMap<QByteArray, std::shared_ptr<User>> users_;
  QByteArray current_;
  int deepReport_ = 0;
};

// Frames a reply for a request that came with the given lead byte.
QByteArray FrameReply(std::uint8_t lead, const Reply& reply);

}  // namespace cryptostub
