// The bit-string helpers, the prepared report's patch and the register markup.
#include <gtest/gtest.h>

#include <QFile>

#include "common/codec.h"
#include "tools/testsupport/testsupport.h"
#include "viewer/bit_strings.h"
#include "viewer/report_patch.h"
#include "viewer/tx_data.h"

namespace {

using namespace lumbrel;

TEST(BitStrings, AsDefined) {
  const struct {
    std::int32_t value;
    const char* bits;
  } ints[] = {{0, ""},
              {5, "00000101"},
              {255, "11111111"},
              {256, "0000000100000000"},
              {3500, "0000110110101100"},
              {66500, "000000010000001111000100"},
              {-1, "11111111111111111111111111111111"},
              {0x00010000, "000000010000000000000000"}};
  for (const auto& c : ints) {
    EXPECT_EQ(IntToBitStr(c.value), QLatin1String(c.bits)) << c.value;
    EXPECT_EQ(BitStrToInt(QLatin1String(c.bits)), c.value) << c.bits;
  }
  const struct {
    const char* bits;
    int byte;
  } bytes[] = {{"", 0}, {"1", 1}, {"101", 5}, {"11111111", 255}, {"0000110110101100", 13}, {"10101100", 172}, {"1x1", 5}};
  for (const auto& c : bytes) EXPECT_EQ(BitStrToByte(QLatin1String(c.bits)), c.byte) << c.bits;
  EXPECT_EQ(ByteToBitStr(0), "00000000");
  EXPECT_EQ(ByteToBitStr(172), "10101100");
  EXPECT_EQ(BitStrToInt(QStringLiteral("1") + QString(32, u'0')), 0);  // the 33rd digit is pushed out
}

const QByteArray kOld("\x55\x55\x85\x41\x1C\xC7\xB1\x41", 8);
const QByteArray kNew("\x55\x95\xDB\x41\x5F\x42\xDB\x41", 8);

TEST(PatchReportFile, ReplacesThePairInLongRuns) {
  testsupport::TempDir dir;
  const QByteArray tail(12, 'z');
  const struct {
    const char* name;
    QByteArray before, after;
  } rows[] = {
      {"twice in one run", "head" + kOld + "mid" + kOld + tail, "head" + kNew + "mid" + kNew + tail},
      {"in two runs", "ab" + kOld + QByteArray(1, '\0') + "cd" + kOld + tail,
       "ab" + kNew + QByteArray(1, '\0') + "cd" + kNew + tail},
      {"without the pattern", "just a report" + QByteArray(1, '\0') + tail, "just a report" + QByteArray(1, '\0') + tail},
      {"cut by a zero", "ab" + kOld.left(4) + QByteArray(1, '\0') + kOld.mid(4) + tail,
       "ab" + kOld.left(4) + QByteArray(1, '\0') + kOld.mid(4) + tail},
      {"in the last ten bytes", QByteArray(20, 'a') + QByteArray(1, '\0') + kOld + "x",
       QByteArray(20, 'a') + QByteArray(1, '\0') + kOld + "x"},
      {"a run of the pattern alone", QByteArray(1, '\0') + kOld + QByteArray(1, '\0') + tail,
       QByteArray(1, '\0') + kNew + QByteArray(1, '\0') + tail},
      {"empty file", QByteArray(), QByteArray()},
  };
  for (const auto& row : rows) {
    dir.write(QStringLiteral("r.qrp"), row.before);
    EXPECT_TRUE(PatchReportFile(dir.file(QStringLiteral("r.qrp")))) << row.name;
    EXPECT_EQ(dir.read(QStringLiteral("r.qrp")), row.after) << row.name;
  }
  EXPECT_FALSE(PatchReportFile(dir.file(QStringLiteral("missing.qrp"))));
  EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("missing.qrp"))));
  EXPECT_FALSE(PatchReportFile(dir.path()));
  dir.write(QStringLiteral("ro.qrp"), "ab" + kOld + tail);
  QFile::setPermissions(dir.file(QStringLiteral("ro.qrp")), QFile::ReadOwner);
  if (!QFile(dir.file(QStringLiteral("ro.qrp"))).open(QIODevice::ReadWrite)) {  // root may write anyway
    EXPECT_FALSE(PatchReportFile(dir.file(QStringLiteral("ro.qrp"))));
  }
}

QByteArray cp(const char16_t* text) { return win1251::fromUnicode(QStringView(text)); }

TEST(BuildTXData, RegisterAndDirectory) {
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<EDocument>\r\n  <DocBody>\r\n    ";
  const QByteArray rest = "\r\n  </DocBody>\r\n</EDocument>\r\n";
  const QByteArray text = head + "<TEXT>" + cp(u"строка 1\r\nстрока 2\r\nитого 3") + "</TEXT>" + rest;
  const QByteArray lines = cp(u"строка 1</Lines></TR><TR><Lines>строка 2</Lines></TR><TR><Lines>итого 3");
  const QByteArray expected =
      head + "<TXData><Addressee>" + cp(u"ГУ «Школа № 5»") +
      "</Addressee><EDocFile FileName=\"SPFR\">1==</EDocFile><Shs><Sh><Lines>" +
      cp(u"РЕЕСТР </Lines></Sh><Sh><Lines>финансирования выплат пенсий и пособий за счет средств ФСЗН</Lines></Sh><Sh><Lines>"
         u"№ 15 от  01.02.2026</Lines></Sh><Sh><Lines>Фонд</Lines></Sh></Shs><Txs><TR><Lines>") +
      lines + "</Lines></TR></Txs></TXData>" + rest;
  EXPECT_EQ(BuildTXData(text, QStringLiteral("ГУ «Школа № 5»"), QStringLiteral("SPFR0001.TXT"), QStringLiteral("15"),
                        QStringLiteral("01.02.2026"), QStringLiteral("Фонд")),
            expected);

  const QByteArray directory =
      BuildTXData(head + "<TEXT>a</TEXT>" + rest, QString(), QStringLiteral("SPFS77.txt"), QString(), QString(), QString());
  EXPECT_TRUE(directory.contains("<EDocFile FileName=\"SPFS\">1==</EDocFile><Shs><Sh><Lines>" +
                                 cp(u"СПРАВОЧНИК получателей средств ФСЗН</Lines></Sh><Sh><Lines>№  от  </Lines>")));
  EXPECT_TRUE(directory.contains("<Txs><TS><Lines>a</Lines></TS></Txs></TXData>"));
  EXPECT_FALSE(directory.contains(cp(u"РЕЕСТР")));
}

TEST(BuildTXData, NotesAndText) {
  const QByteArray head = "<EDocument><DocBody><TEXT>x</TEXT>";
  const auto build = [](const QByteArray& text, const QString& addressee = QString()) {
    return BuildTXData(text, addressee, QStringLiteral("SPFR1"), QStringLiteral("1"), QStringLiteral("d"), QStringLiteral("s"));
  };
  const QByteArray withNote = build(head + "\r\n<Note>first#second#</Note>\r\n</DocBody></EDocument>");
  EXPECT_TRUE(
      withNote.endsWith("</TXData>\r\n<Notes><Note><Lines>first</Lines></Note><Note><Lines>second</Lines></Note><Note>"
                        "<Lines></Lines></Note></Notes>\r\n</DocBody></EDocument>"))
      << withNote.toStdString();
  EXPECT_TRUE(build(head + "\r\n<Note/>\r\n</DocBody></EDocument>").endsWith("</TXData>\r\n<Note/>\r\n</DocBody></EDocument>"));
  EXPECT_TRUE(build(head + "<Note></Note></DocBody>").endsWith("</TXData><Note></Note></DocBody>"));
  EXPECT_TRUE(build(head + "<Note>open</DocBody>").endsWith("</TXData><Note>open</DocBody>"));
  // Without a TEXT element nothing changes; a name cannot break the markup.
  EXPECT_EQ(build("<EDocument><DocBody><EDI/></DocBody></EDocument>"), "<EDocument><DocBody><EDI/></DocBody></EDocument>");
  EXPECT_TRUE(build(head + "</DocBody>", QStringLiteral("A & B <C>")).contains("<Addressee>A &amp; B &lt;C&gt;</Addressee>"));
}

}  // namespace
