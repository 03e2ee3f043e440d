// The library's crypto entry points end to end against the development crypto service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "adapter/cs_engine.h"
#include "adapter/vossel_api.h"
#include "common/codec.h"
#include "common/edoc_elements.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/testsupport.h"

namespace {

using testsupport::CryptoStub;
using Fn = vossel::i32 (*)(const char*, vossel::i32, const char*, vossel::i32, char**, vossel::i32*);

class LibraryAgainstService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stub_.ok());
    TCSDriver& d = TCSDriver::Instance();
    d.ResetHooks();
    d.SetTimeout(20);
    d.SetOldServiceCheck([] { return false; });
    d.SetPasswordProvider([](QByteArray& pw, bool& remember) {
      pw = testsupport::kStubAlicePassword;
      remember = true;
      return true;
    });
    d.Log().SetFiles(tmp_.file(QStringLiteral("programVossel.log")), tmp_.file(QStringLiteral("cs___log.prn")));
    d.Password().Clear();
    d.Password().Cache().SetPrefix("orvane-test-" + QByteArray::number(getpid()) + "-");
    vossel::SetOldServiceCheck([] { return false; });
  }
  void TearDown() override {
    TCSDriver& d = TCSDriver::Instance();
    d.Password().Cache().Clear();
    d.Password().Clear();
    d.ResetHooks();
    d.Log().SetFiles({}, {});
    vossel::SetOldServiceCheck(nullptr);
  }

  QByteArray params(const QString& boxId = {}, const QString& recipients = {}) const {
    TCSParams p;
    p.Port = stub_.port();
    p.XmlBoxId = boxId;
    p.Recipients = recipients;
    return p.ToXml();
  }
  static vossel::i32 run(Fn fn, const QByteArray& params, const QByteArray& data, QByteArray& out) {
    char* buf = nullptr;
    vossel::i32 len = 0;
    const vossel::i32 status = fn(params.constData(), vossel::i32(params.size()), data.constData(), vossel::i32(data.size()), &buf, &len);
    out = QByteArray(buf, len);
    std::free(buf);
    return status;
  }
  static vossel::i32 runNoData(vossel::i32 (*fn)(const char*, vossel::i32, char**, vossel::i32*), const QByteArray& params, QByteArray& out) {
    char* buf = nullptr;
    vossel::i32 len = 0;
    const vossel::i32 status = fn(params.constData(), vossel::i32(params.size()), &buf, &len);
    out = QByteArray(buf, len);
    std::free(buf);
    return status;
  }

  testsupport::TempDir tmp_;
  CryptoStub stub_;
};

QByteArray envelope() {
  TEDocInfo card;
  card.SetDocNum(QStringLiteral("17"));
  card.DocSource.OrgInfo.SetOrgName(QStringLiteral("ООО \"Рога & копыта\""));
  char* buf = nullptr;
  vossel::i32 len = 0;
  const QByteArray cardXml = card.SaveToStream();
  const QByteArray data = win1251::fromUnicode(u"Платёжное поручение");
  vossel::CreateXMLEDoc("FileName=p.txt", data.constData(), vossel::i32(data.size()), cardXml.constData(), vossel::i32(cardXml.size()),
                        &buf, &len);
  QByteArray doc(buf, len);
  std::free(buf);
  return doc;
}

TEST_F(LibraryAgainstService, SignedEnvelopeCarriesItsSignatureAndVerifies) {
  QByteArray signedDoc;
  ASSERT_EQ(run(&vossel::SignData, params(QStringLiteral("CommonBox")), envelope(), signedDoc), 0) << win1251::toUnicode(signedDoc).toStdString();
  QByteArray signs;
  char* buf = nullptr;
  vossel::i32 len = 0;
  ASSERT_EQ(vossel::ExtractSignsFromXMLEDoc(signedDoc.constData(), vossel::i32(signedDoc.size()), &buf, &len), 0);
  signs = QByteArray(buf, len);
  std::free(buf);
  TSignInfo info;
  ASSERT_TRUE(DeserializeObject(info, signs));
  ASSERT_EQ(info.Signs.count(), 1);
  EXPECT_EQ(info.Signs[0]->URI, QStringLiteral("#CommonBox"));
  EXPECT_FALSE(info.Signs[0]->Signature.isEmpty());
  EXPECT_FALSE(info.Signs[0]->Certificate.OwnerName.isEmpty());

  // The payload and the file name survive signing.
  ASSERT_EQ(vossel::ExtractDataFromXMLEDoc(signedDoc.constData(), vossel::i32(signedDoc.size()), &buf, &len), 0);
  EXPECT_EQ(QByteArray(buf, len), win1251::fromUnicode(u"Платёжное поручение"));
  std::free(buf);
  EXPECT_STREQ(vossel::EDocDataFileName(signedDoc.constData(), vossel::i32(signedDoc.size())), "p.txt");

  // Verifying an XML signature hands back the verified document.
  QByteArray verified;
  ASSERT_EQ(run(&vossel::VerifySignData, params(), signedDoc, verified), 0) << win1251::toUnicode(verified).toStdString();
  EXPECT_EQ(verified, signedDoc);
  QByteArray changed = signedDoc;
  changed.replace("<DocNum>17</DocNum>", "<DocNum>18</DocNum>");
  EXPECT_GT(run(&vossel::VerifySignData, params(), changed, verified), 0);
}

TEST_F(LibraryAgainstService, CertificateAndKeyIds) {
  QByteArray out;
  ASSERT_EQ(run(&vossel::CertData, params(), "bob", out), 0);
  TCertificate cert;
  ASSERT_TRUE(DeserializeObject(cert, out)) << out.toStdString();
  EXPECT_EQ(cert.PublicKeyId, QStringLiteral("bob"));
  EXPECT_EQ(cert.OwnerName, QStringLiteral("Тестовый пользователь bob"));  // sent in UTF-8
  EXPECT_FALSE(cert.StartTime.isEmpty());

  ASSERT_EQ(runNoData(&vossel::CrptKeysIdByUserId, params(), out), 0) << win1251::toUnicode(out).toStdString();
  EXPECT_FALSE(out.isEmpty());
  QByteArray first;
  ASSERT_EQ(runNoData(&vossel::CertDataOnUserId, params(), first), 0);
  TCertificate own;
  ASSERT_TRUE(DeserializeObject(own, first));
  EXPECT_EQ(own.PublicKeyId.toLatin1(), out.split(',').first());
}

TEST_F(LibraryAgainstService, EncryptForRecipientsAndDecrypt) {
  const QByteArray plain = win1251::fromUnicode(u"Секретный пакет ").repeated(20);
  QByteArray encrypted, out;
  ASSERT_EQ(run(&vossel::EnCryptData, params({}, QStringLiteral("alice;bob")), plain, encrypted), 0);
  EXPECT_EQ(GetRecipientKeyIds(encrypted), QStringLiteral("alice,bob"));
  ASSERT_EQ(run(&vossel::DeCryptData, params(), encrypted, out), 0);
  EXPECT_EQ(out, plain);
}

TEST_F(LibraryAgainstService, TestSignature) {
  QByteArray out;
  EXPECT_EQ(runNoData(&vossel::RunTestMode, params(), out), 0) << win1251::toUnicode(out).toStdString();
}

}  // namespace
