// The operation driver against the development crypto service.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

#include "adapter/cs_driver.h"
#include "adapter/cs_engine.h"
#include "adapter/cs_result.h"
#include "adapter/cs_transport.h"
#include "common/codec.h"
#include "common/edoc_elements.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/testsupport.h"

using testsupport::CryptoStub;

namespace {

QByteArray cp(const QString& s) { return win1251::fromUnicode(s); }

QByteArray le(std::int32_t v) {
  QByteArray b;
  AppendCSInt(b, v);
  return b;
}

const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";

QByteArray signableDoc() {
  return kDecl + cp(QStringLiteral("<TEDoc Id=\"{1}\"><TEDocBody Id=\"EDocBodyBox\"><TEDocCommon Id=\"CommonBox\"><DocNum>11</DocNum>"
                                   "<Note>Платёж поставщику</Note></TEDocCommon></TEDocBody>\r\n"
                                   "<NextReference URI=\"#CommonBox\"/></TEDoc>"));
}

int openDescriptors() { return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size()); }

class CSDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TCSDriver& d = TCSDriver::Instance();
    d.ResetHooks();
    d.SetTimeout(20);
    d.SetClock([this] { return now_; });
    d.SetOldServiceCheck([this] { return old_; });
    d.SetPasswordProvider([this](QByteArray& pw, bool& remember) {
      ++asked_;
      if (cancel_) return false;
      pw = password_;
      remember = remember_;
      return true;
    });
    d.Log().SetFiles(tmp_.file(QStringLiteral("programVossel.log")), tmp_.file(QStringLiteral("cs___log.prn")));
    d.Password().Clear();
    d.Password().Cache().SetPrefix("orvane-test-" + QByteArray::number(getpid()) + "-");
    d.Password().Cache().Clear();
  }
  void TearDown() override {
    TCSDriver& d = TCSDriver::Instance();
    d.Password().Cache().Clear();
    d.Password().Clear();
    d.ResetHooks();
    d.Log().SetFiles({}, {});
  }

  int run(int operation, const QByteArray& data, QByteArray& out, quint16 port, const QString& recipients = {}, int useRegistry = 0) {
    TCSParams params;
    params.Port = port;
    params.Operation = static_cast<std::uint8_t>(operation);
    params.Recipients = recipients;
    params.CodePage = codePage_;
    return ExecuteCSOperation(params, data, out, useRegistry);
  }

  testsupport::TempDir tmp_;
  QDateTime now_ = QDateTime::currentDateTime();
  bool old_ = false;
  QByteArray password_ = testsupport::kStubAlicePassword;
  bool remember_ = true;
  bool cancel_ = false;
  int asked_ = 0;
  std::uint8_t codePage_ = 0;
};

TEST_F(CSDriverTest, SignXmlThenVerifyRoundTrips) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  QByteArray signedDoc;
  ASSERT_EQ(run(csoSignXml, signableDoc(), signedDoc, stub.port()), 0) << win1251::toUnicode(signedDoc).toStdString();
  // What the main program requires of a signed document.
  for (const char* name : {"<Signatures>", "<Signature>", "<OwnerName>", "<StartTime>", "<FinishTime>", "<SerialNumber>",
                           "<OrgName>", "<SigningTime Local=", "<Reference URI=\"#CommonBox\""})
    EXPECT_TRUE(signedDoc.contains(name)) << name;
  EXPECT_TRUE(signedDoc.contains(cp(QStringLiteral("Платёж поставщику"))));

  QByteArray verified;
  EXPECT_EQ(run(csoVerifyXml, signedDoc, verified, stub.port()), 0) << win1251::toUnicode(verified).toStdString();
  EXPECT_EQ(verified, signedDoc);

  // The service's report itself: one signer, return code 0.
  CSRequestInput in;
  in.operation = csoVerifyXml;
  in.data = signedDoc;
  CSFrame frame;
  ASSERT_EQ(BuildCSRequest(in, frame), 0);
  QByteArray answer, message;
  ASSERT_EQ(ExchangeCSFrame(QStringLiteral("127.0.0.1"), stub.port(), frame, answer, message, 20, nullptr), 0);
  TSignerList signers;
  signers.LoadFromStream(message);
  ASSERT_EQ(signers.count(), 1);
  EXPECT_EQ(signers[0]->ReturnCode, 0);
  EXPECT_EQ(signers[0]->Nick, QStringLiteral("alice"));
  EXPECT_EQ(signers[0]->Name, QStringLiteral("Тестовый пользователь alice"));
}

TEST_F(CSDriverTest, ChangedByteFailsVerificationWithTheServiceCode) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  QByteArray signedDoc;
  ASSERT_EQ(run(csoSignXml, signableDoc(), signedDoc, stub.port()), 0);
  signedDoc.replace("<DocNum>11<", "<DocNum>12<");
  QByteArray out;
  EXPECT_EQ(run(csoVerifyXml, signedDoc, out, stub.port()), 3);
  EXPECT_EQ(win1251::toUnicode(out), QStringLiteral("Проверка подписи XML :\r\nПодпись неверна\r\nКод ошибки: 3"));
}

TEST_F(CSDriverTest, PlainSignatureVerifies) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  const QByteArray data("any bytes \x01\x02\xFF", 14);
  QByteArray signedData;
  ASSERT_EQ(run(csoSign, data, signedData, stub.port()), 0);
  QByteArray out;
  // Operation 3 answers the signed data in base64 beside a report, which the driver drops.
  ASSERT_EQ(run(csoVerify, signedData, out, stub.port()), 0) << win1251::toUnicode(out).toStdString();
  EXPECT_EQ(QByteArray::fromBase64(out), data);
  ASSERT_EQ(run(csoVerifyXml, signedData, out, stub.port()), 0);
  EXPECT_EQ(out, data);
}

TEST_F(CSDriverTest, EncryptForTwoRecipientsAndDecryptAsEach) {
  const QByteArray plain = cp(QStringLiteral("Секретный пакет ")).repeated(50);
  QByteArray encrypted;
  {
    CryptoStub alice;
    ASSERT_TRUE(alice.ok());
    ASSERT_EQ(run(csoEncrypt, plain, encrypted, alice.port(), QStringLiteral("alice;bob")), 0);
    EXPECT_TRUE(encrypted.contains("<EncryptedDocument>"));
    EXPECT_TRUE(encrypted.contains("<Recipient><KeyOId Value=\"alice\"/></Recipient>"));
    EXPECT_TRUE(encrypted.contains("<Recipient><KeyOId Value=\"bob\"/></Recipient>"));
    EXPECT_FALSE(encrypted.contains(cp(QStringLiteral("Секретный"))));
    QByteArray out;
    ASSERT_EQ(run(csoDecrypt, encrypted, out, alice.port()), 0);
    EXPECT_EQ(out, plain);
  }
  CryptoStub bob(QString::fromLatin1(testsupport::kStubBob));
  ASSERT_TRUE(bob.ok());
  TCSDriver::Instance().Password().Clear();
  password_ = testsupport::kStubBobPassword;
  QByteArray out;
  ASSERT_EQ(run(csoDecrypt, encrypted, out, bob.port()), 0);
  EXPECT_EQ(out, plain);

  // Encrypted for alice alone, bob cannot read it.
  ASSERT_EQ(run(csoEncrypt, plain, encrypted, bob.port(), QStringLiteral("alice")), 0);
  EXPECT_EQ(run(csoDecrypt, encrypted, out, bob.port()), 12);
  // An unknown recipient is the service's "certificate not found".
  EXPECT_EQ(run(csoEncrypt, plain, out, bob.port(), QStringLiteral("nobody")), 101);
}

TEST_F(CSDriverTest, CertificateDataForAKeyId) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  QByteArray out;
  ASSERT_EQ(run(csoCertificate, "bob", out, stub.port()), 0);
  for (const char* name : {"<CertificateInfo>", "<SerialNumber>", "<PublicKeyOId>bob</PublicKeyOId>", "<PrivateKeyType>",
                           "<CertificateValidityStartTime>", "<CertificateValidityEndTime>", "<OwnersNick>bob</OwnersNick>",
                           "<OwnerCity>", "<OwnersOrganization>"})
    EXPECT_TRUE(out.contains(name)) << name;
  // The owner's texts come in UTF-8.
  EXPECT_TRUE(out.contains(QStringLiteral("<OwnersName>Тестовый пользователь bob</OwnersName>").toUtf8()));

  EXPECT_EQ(run(csoCertificate, "nobody", out, stub.port()), 101);
  EXPECT_EQ(win1251::toUnicode(out), QStringLiteral("Сертификат :\r\nСертификат не найден\r\nКод ошибки: 101"));
}

// Expected frames written out from the wire layouts.
QByteArray passwordFrame(char lead, std::uint8_t cpByte, std::uint32_t flags, const QByteArray& pw, const QByteArray& data) {
  return QByteArray(1, lead) + le(14 + pw.size() + data.size()) + QByteArray(1, char(cpByte)) + le(std::int32_t(flags)) + le(0) +
         QByteArray(1, char(pw.size())) + pw + le(data.size()) + data;
}
QByteArray plainFrame(char lead, std::uint8_t cpByte, std::uint32_t flags, const QByteArray& data) {
  return QByteArray(1, lead) + le(9 + data.size()) + QByteArray(1, char(cpByte)) + le(std::int32_t(flags)) + le(data.size()) + data;
}
QByteArray recipientsFrame(char lead, std::uint8_t cpByte, std::uint32_t flags, const QByteArray& data) {
  // "a;b": two one-letter ids.
  return QByteArray(1, lead) + le(10 + 2 + 2 + data.size()) + QByteArray(1, char(cpByte)) + le(std::int32_t(flags)) +
         QByteArray("\x02\x01" "a" "\x01" "b", 5) + le(data.size()) + data;
}

TEST_F(CSDriverTest, RequestsMatchTheWireLayoutsForBothGenerations) {
  struct Case {
    const char* name;
    bool old;
    int operation;
    QByteArray expected;
  };
  const QByteArray pw = testsupport::kStubAlicePassword;
  const QByteArray d = "DATA";
  const Case cases[] = {
      {"new certificate", false, csoCertificate, plainFrame('A', 0x40, 0x40, d)},
      {"new sign", false, csoSign, passwordFrame('A', 7, 0x311, pw, d)},
      {"new sign XML", false, csoSignXml, passwordFrame('A', 7, 0x4011, pw, d)},
      {"new verify", false, csoVerify, plainFrame('A', 7, 0x12, d)},
      {"new verify XML", false, csoVerifyXml, plainFrame('A', 7, 0x4012, d)},
      {"new encrypt", false, csoEncrypt, recipientsFrame('A', 7, 0x24, d)},
      {"new decrypt", false, csoDecrypt, passwordFrame('A', 7, 0x308, pw, d)},
      {"old certificate", true, csoCertificate, plainFrame('A', 0x40, 0x40, d)},
      {"old sign", true, csoSign, passwordFrame('\x01', 7, 0x411, pw, d)},
      {"old sign XML", true, csoSignXml, passwordFrame('\x01', 7, 0x10411, pw, d)},
      {"old verify", true, csoVerify, plainFrame('\x01', 7, 0x12, d)},
      {"old verify XML", true, csoVerifyXml, plainFrame('\x01', 7, 0x10012, d)},
      {"old encrypt", true, csoEncrypt, recipientsFrame('\x01', 7, 0x24, d)},
      {"old decrypt", true, csoDecrypt, passwordFrame('\x01', 7, 0x408, pw, d)},
  };
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  codePage_ = 7;
  int sent = 0;
  for (const Case& c : cases) {
    old_ = c.old;
    // The older generation is expected before the cut-over day only.
    now_ = c.old ? QDateTime(QDate(2019, 11, 10), QTime(12, 0)) : QDateTime::currentDateTime();
    QByteArray out;
    run(c.operation, d, out, stub.port(), QStringLiteral("a;b"));
    const QList<QByteArray> requests = stub.requests();
    ASSERT_EQ(requests.size(), ++sent) << c.name;
    EXPECT_EQ(requests.last().toHex(' '), c.expected.toHex(' ')) << c.name;
  }
}

TEST_F(CSDriverTest, OlderGenerationReportsFailuresInItsMessageBlock) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  old_ = true;
  now_ = QDateTime(QDate(2019, 11, 10), QTime(12, 0));
  password_ = "wrong";
  QByteArray out;
  // The service's code -36 comes back as 220.
  EXPECT_EQ(run(csoSign, "x", out, stub.port()), 220);
  EXPECT_EQ(win1251::toUnicode(out), QStringLiteral("Подпись :\r\nНеверный пароль личного ключа\r\nКод ошибки: 220"));
}

TEST_F(CSDriverTest, FailuresGiveTheirStatusAndLeaveNoSocketOpen) {
  struct Case {
    const char* name;
    bool service;
    QStringList stubArgs;
    int operation;
    QByteArray data;
    int status;
    QString text;  // empty: not checked
    int requestsSent;
  };
  const QByteArray doc = signableDoc();
  const Case cases[] = {
      {"no service listening", false, {}, csoVerify, doc, -1, QStringLiteral("Проверка подписи :\r\nОшибка обмена данных с криптосервисом\r\nКод ошибки: -1"), 0},
      {"closed mid-reply", true, {QStringLiteral("--cut-reply")}, csoSignXml, doc, -3,
       QStringLiteral("Подпись XML :\r\nСоединение было разорвано\r\nКод ошибки: -3"), 1},
      {"damaged lead byte", true, {QStringLiteral("--damage-lead")}, csoVerifyXml, doc, -5, {}, 1},
      {"slow reply", true, {QStringLiteral("--delay-ms"), QStringLiteral("2500")}, csoVerifyXml, doc, -2,
       QStringLiteral("Проверка подписи XML :\r\nЗакончился таймаут ожидания\r\nКод ошибки: -2"), 1},
      {"empty data", true, {}, csoSign, {}, -8, QStringLiteral("Подпись :\r\nОшибка чтения входного буфера\r\nКод ошибки: -8"), 0},
      {"service not running (-9)", true, {QStringLiteral("--fail-code"), QStringLiteral("-9")}, csoVerify, doc, -9, {}, 1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CryptoStub> stub;
    quint16 port = testsupport::ClosedPort();
    if (c.service) {
      stub = std::make_unique<CryptoStub>(QString::fromLatin1(testsupport::kStubAlice), c.stubArgs);
      ASSERT_TRUE(stub->ok()) << c.name;
      port = stub->port();
    }
    TCSDriver::Instance().SetTimeout(c.status == -2 ? 1 : 20);
    const int fds = openDescriptors();
    QByteArray out;
    EXPECT_EQ(run(c.operation, c.data, out, port), c.status) << c.name;
    EXPECT_EQ(openDescriptors(), fds) << c.name;
    if (!c.text.isEmpty()) {
      EXPECT_EQ(win1251::toUnicode(out), c.text) << c.name;
    }
    if (stub) {
      EXPECT_EQ(stub->requests().size(), c.requestsSent) << c.name;
    }
    if (c.status == -9) {
      EXPECT_EQ(out, cp(CSErrorText(-9)) + '\0') << c.name;
    }
  }
}

TEST_F(CSDriverTest, RefusedBeforeSending) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  QByteArray out;
  // A host name that does not resolve.
  TCSParams params;
  params.Host = QStringLiteral("no-such-crypto-host");
  params.Operation = csoVerify;
  EXPECT_EQ(ExecuteCSOperation(params, "x", out, 0), -1);
  params.Host = QStringLiteral("no-such-crypto-host.invalid");
  EXPECT_EQ(ExecuteCSOperation(params, "x", out, 0), -1);
  EXPECT_EQ(win1251::toUnicode(out), QStringLiteral("Проверка подписи :\r\nОшибка обмена данных с криптосервисом\r\nКод ошибки: -1"));

  // A key password longer than its one-byte length field.
  password_ = QByteArray(256, 'p');
  EXPECT_EQ(run(csoSign, "x", out, stub.port()), -4);
  EXPECT_FALSE(TCSDriver::Instance().Password().HasRemembered());
  // More recipient id bytes than the length byte holds.
  EXPECT_EQ(run(csoEncrypt, "x", out, stub.port(), QString(256, QLatin1Char('r'))), -4);

  // The cancelled password dialog: -7 and nothing sent.
  cancel_ = true;
  EXPECT_EQ(run(csoDecrypt, "x", out, stub.port()), -7);
  EXPECT_EQ(win1251::toUnicode(out), QStringLiteral("Расшифрование :\r\nНе задан пароль личного ключа\r\nКод ошибки: -7"));
  EXPECT_EQ(asked_, 2);
  EXPECT_TRUE(stub.requests().isEmpty());
}

TEST_F(CSDriverTest, GenerationAgainstCutOverDate) {
  struct Case {
    const char* name;
    QDate day;
    bool old;
    int status;
  };
  const Case cases[] = {
      {"older generation after the cut-over", QDate(2019, 11, 12), true, -10},
      {"older generation on the cut-over day", QDate(2019, 11, 11), true, -10},
      {"newer generation before the cut-over", QDate(2019, 11, 10), false, -11},
  };
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  for (const Case& c : cases) {
    now_ = QDateTime(c.day, QTime(10, 0));
    old_ = c.old;
    QByteArray out;
    EXPECT_EQ(run(csoSign, "x", out, stub.port()), c.status) << c.name;
    EXPECT_EQ(out, cp(CSErrorText(c.status)) + '\0') << c.name;
  }
  EXPECT_EQ(asked_, 0);
  EXPECT_TRUE(stub.requests().isEmpty());
}

TEST_F(CSDriverTest, PasswordIsAskedOnceWhileRemembered) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  QByteArray out;
  ASSERT_EQ(run(csoSignXml, signableDoc(), out, stub.port()), 0);
  ASSERT_EQ(run(csoSignXml, signableDoc(), out, stub.port()), 0);
  EXPECT_EQ(asked_, 1);

  // Without "remember" every signing asks.
  TCSDriver::Instance().Password().Clear();
  remember_ = false;
  ASSERT_EQ(run(csoSign, "a", out, stub.port()), 0);
  ASSERT_EQ(run(csoSign, "a", out, stub.port()), 0);
  EXPECT_EQ(asked_, 3);
}

TEST_F(CSDriverTest, RefusedKeyPasswordIsForgotten) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  password_ = "not-the-password";
  QByteArray out;
  EXPECT_EQ(run(csoSignXml, signableDoc(), out, stub.port()), 220);
  EXPECT_FALSE(TCSDriver::Instance().Password().HasRemembered());
  password_ = testsupport::kStubAlicePassword;
  EXPECT_EQ(run(csoSignXml, signableDoc(), out, stub.port()), 0);
  EXPECT_EQ(asked_, 2);
  // A failure that says nothing about the key keeps the password.
  EXPECT_EQ(run(csoSign, "x", out, stub.port()), 0);
  EXPECT_EQ(run(csoDecrypt, "not encrypted", out, stub.port()), 2);
  EXPECT_TRUE(TCSDriver::Instance().Password().HasRemembered());
  EXPECT_EQ(asked_, 2);
}

TEST_F(CSDriverTest, EmptyPasswordIsSentWithLengthZero) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  password_.clear();
  QByteArray out;
  EXPECT_EQ(run(csoSign, "x", out, stub.port()), 220);
  ASSERT_EQ(stub.requests().size(), 1);
  EXPECT_EQ(stub.requests()[0].mid(14, 5).toHex(), (QByteArray(1, '\0') + le(1)).toHex());
}

TEST_F(CSDriverTest, CacheServesTenMinutesAfterLastUse) {
  if (!KeyringUsable()) GTEST_SKIP() << "no kernel keyring";
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  KeyPasswordCache& cache = TCSDriver::Instance().Password().Cache();
  remember_ = false;
  const QDateTime start = QDateTime::currentDateTime();
  QByteArray out;
  now_ = start;
  ASSERT_EQ(run(csoSign, "x", out, stub.port(), {}, 1), 0);
  EXPECT_EQ(asked_, 1);
  EXPECT_TRUE(cache.HasPassword());
  EXPECT_EQ(cache.LastUseText(), KeyPasswordCache::TimeText(start));

  now_ = start.addSecs(9 * 60);
  ASSERT_EQ(run(csoSign, "x", out, stub.port(), {}, 1), 0);
  EXPECT_EQ(asked_, 1);
  // Not remembered in memory: the cache served this operation only.
  EXPECT_FALSE(TCSDriver::Instance().Password().HasRemembered());

  now_ = start.addSecs(20 * 60 + 1);
  ASSERT_EQ(run(csoSign, "x", out, stub.port(), {}, 1), 0);
  EXPECT_EQ(asked_, 2);

  // Without the switch the cache is neither read nor written.
  now_ = now_.addSecs(60);
  ASSERT_EQ(run(csoSign, "x", out, stub.port()), 0);
  EXPECT_EQ(asked_, 3);
  EXPECT_EQ(cache.LastUseText(), KeyPasswordCache::TimeText(start.addSecs(20 * 60 + 1)));
}

TEST_F(CSDriverTest, ForgettingStatusRemovesTheCachedPassword) {
  if (!KeyringUsable()) GTEST_SKIP() << "no kernel keyring";
  KeyPasswordCache& cache = TCSDriver::Instance().Password().Cache();
  QByteArray out;
  {
    CryptoStub stub(QString::fromLatin1(testsupport::kStubAlice), {QStringLiteral("--fail-code"), QStringLiteral("229")});
    ASSERT_TRUE(stub.ok());
    EXPECT_EQ(run(csoSign, "x", out, stub.port(), {}, 1), 229);
  }
  EXPECT_FALSE(cache.HasPassword());
  EXPECT_FALSE(TCSDriver::Instance().Password().HasRemembered());
  EXPECT_EQ(cache.LastUseText(), KeyPasswordCache::TimeText(now_.addSecs(-3600)));

  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  now_ = now_.addSecs(60);
  EXPECT_EQ(run(csoSign, "x", out, stub.port(), {}, 1), 0);
  EXPECT_EQ(asked_, 2);
}

TEST_F(CSDriverTest, LogHoldsNeitherPasswordNorPlainText) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  tmp_.write(QStringLiteral("cs___log.prn"), {});
  const QByteArray plain = "PLAINTEXT-MARKER-0123456789";
  QByteArray signedDoc, encrypted, out;
  ASSERT_EQ(run(csoSignXml, signableDoc(), signedDoc, stub.port()), 0);
  ASSERT_EQ(run(csoEncrypt, plain, encrypted, stub.port()), 0);
  ASSERT_EQ(run(csoDecrypt, encrypted, out, stub.port()), 0);
  ASSERT_EQ(out, plain);

  const QByteArray log = tmp_.read(QStringLiteral("programVossel.log"));
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(log.contains("Wstk=1  41"));
  EXPECT_TRUE(log.contains("Wstk=4   11 40 00 00"));  // the flags of sign XML
  EXPECT_TRUE(log.contains("Receiv : nSocket = "));
  const QByteArray pw = testsupport::kStubAlicePassword;
  for (const QByteArray& secret : {pw, plain})
    for (const QByteArray& form : {secret, secret.toHex().toUpper()}) EXPECT_FALSE(log.contains(form)) << form.constData();
}

}  // namespace
