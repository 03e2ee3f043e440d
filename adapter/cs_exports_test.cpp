// The crypto exports end to end: parameter block in, the driver, the development crypto
// service, the library's reading of its answers.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "adapter/cs_driver.h"
#include "adapter/cs_engine.h"
#include "adapter/cs_passwdlg.h"
#include "adapter/vossel_api.h"
#include "common/codec.h"
#include "common/edoc_elements.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/key_password_answerer.h"
#include "tools/testsupport/testsupport.h"

using testsupport::CryptoStub;

namespace {

QByteArray cp(const QString& s) { return win1251::fromUnicode(s); }

// A result block of an export, released like the calling programs do.
struct Result {
  char* buf = nullptr;
  vossel::i32 len = 0;
  ~Result() { std::free(buf); }
  QByteArray bytes() const { return buf && len > 0 ? QByteArray(buf, len) : QByteArray(); }
};

class CSExportsTest : public ::testing::Test {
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
      remember = true;
      return true;
    });
    d.Password().Clear();
  }
  void TearDown() override {
    TCSDriver::Instance().Password().Clear();
    TCSDriver::Instance().ResetHooks();
  }

  QByteArray params(quint16 port, const QString& boxId = {}, const QString& recipients = {}) const {
    TCSParams p;
    p.Port = port;
    p.XmlBoxId = boxId;
    p.Recipients = recipients;
    return p.ToXml();
  }

  QByteArray newDoc(const QByteArray& payload) {
    Result r;
    vossel::CreateXMLEDoc("FileName=plat.txt", payload.constData(), vossel::i32(payload.size()), nullptr, 0, &r.buf, &r.len);
    return r.bytes();
  }

  QDateTime now_ = QDateTime::currentDateTime();
  bool old_ = false;
  bool cancel_ = false;
  int asked_ = 0;
  QByteArray password_ = testsupport::kStubAlicePassword;
};

TEST_F(CSExportsTest, SignDataThenVerifySignData) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  const QByteArray payload = cp(QStringLiteral("Платёжное поручение №11"));
  const QByteArray doc = newDoc(payload);
  ASSERT_FALSE(doc.isEmpty());
  const QByteArray p = params(stub.port(), QStringLiteral("CommonBox"));

  Result s;
  ASSERT_EQ(vossel::SignData(p.constData(), vossel::i32(p.size()), doc.constData(), vossel::i32(doc.size()), &s.buf, &s.len), 0)
      << win1251::toUnicode(s.bytes()).toStdString();
  const QByteArray signedDoc = s.bytes();
  EXPECT_TRUE(signedDoc.contains("<NextReference URI=\"#CommonBox\""));

  // The signature list the programs read: one signature with the signer's certificate.
  Result signs;
  vossel::ExtractSignsFromXMLEDoc(signedDoc.constData(), vossel::i32(signedDoc.size()), &signs.buf, &signs.len);
  const QString list = win1251::toUnicode(signs.bytes());
  EXPECT_EQ(list.count(QStringLiteral("<SignItem>")), 1) << list.toStdString();
  for (const QString& part :
       {QStringLiteral("<URI>#CommonBox</URI>"), QStringLiteral("<KeyName>alice</KeyName>"),
        QStringLiteral("<OwnerName>Тестовый пользователь alice</OwnerName>"), QStringLiteral("<OrgName>Тестовая организация</OrgName>"),
        QStringLiteral("<Organization>Тестовая организация</Organization>"), QStringLiteral("<SerialNumber>"),
        QStringLiteral("<StartTime>"), QStringLiteral("<FinishTime>"), QStringLiteral("<SignDate>")})
    EXPECT_TRUE(list.contains(part)) << part.toStdString();

  Result v;
  EXPECT_EQ(vossel::VerifySignData(p.constData(), vossel::i32(p.size()), signedDoc.constData(), vossel::i32(signedDoc.size()),
                                   &v.buf, &v.len),
            0);
  Result data;
  const QByteArray verified = v.bytes();
  vossel::ExtractDataFromXMLEDoc(verified.constData(), vossel::i32(verified.size()), &data.buf, &data.len);
  EXPECT_EQ(data.bytes(), payload);
}

TEST_F(CSExportsTest, PlainSignatureVerifiesInTheDataForm) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  const QByteArray data = cp(QStringLiteral("Выписка за 26.12"));
  const QByteArray p = params(stub.port());
  Result s;
  ASSERT_EQ(vossel::SignData(p.constData(), vossel::i32(p.size()), data.constData(), vossel::i32(data.size()), &s.buf, &s.len), 0);
  // A document that carries the signed data as text in TEDocData is verified with operation 3
  // and hands back the data itself.
  const QByteArray wrapped = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TEDoc><TEDocData><![CDATA[" + s.bytes() +
                             "]]></TEDocData></TEDoc>";
  Result v;
  ASSERT_EQ(vossel::VerifySignData(p.constData(), vossel::i32(p.size()), wrapped.constData(), vossel::i32(wrapped.size()), &v.buf,
                                   &v.len),
            0)
      << win1251::toUnicode(v.bytes()).toStdString();
  EXPECT_EQ(v.bytes(), data);
  EXPECT_EQ(stub.requests().last().mid(6, 4).toHex(), "12000000");
}

TEST_F(CSExportsTest, EncryptAndDecryptThroughTheExports) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  const QByteArray plain = cp(QStringLiteral("Пакет для казначейства"));
  const QByteArray p = params(stub.port(), {}, QStringLiteral("alice;bob"));
  Result e;
  ASSERT_EQ(vossel::EnCryptData(p.constData(), vossel::i32(p.size()), plain.constData(), vossel::i32(plain.size()), &e.buf, &e.len), 0);
  const QByteArray encrypted = e.bytes();
  Result d;
  ASSERT_EQ(vossel::DeCryptData(p.constData(), vossel::i32(p.size()), encrypted.constData(), vossel::i32(encrypted.size()), &d.buf,
                                &d.len),
            0);
  EXPECT_EQ(d.bytes(), plain);

  // With no recipients the service encrypts for its own user, whose key id comes back.
  const QByteArray own = params(stub.port());
  Result ids;
  ASSERT_EQ(vossel::CrptKeysIdByUserId(own.constData(), vossel::i32(own.size()), &ids.buf, &ids.len), 0);
  EXPECT_EQ(ids.bytes(), "alice");
}

TEST_F(CSExportsTest, CertificateDataReadsTheServiceNames) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  const QByteArray p = params(stub.port());
  Result c;
  ASSERT_EQ(vossel::CertData(p.constData(), vossel::i32(p.size()), "bob", 3, &c.buf, &c.len), 0);
  TCertificate cert;
  const QByteArray xml = c.bytes();
  EXPECT_TRUE(xml.contains("<TCertificate>")) << xml.constData();
  EXPECT_TRUE(xml.contains(cp(QStringLiteral("<OwnerName>Тестовый пользователь bob</OwnerName>")))) << xml.constData();
  EXPECT_TRUE(xml.contains(cp(QStringLiteral("<OwnerPosition>Минск</OwnerPosition>"))));
  EXPECT_TRUE(xml.contains("<PublicKeyId>bob</PublicKeyId>"));
  EXPECT_TRUE(xml.contains("<OwnerId>bob</OwnerId>"));

  Result both;
  ASSERT_EQ(vossel::CertDataOnUserId(p.constData(), vossel::i32(p.size()), &both.buf, &both.len), 0);
  EXPECT_TRUE(both.bytes().contains("<PublicKeyId>alice</PublicKeyId>"));

  Result missing;
  EXPECT_EQ(vossel::CertData(p.constData(), vossel::i32(p.size()), "nobody", 6, &missing.buf, &missing.len), 101);
}

TEST_F(CSExportsTest, RunTestModeSignsTheFixedDocument) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  const QByteArray p = params(stub.port(), QStringLiteral("ignored"));
  Result r;
  EXPECT_EQ(vossel::RunTestMode(p.constData(), vossel::i32(p.size()), &r.buf, &r.len), 0);
  const QByteArray fixed =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TEDoc><TEDocCommon Id=\"CommonBox\"><DocNum>11</DocNum></TEDocCommon>"
      "\r\n<NextReference URI=\"#CommonBox\"/></TEDoc>";
  ASSERT_EQ(stub.requests().size(), 1);
  const QByteArray request = stub.requests()[0];
  EXPECT_EQ(request.right(fixed.size()), fixed);
  EXPECT_EQ(request.mid(6, 4).toHex(), "11400000");  // sign XML, newer service

  // The older generation signs the "@" envelope with a plain signature.
  old_ = true;
  now_ = QDateTime(QDate(2019, 11, 8), QTime(9, 0));
  Result o;
  EXPECT_EQ(vossel::RunTestMode(p.constData(), vossel::i32(p.size()), &o.buf, &o.len), 0);
  ASSERT_EQ(stub.requests().size(), 2);
  EXPECT_EQ(stub.requests()[1].left(1).toHex(), "01");
  EXPECT_EQ(stub.requests()[1].mid(6, 4).toHex(), "11040000");
}

TEST_F(CSExportsTest, FailedTestSignatureForgetsThePassword) {
  CryptoStub stub(QString::fromLatin1(testsupport::kStubAlice), {QStringLiteral("--fail-code"), QStringLiteral("5")});
  ASSERT_TRUE(stub.ok());
  const QByteArray p = params(stub.port());
  Result r;
  EXPECT_EQ(vossel::RunTestMode(p.constData(), vossel::i32(p.size()), &r.buf, &r.len), 5);
  EXPECT_FALSE(TCSDriver::Instance().Password().HasRemembered());
  // A signature with the same status keeps it: only the test signature forgets on any code.
  Result s;
  EXPECT_EQ(vossel::SignData(p.constData(), vossel::i32(p.size()), "x", 1, &s.buf, &s.len), 5);
  EXPECT_TRUE(TCSDriver::Instance().Password().HasRemembered());
  EXPECT_EQ(asked_, 2);
}

// A verification report nested 400,000 levels deep is XML the library cannot read, also on a
// thread with a stack of 1 MiB.
TEST_F(CSExportsTest, TooDeepVerificationReportIsUnreadableXml) {
  CryptoStub stub(QString::fromLatin1(testsupport::kStubAlice), {QStringLiteral("--deep-report"), QStringLiteral("400000")});
  ASSERT_TRUE(stub.ok());
  const QByteArray p = params(stub.port());
  const QByteArray doc = newDoc("x");
  vossel::i32 status = 0;
  QByteArray text;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    Result v;
    status = vossel::VerifySignData(p.constData(), vossel::i32(p.size()), doc.constData(), vossel::i32(doc.size()), &v.buf, &v.len);
    text = v.bytes();
  }));
  thread->setStackSize(1 << 20);
  thread->start();
  thread->wait();
  EXPECT_EQ(status, -101);
  EXPECT_EQ(win1251::toUnicode(text), QStringLiteral("Ошибка чтения XML-документа"));
  EXPECT_EQ(stub.requests().size(), 1);
}

TEST_F(CSExportsTest, CancelledPasswordEndsSigningWithMinus7) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  cancel_ = true;
  const QByteArray p = params(stub.port(), QStringLiteral("CommonBox"));
  const QByteArray doc = newDoc("x");
  Result s;
  EXPECT_EQ(vossel::SignData(p.constData(), vossel::i32(p.size()), doc.constData(), vossel::i32(doc.size()), &s.buf, &s.len), -7);
  EXPECT_EQ(win1251::toUnicode(s.bytes()), QStringLiteral("Подпись XML :\r\nНе задан пароль личного ключа\r\nКод ошибки: -7"));
  EXPECT_TRUE(stub.requests().isEmpty());
}


// The shared library itself: its driver asks through the password dialog of the calling
// program's QApplication.
TEST_F(CSExportsTest, SharedLibrarySignsWithThePasswordDialog) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  void* lib = dlopen((testsupport::BinDir() + QStringLiteral("/libvossel.so")).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using SignFn = vossel::i32 (*)(const char*, vossel::i32, const char*, vossel::i32, char**, vossel::i32*);
  auto sign = reinterpret_cast<SignFn>(dlsym(lib, "SignData"));
  ASSERT_NE(sign, nullptr);

  const testsupport::KeyPasswordAnswerer dialog(testsupport::kStubAlicePassword);
  const QByteArray p = params(stub.port(), QStringLiteral("CommonBox"));
  const QByteArray doc = newDoc("x");
  for (int i = 0; i < 2; ++i) {
    Result s;
    EXPECT_EQ(sign(p.constData(), vossel::i32(p.size()), doc.constData(), vossel::i32(doc.size()), &s.buf, &s.len), 0)
        << win1251::toUnicode(s.bytes()).toStdString();
    EXPECT_TRUE(s.bytes().contains("<Signatures>"));
  }
  EXPECT_EQ(dialog.shown(), 1);
  dlclose(lib);
}

// A key password still in the keyring whose last use lies more than ten minutes back: the
// dialog shows, and cancelling it leaves nothing cached, so the next call asks again.
TEST_F(CSExportsTest, CancelUnderSignDataReestrLeavesNothingCached) {
  if (!KeyringUsable()) GTEST_SKIP() << "no kernel keyring";
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  KeyPasswordCache& cache = TCSDriver::Instance().Password().Cache();
  cache.SetPrefix("orvane-test-exports-" + QByteArray::number(getpid()) + "-");
  cache.Clear();
  struct Restore {
    KeyPasswordCache& cache;
    ~Restore() {
      cache.Clear();
      cache = KeyPasswordCache();
    }
  } restore{cache};
  const QByteArray p = params(stub.port());
  auto signReestr = [&] {
    Result s;
    return vossel::SignDataReestr(p.constData(), vossel::i32(p.size()), "x", 1, &s.buf, &s.len, 1);
  };
  const QDateTime start = now_;
  ASSERT_EQ(signReestr(), 0);
  EXPECT_EQ(asked_, 1);
  ASSERT_TRUE(cache.HasPassword());
  // Another program, or this one loaded anew: nothing remembered in memory.
  TCSDriver::Instance().Password().Clear();

  now_ = start.addSecs(11 * 60);
  cancel_ = true;
  EXPECT_EQ(signReestr(), -7);
  EXPECT_EQ(asked_, 2);
  EXPECT_FALSE(cache.HasPassword());
  EXPECT_TRUE(cache.LastUseText().isEmpty());

  now_ = start.addSecs(12 * 60);
  cancel_ = false;
  EXPECT_EQ(signReestr(), 0);
  EXPECT_EQ(asked_, 3);
}

bool libraryMapped(const QString& path) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

// The remembered key password lives as long as the library is loaded: after dlclose the
// library is gone from memory, and loaded again it asks anew.
TEST_F(CSExportsTest, UnloadedLibraryAsksForThePasswordAgain) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  const QString path = testsupport::BinDir() + QStringLiteral("/libvossel.so");
  const testsupport::KeyPasswordAnswerer dialog(testsupport::kStubAlicePassword);
  const QByteArray p = params(stub.port(), QStringLiteral("CommonBox"));
  const QByteArray doc = newDoc("x");
  for (int load = 1; load <= 2; ++load) {
    void* lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using SignFn = vossel::i32 (*)(const char*, vossel::i32, const char*, vossel::i32, char**, vossel::i32*);
    using NameFn = const char* (*)(const char*, vossel::i32);
    auto sign = reinterpret_cast<SignFn>(dlsym(lib, "SignData"));
    for (int i = 0; i < 2; ++i) {
      Result s;
      EXPECT_EQ(sign(p.constData(), vossel::i32(p.size()), doc.constData(), vossel::i32(doc.size()), &s.buf, &s.len), 0)
          << win1251::toUnicode(s.bytes()).toStdString();
    }
    // The per-thread file-name buffers keep no library in memory either.
    EXPECT_STREQ(reinterpret_cast<NameFn>(dlsym(lib, "EDocDataFileName"))(doc.constData(), vossel::i32(doc.size())), "plat.txt");
    EXPECT_EQ(dialog.shown(), load);
    dlclose(lib);
    EXPECT_FALSE(libraryMapped(path)) << load;
  }
}

// A program without a QApplication cannot show the dialog: signing ends as cancelled.
TEST_F(CSExportsTest, SharedLibraryWithoutApplicationCountsAsCancelled) {
  CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  const QString script = QStringLiteral(
      "import ctypes, sys\n"
      "lib = ctypes.CDLL(sys.argv[1])\n"
      "p = sys.argv[2].encode()\n"
      "buf = ctypes.c_char_p(); n = ctypes.c_int(0)\n"
      "print(lib.SignData(p, len(p), b'data', 4, ctypes.byref(buf), ctypes.byref(n)))\n");
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), script, testsupport::BinDir() + QStringLiteral("/libvossel.so"),
                QString::fromLatin1(params(stub.port()))});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.readAllStandardOutput().trimmed(), "-7") << python.readAllStandardError().constData();
  EXPECT_TRUE(stub.requests().isEmpty());
}

}  // namespace
