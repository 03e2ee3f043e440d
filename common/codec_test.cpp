#include "common/codec.h"
#include "common/colour.h"
#include "common/crc.h"
#include "common/encodable.h"
#include "common/msgbox.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include "tools/testsupport/testsupport.h"

TEST(Win1251, EveryByteRoundTrips) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(char(b));
  EXPECT_EQ(win1251::fromUnicode(win1251::toUnicode(all)), all);
}

TEST(Win1251, KnownCharacters) {
  EXPECT_EQ(win1251::toUnicode(QByteArray("\xC0\xFF\xA8\xB8\xB9\x94", 6)), QString::fromUtf8("АяЁё№”"));
  EXPECT_EQ(win1251::fromUnicode(QString::fromUtf8("Привет")), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"));
  // Outside the code page
  EXPECT_EQ(win1251::fromUnicode(QString::fromUtf8("a€漢")), QByteArray("a\x88?"));
}

TEST(Win1251, TheCharactersItCannotCarryAreNamedOnceInTheirOrder) {
  const QString pasted = QStringLiteral("Zürich ő ł € № 中 😀 ü ?");
  EXPECT_EQ(win1251::unencodable(pasted), QStringLiteral("üőł中😀"));
  EXPECT_EQ(win1251::unencodable(QStringLiteral("Оплата № 5 € ‰ «ёЁ» ?")), QString());
  EXPECT_EQ(win1251::unencodableMessage(QStringLiteral("Назначение платежа"), pasted),
            QStringLiteral("Поле \"Назначение платежа\" содержит знаки, которых нет в кодировке windows-1251: ü ő ł 中 😀. "
                           "Замените их: такой текст нельзя ни сохранить, ни отправить."));
  EXPECT_EQ(win1251::unencodableMessage(QStringLiteral("x"), QStringLiteral("Оплата")), QString());
}

TEST(Cp866, EveryByteAsTheDosCodePageHasIt) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(char(b));
  const QString text = cp866::toUnicode(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(text.left(128), QString::fromLatin1(all.left(128)));
  EXPECT_EQ(cp866::toUnicode(QByteArray("\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1\xFC", 9)), QString::fromUtf8("АЯапряЁё№"));
  EXPECT_EQ(cp866::toUnicode(QByteArray("\xB0\xC4\xDB\xDF\xFF", 5)), QString::fromUtf8("░─█▀\u00A0"));
}

TEST(AnsiCase, CyrillicAndLatin) {
  EXPECT_EQ(AnsiUpperCase(QString::fromUtf8("абвёz")), QString::fromUtf8("АБВЁZ"));
  EXPECT_TRUE(AnsiSameText(QString::fromUtf8("Счёт"), QString::fromUtf8("СЧЁТ")));
  EXPECT_FALSE(AnsiSameText(QString::fromUtf8("Счёт"), QString::fromUtf8("Счет")));
  EXPECT_LT(AnsiCompareText(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
}

TEST(Colour, BgrLayout) {
  EXPECT_EQ(ColorFromBGR(0x00FF0000), QColor(0, 0, 255));
  EXPECT_EQ(ColorToBGR(QColor(1, 2, 3)), 0x00030201u);
}

TEST(StreamCrc, GroupsOfFour) {
  const unsigned char eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::uint32_t first = CrcStep(eight, 4, 0);
  EXPECT_EQ(StreamCRC32All(QByteArray(reinterpret_cast<const char*>(eight), 8)), CrcStep(eight + 4, 4, first));
  // Six bytes: the second group is bytes 5, 6 followed by bytes 3, 4 of the first group.
  const unsigned char second[] = {5, 6, 3, 4};
  QByteArray six(reinterpret_cast<const char*>(eight), 6);
  EXPECT_EQ(StreamCRC32All(six), CrcStep(second, 4, first));
  QBuffer buf(&six);
  buf.open(QIODevice::ReadOnly);
  EXPECT_EQ(StreamCRC32All(buf), StreamCRC32All(six));
  EXPECT_EQ(StreamCRC32All(QByteArray()), 0u);
  // Fewer than four bytes: the group is filled with zeros.
  const unsigned char padded[] = {'A', 0, 0, 0};
  EXPECT_EQ(StreamCRC32All(QByteArray("A")), CrcStep(padded, 4, 0));
}

TEST(StreamCrc, StepByHand) {
  // One step over four zero bytes with previous value 0 from r = FFFFFFFF: eight shifts
  // through the table; T[1] is the polynomial itself.
  const unsigned char zero[] = {0, 0, 0, 0};
  std::uint32_t r = 0xFFFFFFFFu;
  for (int i = 0; i < 8; ++i) {
    std::uint32_t t = r >> 24 << 24;
    for (int k = 0; k < 8; ++k) t = (t & 0x80000000u) ? (t << 1) ^ 0x04C11DB7u : (t << 1);
    r = t ^ (r << 8);
  }
  EXPECT_EQ(CrcStep(zero, 4, 0), r);
  EXPECT_EQ(Crc32(QByteArray("123456789")), 0xCBF43926u);
}

TEST(MsgBox, TextGetsTwoBlanksAndAnswerComesFromHandler) {
  testsupport::MessageBoxAnswerer answerer(mb::IDNO);
  EXPECT_FALSE(AskYesNo(QStringLiteral("Удалить?"), QString(), true));
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].text, QStringLiteral("Удалить?  "));
  EXPECT_EQ(answerer.asked()[0].flags, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
}
