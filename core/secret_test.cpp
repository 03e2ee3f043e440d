#include "core/secret.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "core/winapierror.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Made with the openssl command line, independently of this code:
//   KEY=$(printf '%s' "$PHRASE" | openssl dgst -sha1 -binary | xxd -p)00000000
//   IV=$(printf '\xff%.0s' $(seq 16) | openssl enc -aes-192-ecb -K $KEY -nopad | xxd -p)
//   printf 'Пароль 123' | iconv -t cp1251 | openssl enc -aes-192-cfb8 -K $KEY -iv $IV | base64
// KEY = f0efdf08b66b9cb0dd91dbb827d53b27936c181800000000, IV = 7ea27caed106021f4100b88bb574f468.
const char kPhrase[] = "Zq3-xY_7kLmN0pQrStUvWxYz12345678!";

TEST(Scrambler, DecodesValuesMadeByTheOpensslCommandLine) {
  QString text;
  ASSERT_TRUE(SecDecode(QString(kPhrase) + "1c9sBHmZh4C/qA!!", text));
  EXPECT_EQ(text, u8("Пароль 123"));
  ASSERT_TRUE(SecDecodeText(QString(kPhrase) + "1c9sBHmZh4C/qA!!", text));
  EXPECT_EQ(text, u8("Пароль 123"));
  EXPECT_EQ(SecDecrypt(kPhrase, "ToO2zZG6jqht51Vc8ijCvsLXcT8BvVD4t1i/eLPFkxsmgzQ/S6iJTYsCcQ!!"),
            "The quick brown fox jumps over the lazy dog");
  // Encryption gives the same bytes: one byte, four characters ending in "!!".
  EXPECT_EQ(SecEncrypt(kPhrase, "A"), "Ww!!");
  EXPECT_EQ(SecEncrypt(kPhrase, u8("Пароль 123")), "1c9sBHmZh4C/qA!!");
}

TEST(Scrambler, RoundTrips) {
  const QString texts[] = {u8("x"), u8("ab"), u8("пароль"), u8("Пароль со Ё и №"),
                           QString(5000, u'z') + u8("конец"), u8("with ! and = inside")};
  for (const QString& t : texts) {
    const QString stored = SecEncode(t);
    const qsizetype bang = stored.indexOf(u'!');
    ASSERT_GE(bang, 150);
    ASSERT_LE(bang, 349);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]+!$").match(stored.left(bang + 1)).hasMatch());
    QString a, b;
    ASSERT_TRUE(SecDecode(stored, a));
    ASSERT_TRUE(SecDecodeText(stored, b));
    EXPECT_EQ(a, t);
    EXPECT_EQ(b, t);
  }
  EXPECT_EQ(SecEncode(""), "");
  EXPECT_NE(SecEncode("same"), SecEncode("same"));
  const QString two = SecEncrypt(RandomPhrase(), "ab");
  EXPECT_TRUE(two.endsWith(u'!') && !two.endsWith(QStringLiteral("!!"))) << two.toStdString();

  const QString bound = RandomPhraseWith("HOST-01");
  EXPECT_TRUE(bound.endsWith("HOST-01!"));
  QString back;
  ASSERT_TRUE(SecDecode(bound + SecEncrypt(bound, "secret"), back));
  EXPECT_EQ(back, "secret");
  EXPECT_THROW(RandomPhraseWith("a!b"), std::invalid_argument);
}

TEST(Scrambler, MissingPassPhraseAndEmptyData) {
  QString text = "unchanged";
  EXPECT_FALSE(SecDecode("", text));
  EXPECT_FALSE(SecDecode("no pass phrase", text));
  EXPECT_FALSE(SecDecode("phrase!", text));
  EXPECT_FALSE(SecDecodeText("no pass phrase", text));
  EXPECT_EQ(text, "unchanged");
  ASSERT_TRUE(SecDecodeText("phrase!", text));
  EXPECT_EQ(text, "");
}

TEST(Scrambler, GzipPayloads) {
  // printf 'gzipped secret' | gzip -n, with the system byte set to 0.
  const QByteArray gz = QByteArray::fromHex("1f8b08000000000000004bafca2c28484d51284e4d2e4a2d01000edd18650e000000");
  const QByteArray phrase = RandomPhrase().toLatin1();
  const QString stored = QString::fromLatin1(phrase + SecEncryptBytes(phrase, gz));
  QString text, raw;
  ASSERT_TRUE(SecDecodeText(stored, text));
  EXPECT_EQ(text, "gzipped secret");
  ASSERT_TRUE(SecDecode(stored, raw));
  EXPECT_EQ(win1251::fromUnicode(raw), gz);

  QByteArray otherSystem = gz;
  otherSystem[9] = 3;  // made on another system: not taken as gzip
  QByteArray plain;
  ASSERT_TRUE(SecDecodeTextBytes(phrase + SecEncryptBytes(phrase, otherSystem), plain));
  EXPECT_EQ(plain, otherSystem);
  try {
    SecDecodeTextBytes(phrase + SecEncryptBytes(phrase, gz.left(14)), plain);
    ADD_FAILURE() << "a damaged gzip payload was taken";
  } catch (const ESecretDataError& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("gzip: данные оборваны"));
  }
}

TEST(Scrambler, FilesDecodeIntoTheStream) {
  testsupport::TempDir dir;
  dir.write("ok.bin", SecEncode(u8("шаблон")).toLatin1());
  dir.write("bad.bin", "no pass phrase here");
  dir.write("badlen.bin", "phrase!abcde");
  QBuffer stream;
  ASSERT_TRUE(SecDecodeFile(dir.file("ok.bin"), stream));
  EXPECT_EQ(stream.pos(), 0);
  EXPECT_EQ(win1251::toUnicode(stream.readAll()), u8("шаблон"));
  EXPECT_FALSE(SecDecodeFile(dir.file("bad.bin"), stream));
  EXPECT_EQ(stream.size(), 0);
  EXPECT_THROW(SecDecodeFile(dir.file("badlen.bin"), stream), EBase64Error);
  EXPECT_EQ(stream.size(), 0);
  EXPECT_THROW(SecDecodeFile(dir.file("missing.bin"), stream), EWinAPIError);
}

TEST(Base64, DecodeRules) {
  EXPECT_EQ(Base64Decode("QQ=="), "A");
  EXPECT_EQ(Base64Decode("QUI="), "AB");
  EXPECT_EQ(Base64Decode("QUJD"), "ABC");
  EXPECT_EQ(Base64Decode(""), "");
  EXPECT_EQ(Base64Decode("****"), Base64Decode("////"));  // outside the alphabet counts as "/"
  EXPECT_EQ(Base64Encode("\xff\xfe"), "//4=");
  try {
    Base64Decode("QUJDR");
    FAIL();
  } catch (const EBase64Error& e) {
    EXPECT_EQ(e.message(), "Base64: Incorrect string format");
  }
  EXPECT_THROW(SecDecrypt(kPhrase, "abc"), EBase64Error);
  QString text;
  EXPECT_THROW(SecDecode(QString(kPhrase) + "abcde", text), EBase64Error);
  // Damage that keeps the length decodes to other bytes without an error.
  ASSERT_TRUE(SecDecode(QString(kPhrase) + "2c9sBHmZh4C/qA!!", text));
  EXPECT_NE(text, u8("Пароль 123"));
}

TEST(Base64, AnyInputIsSafe) {
  // Every byte value in every position, lengths around the group size: no crash, and the
  // length rule alone decides between a result and the format error.
  for (int len = 0; len <= 9; ++len) {
    for (int b = 0; b < 256; ++b) {
      const QByteArray in(len, char(b));
      if (len % 4 == 0) {
        EXPECT_LE(Base64Decode(in).size(), len / 4 * 3);
        QString text;
        EXPECT_NO_THROW(SecDecodeText(QString(kPhrase) + win1251::toUnicode(in), text));
      } else {
        EXPECT_THROW(Base64Decode(in), EBase64Error);
      }
    }
  }
}

}  // namespace
