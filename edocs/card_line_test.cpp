// The card line of envelopes that the real adapter library made, and the contract hook.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <stdexcept>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "edocs/card_line.h"
#include "edocs/edocs_test_support.h"
#include "tools/testsupport/testsupport.h"

using testsupport::Stream;

namespace {

class CardLine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib.loaded()); }
  void TearDown() override { MailFileProcessing = false; }

  QByteArray envelope(const QString& docNum, const QString& fileName, int kind = 1) const {
    TEDocInfo card;
    card.SetDocNum(docNum);
    card.SetDocDate(QStringLiteral("01.02.2024"));
    card.DocType.DocTypeId = kind;
    card.DocSource.Domen.DomenId = 24000;
    card.Addressee.Domen.DomenId = 22000;
    Stream data("payload"), out;
    lib.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), fileName, data.device, out.device);
    return out.data;
  }
  QString line(const QByteArray& bytes, const QString& uid = {}) const {
    Stream s(bytes);
    s.device.seek(3);
    QString l = QStringLiteral("old");
    MakeEDocCardLine(s.device, uid, l, lib);
    EXPECT_EQ(s.device.pos(), 0);
    EXPECT_EQ(s.data, bytes);
    return l;
  }

  Vossel lib{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
};

TEST_F(CardLine, ShapeAndChecksumOfARealEnvelope) {
  const QByteArray env = envelope(QStringLiteral("12 А"), QStringLiteral("plat.xml"));
  const QString l = line(env);
  const QRegularExpression shape(QStringLiteral(
      "\\AEDocCode:1;DomenFrom:24000;DomenTo:22000;DocDate:01\\.02\\.2024;DocNum:12_А;CRC32:([0-9A-F]{8});"
      "SignCount:0;FileName:plat\\.xml;UID:(\\{[0-9A-F-]{36}\\})\\z"),
      QRegularExpression::CaseInsensitiveOption);
  const auto m = shape.match(l);
  ASSERT_TRUE(m.hasMatch()) << l.toStdString();
  Stream s(env);
  QString name;
  lib.CSEDocXmlFileName(s.device, name);
  const auto crc = QRegularExpression(QStringLiteral("\\AE#\\d+#([0-9A-F]{8})\\.XML\\z")).match(name);
  ASSERT_TRUE(crc.hasMatch()) << name.toStdString();
  EXPECT_EQ(m.captured(1), crc.captured(1));
  EXPECT_TRUE(env.contains(("Id=\"" + m.captured(2) + "\"").toLatin1()));

  // A UID given replaces the envelope's Id.
  EXPECT_TRUE(line(env, QStringLiteral("{my-uid}")).endsWith(QLatin1String(";UID:{my-uid}")));
}

TEST_F(CardLine, ValuesTheLineQuotesOrRewrites) {
  // A received envelope may name its file with blanks (this program's writes "_" for them).
  QByteArray received = envelope(QStringLiteral("1"), QStringLiteral("my_file.pdf"));
  received.replace("FileName=\"my_file.pdf\"", "FileName=\"my file.pdf\"");
  EXPECT_TRUE(line(received).contains(QLatin1String(";\"FileName:my file.pdf\";"))) << line(received).toStdString();
  // Every "=" becomes ":", values included; a quote makes the pair quoted with the quote doubled.
  EXPECT_TRUE(line(envelope(QStringLiteral("a=b"), QStringLiteral("p.pdf"))).contains(QLatin1String(";DocNum:a:b;")));
  EXPECT_TRUE(line(envelope(QStringLiteral("N\"1"), QStringLiteral("p.pdf"))).contains(QLatin1String(";\"DocNum:N\"\"1\";")));
  // No card, no line.
  EXPECT_EQ(line("plain text"), QString());
  EXPECT_EQ(line("<?xml version=\"1.0\"?><TEDoc Id=\"x\"/>"), QString());
  // A bare card (no envelope) still gives its pairs, with no facts of an envelope.
  TEDocInfo card;
  card.DocType.DocTypeId = 3;
  card.SetDocDate(QStringLiteral("02.02.2024"));
  EXPECT_EQ(line(card.SaveToStream()),
            QStringLiteral("EDocCode:3;DomenFrom:0;DomenTo:0;DocDate:02.02.2024;DocNum:;CRC32:00000000;SignCount:0;FileName:;UID:"));
}

TEST_F(CardLine, LongLineGivesWayInTheFileStem) {
  const QString shortLine = line(envelope(QStringLiteral("1"), QStringLiteral("x.pdf")));
  const int stem = 1 + 300 - int(shortLine.size());
  const QString longName = QString(stem, QLatin1Char('x')) + QStringLiteral(".pdf");
  const QString l = line(envelope(QStringLiteral("1"), longName));
  EXPECT_EQ(l.size(), 255);
  EXPECT_TRUE(l.contains(QStringLiteral(";FileName:") + QString(stem - 45, QLatin1Char('x')) + QStringLiteral(".pdf;")))
      << l.toStdString();

  // When the stem is shorter than the excess it goes, and the line stays long: the UID is never cut.
  const QString number(300, QLatin1Char('9'));
  const QString tooLong = line(envelope(number, QStringLiteral("abc.pdf")));
  EXPECT_GT(tooLong.size(), 255);
  EXPECT_TRUE(tooLong.contains(QLatin1String(";FileName:.pdf;")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("UID:\\{[0-9A-F-]{36}\\}\\z"), QRegularExpression::CaseInsensitiveOption)
                  .match(tooLong)
                  .hasMatch());
}

TEST_F(CardLine, TheLongestNumberItHoldsFitsARealEnvelopeOfAnyNameAndOneMoreDoesNot) {
  int longest = 0;
  while (CardLineHoldsDocNum(QString(longest + 1, QLatin1Char('7')))) ++longest;
  EXPECT_GE(longest, 64) << "room for an ordinary outer number";
  const QString number(longest, QLatin1Char('7'));
  for (const QString& name : {QStringLiteral("TOrvaneReqDocCancel-55050.xml"), QString(200, QLatin1Char('n')) + ".xml"}) {
    const QString l = line(envelope(number, name, 83));
    EXPECT_LE(l.size(), 255) << l.toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral(";DocNum:") + number + u';'));
  }
  // Blanks become "_" and cost nothing; a ";" quotes the pair and costs two.
  EXPECT_TRUE(CardLineHoldsDocNum(QString(longest - 1, QLatin1Char('7')) + u' '));
  EXPECT_FALSE(CardLineHoldsDocNum(QString(longest - 1, QLatin1Char('7')) + u';'));
}

class CountingHook : public IContractsHook {
 public:
  void ApplyContractAnswer(QIODevice& stream) override {
    ++calls;
    seen = stream.readAll();
    if (fail) throw std::runtime_error("contracts refused");
  }
  int calls = 0;
  bool fail = false;
  QByteArray seen;
};

TEST_F(CardLine, ContractAnswersReachTheHookOnlyWhileMailIsRead) {
  CountingHook hook;
  IContractsHook* before = SetContractsHook(&hook);
  const QByteArray contract = envelope(QStringLiteral("K-1"), QStringLiteral("KI_1.xml"), 228);
  const QByteArray payment = envelope(QStringLiteral("1"), QStringLiteral("p.xml"), 1);
  EXPECT_FALSE(line(contract).isEmpty());
  EXPECT_EQ(hook.calls, 0) << "outside mail processing";
  MailFileProcessing = true;
  EXPECT_FALSE(line(payment).isEmpty());
  EXPECT_EQ(hook.calls, 0) << "not a contract";
  const QString withHook = line(contract);
  EXPECT_EQ(hook.calls, 1);
  EXPECT_EQ(hook.seen, contract);
  hook.fail = true;
  EXPECT_EQ(line(contract), withHook) << "a hook that throws still gives the line";
  EXPECT_EQ(hook.calls, 2);
  SetContractsHook(nullptr);
  EXPECT_EQ(line(contract), withHook) << "and so does no hook at all";
  SetContractsHook(before);
}

TEST_F(CardLine, SignaturesAreCountedFromTheLibrarysList) {
  const QByteArray env = envelope(QStringLiteral("1"), QStringLiteral("p.xml"));
  Stream s(env);
  EXPECT_EQ(CountEDocSigns(s.device, lib), 0);
  EXPECT_EQ(s.device.pos(), 0);
  EXPECT_EQ(CountEDocSigns(s.device, Vossel()), 0) << "without the library nothing is listed";
}

}  // namespace
