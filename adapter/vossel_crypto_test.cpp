// What the crypto entry points hand to the crypto operation and what they make of its answer,
// with a recording stand-in in place of the operation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "adapter/vossel_api.h"
#include "common/codec.h"
#include "common/edoc_elements.h"
#include "common/packing.h"
#include "common/xml_service.h"

namespace {

struct Call {
  int operation;
  QString host;
  QString boxId;
  QString recipients;
  QByteArray data;
  int useRegistry;
};

QList<Call> calls;
QList<QPair<int, QByteArray>> answers;  // status and answer, one per call

int standIn(TCSParams& p, const QByteArray& data, QByteArray& out, int useRegistry) {
  calls.append({p.Operation, p.Host, p.XmlBoxId, p.Recipients, data, useRegistry});
  const auto a = answers.isEmpty() ? qMakePair(0, QByteArray("ok")) : answers.takeFirst();
  out = a.second;
  return a.first;
}

class CryptoExports : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    answers.clear();
    vossel::SetCryptoOperation(&standIn);
  }
  void TearDown() override {
    vossel::SetCryptoOperation(nullptr);
    vossel::SetOldServiceCheck(nullptr);
  }

  using Fn = vossel::i32 (*)(const char*, vossel::i32, const char*, vossel::i32, char**, vossel::i32*);
  vossel::i32 run(Fn fn, const QByteArray& params, const QByteArray& data, QByteArray& out) {
    char* buf = nullptr;
    vossel::i32 len = 0;
    const vossel::i32 status = fn(params.constData(), vossel::i32(params.size()), data.constData(), vossel::i32(data.size()), &buf, &len);
    out = QByteArray(buf, len);
    std::free(buf);
    return status;
  }
  static QByteArray params(const QString& boxId = {}, const QString& recipients = {}) {
    TCSParams p;
    p.Host = QStringLiteral("10.0.0.5");
    p.XmlBoxId = boxId;
    p.Recipients = recipients;
    return p.ToXml();
  }
};

const QByteArray kEDoc = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TEDoc Id=\"x\">\r\n  <TEDocBody/>\r\n</TEDoc>\r\n";

TEST_F(CryptoExports, SignAddsNextReferenceOnlyForAnEDocWithABoxId) {
  QByteArray out;
  ASSERT_EQ(run(&vossel::SignData, params(QStringLiteral("CommonBox")), kEDoc, out), 0);
  EXPECT_EQ(out, "ok");
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].operation, 2);
  EXPECT_EQ(calls[0].host, QStringLiteral("10.0.0.5"));
  EXPECT_TRUE(calls[0].data.endsWith("  <NextReference URI=\"#CommonBox\"/>\r\n</TEDoc>\r\n")) << calls[0].data.toStdString();
  EXPECT_EQ(calls[0].useRegistry, 0);

  ASSERT_EQ(run(&vossel::SignData, params(QStringLiteral("CommonBox")), "plain data", out), 0);
  EXPECT_EQ(calls[1].operation, 1);
  EXPECT_EQ(calls[1].data, "plain data");
  ASSERT_EQ(run(&vossel::SignData, params(), kEDoc, out), 0);
  EXPECT_EQ(calls[2].operation, 1);
  EXPECT_EQ(calls[2].data, kEDoc);

  char* buf = nullptr;
  vossel::i32 len = 0;
  const QByteArray p = params();
  ASSERT_EQ(vossel::SignDataReestr(p.constData(), vossel::i32(p.size()), "d", 1, &buf, &len, 1), 0);
  std::free(buf);
  EXPECT_EQ(calls[3].useRegistry, 1);
}

TEST_F(CryptoExports, FailureTextIsHandedBackUnchanged) {
  answers = {{-7, win1251::fromUnicode(u"Не задан пароль личного ключа")}};
  QByteArray out;
  EXPECT_EQ(run(&vossel::SignData, params(), "d", out), -7);
  EXPECT_EQ(out, win1251::fromUnicode(u"Не задан пароль личного ключа"));
}

const QByteArray kDataForm =
    "<TEDoc><TEDocData><Doc>&lt;?xml version=\"1.0\" encoding=\"windows-1251\"?&gt;&lt;Inner&gt;1&lt;/Inner&gt;</Doc></TEDocData></TEDoc>";

TEST_F(CryptoExports, VerifyAndDecryptOfTheDataForm) {
  const QByteArray payload = "verified bytes";
  answers = {{0, PackBytes(payload, false)}, {0, "report"}, {218, "bad signature"}, {0, PackBytes("plain", false)}};
  QByteArray out;
  ASSERT_EQ(run(&vossel::VerifySignData, params(), kDataForm, out), 0);
  EXPECT_EQ(calls[0].operation, 3);
  EXPECT_EQ(calls[0].data, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Inner>1</Inner>\r\n");
  EXPECT_EQ(out, payload);

  ASSERT_EQ(run(&vossel::VerifySignData, params(), kEDoc, out), 0);
  EXPECT_EQ(calls[1].operation, 4);
  EXPECT_EQ(calls[1].data, kEDoc);
  EXPECT_EQ(out, "report");

  EXPECT_EQ(run(&vossel::VerifySignData, params(), kDataForm, out), 218);
  EXPECT_EQ(out, "bad signature");

  ASSERT_EQ(run(&vossel::DeCryptData, params(), kDataForm, out), 0);
  EXPECT_EQ(calls[3].operation, 6);
  EXPECT_EQ(out, "plain");
}

TEST_F(CryptoExports, EncryptTakesRecipientsFromTheBlock) {
  QByteArray out;
  ASSERT_EQ(run(&vossel::EnCryptData, params({}, QStringLiteral("k1;k2")), "secret", out), 0);
  EXPECT_EQ(calls[0].operation, 5);
  EXPECT_EQ(calls[0].recipients, QStringLiteral("k1;k2"));
  EXPECT_EQ(calls[0].data, "secret");
}

const QByteArray kCertificateAnswer =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?><R><CertificateInfo><SerialNumber>77</SerialNumber>"
    "<CertificateValidityStartTime>2020-01-01T00:00:00</CertificateValidityStartTime></CertificateInfo></R>";
const QByteArray kEncryptedAnswer =
    "<EncryptedDocument><Recipient><KeyOId Value=\"key one\"/></Recipient><Recipient><KeyOId Value=\"k2\"/></Recipient></EncryptedDocument>";

TEST_F(CryptoExports, CertificateQueries) {
  answers = {{0, kCertificateAnswer}, {5, "no such key"}};
  QByteArray out;
  ASSERT_EQ(run(&vossel::CertData, params(), "KEY", out), 0);
  EXPECT_EQ(calls[0].operation, 0);
  EXPECT_EQ(calls[0].data, "KEY");
  TCertificate cert;
  ASSERT_TRUE(DeserializeObject(cert, out));
  EXPECT_EQ(cert.SerialNumber, QStringLiteral("77"));
  EXPECT_EQ(cert.StartTime, QStringLiteral("01.01.2020 00:00:00"));
  EXPECT_EQ(run(&vossel::CertData, params(), "KEY", out), 5);
  EXPECT_EQ(out, "no such key");

  calls.clear();
  answers = {{0, kEncryptedAnswer}, {0, kCertificateAnswer}};
  char* buf = nullptr;
  vossel::i32 len = 0;
  const QByteArray p = params();
  ASSERT_EQ(vossel::CertDataOnUserId(p.constData(), vossel::i32(p.size()), &buf, &len), 0);
  out = QByteArray(buf, len);
  std::free(buf);
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].operation, 5);
  TEDocCommon sent;
  ASSERT_TRUE(sent.LoadFromStream(calls[0].data));
  EXPECT_EQ(sent.EDocData, QStringLiteral("@"));
  EXPECT_EQ(calls[1].operation, 0);
  EXPECT_EQ(calls[1].data, "key one");
  EXPECT_TRUE(out.contains("<SerialNumber>77</SerialNumber>"));

  answers = {{0, kEncryptedAnswer}};
  ASSERT_EQ(vossel::CrptKeysIdByUserId(p.constData(), vossel::i32(p.size()), &buf, &len), 0);
  EXPECT_EQ(QByteArray(buf, len), "\"key one\",k2");
  std::free(buf);
}

TEST_F(CryptoExports, TestModeSignsTheFixedDocument) {
  vossel::SetOldServiceCheck([] { return false; });
  char* buf = nullptr;
  vossel::i32 len = 0;
  const QByteArray p = params();
  ASSERT_EQ(vossel::RunTestMode(p.constData(), vossel::i32(p.size()), &buf, &len), 0);
  std::free(buf);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].operation, 2);
  EXPECT_EQ(calls[0].boxId, QStringLiteral("CommonBox"));
  EXPECT_EQ(calls[0].data,
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TEDoc><TEDocCommon Id=\"CommonBox\"><DocNum>11</DocNum>"
            "</TEDocCommon>\r\n<NextReference URI=\"#CommonBox\"/></TEDoc>");

  // The older generation signs an envelope with the payload "@".
  vossel::SetOldServiceCheck([] { return true; });
  ASSERT_EQ(vossel::RunTestMode(p.constData(), vossel::i32(p.size()), &buf, &len), 0);
  std::free(buf);
  EXPECT_EQ(calls[1].operation, 1);
  TEDocCommon sent;
  ASSERT_TRUE(sent.LoadFromStream(calls[1].data));
  EXPECT_EQ(sent.EDocData, QStringLiteral("@"));
}

// A result of 2 GiB or more does not fit OutLen: a failure with its own status, never 0 and a
// negative length. The stand-in's answer only claims the size; nothing reads its bytes.
TEST_F(CryptoExports, ResultTooLongForTheLengthIsAFailure) {
  static const char bytes[16] = {};
  struct Case {
    const char* name;
    qsizetype size;
    vossel::i32 status;
  };
  const Case cases[] = {
      {"2 GiB", qsizetype(1) << 31, vossel::kResultTooLarge},
      {"3 GiB", qsizetype(3) << 30, vossel::kResultTooLarge},
      {"16 bytes", 16, 0},
  };
  for (const Case& c : cases) {
    for (Fn fn : {&vossel::SignData, &vossel::EnCryptData}) {
      answers = {{0, QByteArray::fromRawData(bytes, c.size)}};
      QByteArray out;
      EXPECT_EQ(run(fn, params(), "d", out), c.status) << c.name;
      if (c.status != 0) {
        EXPECT_EQ(out, vossel::StatusText(vossel::kResultTooLarge)) << c.name;
      } else {
        EXPECT_EQ(out.size(), c.size) << c.name;
      }
    }
  }
  EXPECT_EQ(win1251::toUnicode(vossel::StatusText(vossel::kResultTooLarge)),
            QStringLiteral("Результат слишком велик: его размер 2 ГБ или больше"));
}

TEST_F(CryptoExports, UnreadableInputsAreStatusesNotCrashes) {
  QByteArray out;
  EXPECT_EQ(run(&vossel::SignData, "<TCSParams><Host>", "d", out), vossel::kBadParams);
  EXPECT_TRUE(calls.isEmpty());
  // A data-form document whose inner text is no XML.
  EXPECT_EQ(run(&vossel::VerifySignData, params(), "<TEDoc><TEDocData><D>not xml</D></TEDocData></TEDoc>", out), vossel::kXmlUnreadable);
  EXPECT_EQ(out, vossel::StatusText(vossel::kXmlUnreadable));
  // A signing time that is no date.
  answers = {{0, "<R><CertificateInfo><CertificateValidityStartTime>soon</CertificateValidityStartTime></CertificateInfo></R>"}};
  EXPECT_EQ(run(&vossel::CertData, params(), "K", out), vossel::kXmlUnreadable);
  // Negative lengths are no input; null out-arguments are tolerated.
  EXPECT_EQ(vossel::SignData(nullptr, -1, nullptr, -10, nullptr, nullptr), 0);
  EXPECT_TRUE(calls.last().data.isEmpty());
}

}  // namespace
