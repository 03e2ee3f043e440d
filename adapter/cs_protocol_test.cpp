// The wire format, reply reading and result texts, without a service.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "adapter/cs_protocol.h"
#include "adapter/cs_result.h"
#include "adapter/cs_service.h"
#include "common/codec.h"
#include "common/process_fake.h"
#include "common/xml_dom.h"
#include "tools/testsupport/testsupport.h"

namespace {

QByteArray le(std::int32_t v) {
  QByteArray b;
  AppendCSInt(b, v);
  return b;
}

QByteArray cp(const QString& s) { return win1251::fromUnicode(s); }

// A reply frame: lead, L, the ignored byte, X, then the rest as given.
QByteArray reply(char lead, std::int32_t L, std::int32_t X, const QByteArray& rest) {
  return QByteArray(1, lead) + le(L) + QByteArray(1, '\0') + le(X) + rest;
}

TEST(CSRequest, OneByteLengthFieldsRefuseLongValues) {
  struct Case {
    const char* name;
    int operation;
    QByteArray password;
    QList<QByteArray> recipients;
    int status;
  };
  const QList<QByteArray> many(256, QByteArray("k"));
  const Case cases[] = {
      {"password of 255 bytes", csoSign, QByteArray(255, 'p'), {}, 0},
      {"password of 256 bytes", csoSign, QByteArray(256, 'p'), {}, -4},
      {"decrypt password of 256 bytes", csoDecrypt, QByteArray(256, 'p'), {}, -4},
      {"recipient id of 256 bytes", csoEncrypt, {}, {QByteArray(256, 'r')}, -4},
      {"255 recipients", csoEncrypt, {}, many.mid(0, 255), 0},
      {"256 recipients", csoEncrypt, {}, many, -4},
      {"unknown operation", 7, {}, {}, -4},
  };
  for (const Case& c : cases) {
    CSRequestInput in;
    in.operation = c.operation;
    in.password = c.password;
    in.recipients = c.recipients;
    in.data = "x";
    CSFrame frame;
    EXPECT_EQ(BuildCSRequest(in, frame), c.status) << c.name;
  }
}

TEST(CSRequest, PasswordAndEncryptionFieldsAreNotLogged) {
  CSRequestInput in;
  in.operation = csoSignXml;
  in.password = "pw";
  in.data = "<d/>";
  CSFrame frame;
  ASSERT_EQ(BuildCSRequest(in, frame), 0);
  int hidden = 0;
  for (const CSField& f : frame)
    if (!f.logged) {
      ++hidden;
      EXPECT_EQ(f.bytes, "pw");
    }
  EXPECT_EQ(hidden, 1);
  for (int op : {csoEncrypt, csoDecrypt}) {
    in.operation = op;
    ASSERT_EQ(BuildCSRequest(in, frame), 0);
    for (const CSField& f : frame) EXPECT_FALSE(f.logged) << op;
  }
}

TEST(CSRequest, RecipientListSplitsLikeTheParameterBlock) {
  struct Case {
    const char* text;
    QList<QByteArray> items;
  };
  const Case cases[] = {
      {"a;b", {"a", "b"}},
      {"  a ; b  ", {"a", "b"}},
      {"a b", {"a", "b"}},
      {"\"x y\";z", {"x y", "z"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a", ""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCSRecipients(c.text), c.items) << c.text;
}

TEST(CSReply, ReadsAnswerFailureAndDamagedFrames) {
  struct Case {
    const char* name;
    QByteArray bytes;
    int status;
    QByteArray answer;
    QByteArray message;
  };
  const QByteArray big = QByteArray(1, 'A') + le(0x7FFFFFF0) + QByteArray(1, '\0') + le(0x7FFFFFE0) + "abc";
  const Case cases[] = {
      {"answer and message", reply('A', 9 + 3 + 2, 3, "ans" + le(2) + "ms"), 0, "ans", "ms"},
      {"older lead byte", reply('\x01', 9 + 1, 1, "a" + le(0)), 0, "a", ""},
      {"both blocks empty", reply('A', 9, 0, le(0)), 0, "", ""},
      {"failure with text", reply('@', 5 + 4, 5, "oops"), 5, "", "oops"},
      {"failure without text", reply('@', 5, 229, {}), 229, "", ""},
      {"failure L below 5", reply('@', 4, 5, {}), -4, "", ""},
      {"lead byte 0x42", reply('B', 9, 0, le(0)), -5, "", ""},
      {"no bytes at all", {}, -3, "", ""},
      {"cut inside the header", QByteArray("A\x09\x00", 3), -3, "", ""},
      {"cut inside the answer", reply('A', 9 + 10, 10, "abc"), -3, "", ""},
      {"negative X", reply('A', 9, -1, {}), -4, "", ""},
      {"X beyond L", reply('A', 9 + 2, 3, "abc" + le(0)), -4, "", ""},
      {"negative Y", reply('A', 9 + 1, 1, "a" + le(-1)), -4, "a", ""},
      {"Y inconsistent with L", reply('A', 9 + 1, 1, "a" + le(5) + "hello"), -4, "a", ""},
      {"huge lengths, few bytes", big, -3, "", ""},
  };
  for (const Case& c : cases) {
    CSBufferReader reader(c.bytes);
    QByteArray answer, message;
    EXPECT_EQ(ReceiveCSReply(reader, answer, message), c.status) << c.name;
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    // A lying length never reserves more than the bytes that came plus one read step.
    EXPECT_LE(answer.capacity(), 2 << 20) << c.name;
  }
}

TEST(CSResult, FormatsServiceAndLocalFailures) {
  const QByteArray report2 = cp(QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<SignatureVerifyingReport>"
      "<Signer ReturnCode=\"0\"><Message>Верна</Message></Signer>"
      "<Signer ReturnCode=\"3\"><Message> Подпись неверна </Message></Signer>"
      "<Signer ReturnCode=\"7\"><Message>третья</Message></Signer></SignatureVerifyingReport>"));
  const QByteArray reportBadCode = "<SignatureVerifyingReport><Signer ReturnCode=\"x\"><Message>m</Message></Signer></SignatureVerifyingReport>";
  const QByteArray reportOk = "<SignatureVerifyingReport><Signer ReturnCode=\"0\"/></SignatureVerifyingReport>";
  const QByteArray reportTooDeep = "<a><b><SignatureVerifyingReport><Signer ReturnCode=\"3\"/></SignatureVerifyingReport></b></a>";
  struct Case {
    const char* name;
    int operation;
    CSGeneration generation;
    int status;
    QByteArray message;
    int code;
    QString text;  // empty: the formatted text is not checked (status 0)
  };
  const auto N = CSGeneration::New41;
  const auto O = CSGeneration::Old33;
  const Case cases[] = {
      {"service failure code", csoSign, N, 5, cp(QStringLiteral("  Нет ключа \r\n")), 5,
       QStringLiteral("Подпись :\r\nНет ключа\r\nКод ошибки: 5")},
      {"certificate not found", csoCertificate, N, 0, cp(QStringLiteral("Сертификат не найден: k1")), 101,
       QStringLiteral("Сертификат :\r\nСертификат не найден: k1\r\nКод ошибки: 101")},
      {"other message block", csoVerify, N, 0, cp(QStringLiteral("что-то не так")), 199,
       QStringLiteral("Проверка подписи :\r\nчто-то не так\r\nКод ошибки: 199")},
      {"second signer fails", csoVerifyXml, N, 0, report2, 3,
       QStringLiteral("Проверка подписи XML :\r\nПодпись неверна\r\nКод ошибки: 3")},
      {"return code not a number", csoVerifyXml, N, 0, reportBadCode, -1,
       QStringLiteral("Проверка подписи XML :\r\nm\r\nКод ошибки: -1")},
      {"all signers good", csoVerifyXml, N, 0, reportOk, 0, {}},
      {"report too deep is no report", csoVerifyXml, N, 0, reportTooDeep, 199, {}},
      {"local status, newer service", csoSign, N, -1, {}, -1, QStringLiteral("Подпись :\r\nОшибка обмена данных с криптосервисом\r\nКод ошибки: -1")},
      {"empty data, newer service", csoEncrypt, N, -8, {}, -8, QStringLiteral("Шифрование :\r\nОшибка чтения входного буфера\r\nКод ошибки: -8")},
      {"empty data, older service", csoEncrypt, O, -8, {}, -8,
       QStringLiteral("Шифрование :\r\nОшибка чтения входного буфера\r\nКод ошибки: -8")},
      {"older message block", csoDecrypt, O, 0, le(-36) + cp(QStringLiteral(" Неверный пароль\r\n")), 220,
       QStringLiteral("Расшифрование :\r\nНеверный пароль\r\nКод ошибки: 220")},
      {"nothing wrong", csoSign, N, 0, {}, 0, {}},
      // Found by the fuzzer: a code at the end of the range overflowed when the 256 was added.
      {"older message block of the largest code", csoDecrypt, O, 0, le(0x7FFFFFDC) + "text", -2147483428,
       QStringLiteral("Расшифрование :\r\ntext\r\nКод ошибки: -2147483428")},
  };
  for (const Case& c : cases) {
    QByteArray message = c.message;
    EXPECT_EQ(FormatCSResult(c.operation, message, c.status, c.generation), c.code) << c.name;
    if (!c.text.isEmpty()) {
      EXPECT_EQ(win1251::toUnicode(message), c.text) << c.name;
    }
  }
}

TEST(CSResult, VerificationReportTooDeepToReadThrows) {
  QByteArray message = "<SignatureVerifyingReport><Signer ReturnCode=\"0\"><Message>" + QByteArray("<a>").repeated(300) +
                       QByteArray("</a>").repeated(300) + "</Message></Signer></SignatureVerifyingReport>";
  for (const int operation : {csoSignXml, csoVerifyXml})
    EXPECT_THROW(FormatCSResult(operation, message, 0, CSGeneration::New41), XmlReadError) << operation;
  // Operations that read no report take the message as text.
  EXPECT_EQ(FormatCSResult(csoVerify, message, 0, CSGeneration::New41), 199);
}

TEST(CSResult, LocalStatusTexts) {
  EXPECT_EQ(CSErrorText(-9), QStringLiteral("Не запущен криптосервис (порт 49018)"));
  EXPECT_EQ(CSErrorText(-10), QStringLiteral("          Ошибка работы с Tessarin.\n\r\n\rВерсия 33 должна использоваться до "
                                             "11.11.2019,\n\r             версия 41 - с  11.11.2019."));
  EXPECT_EQ(CSErrorText(-11), QStringLiteral(" Криптосервис с именем ---Tessarin33.exe--- не обнаружен"));
  EXPECT_TRUE(CSErrorText(1).isEmpty());
}

TEST(CSService, OlderGenerationIsFoundByProgramNameInAnyCase) {
  struct Case {
    const char* name;
    ProcessEntry process;
    bool running;
  };
  const Case cases[] = {
      {"short name in capitals", {12, QStringLiteral("TESSARIN33.EXE"), {}, {}}, true},
      {"windows path in the arguments",
       {40, QStringLiteral("wine-preloader"), {}, {QStringLiteral("C:\\P\\tessarin.exe"), QStringLiteral("-s")}}, true},
      {"program path with blanks", {43, QStringLiteral("wine-preloader"), {}, {QStringLiteral("C:\\Program Files\\T\\Tessarin33.exe")}}, true},
      // A program that only names the service's file in its arguments is another program.
      {"file name as the first argument",
       {41, QStringLiteral("cat"), QStringLiteral("/usr/bin/cat"), {QStringLiteral("cat"), QStringLiteral("Tessarin33.exe")}}, false},
      {"path as the first argument", {44, QStringLiteral("vi"), {}, {QStringLiteral("vi"), QStringLiteral("/home/u/Tessarin.exe")}}, false},
      {"program file", {42, QStringLiteral("t"), QStringLiteral("/opt/t/Tessarin.exe"), {}}, true},
      {"newer generation", {7, QStringLiteral("Tessarin_41.exe"), {}, {QStringLiteral("Tessarin_41.exe")}}, false},
      {"old name as a later argument", {8, QStringLiteral("less"), {}, {QStringLiteral("less"), QStringLiteral("-N"), QStringLiteral("Tessarin.exe")}}, false},
  };
  for (const Case& c : cases) {
    RecordingProcessLayer layer;
    layer.entries = {{1, QStringLiteral("init"), QStringLiteral("/sbin/init"), {QStringLiteral("/sbin/init")}}, c.process};
    EXPECT_EQ(IsOldServiceRunning(), c.running) << c.name;
  }
  RecordingProcessLayer none;
  EXPECT_FALSE(IsOldServiceRunning());
}

}  // namespace
