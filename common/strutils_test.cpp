#include "common/strutils.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

#include "tools/testsupport/testsupport.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

TEST(Words, ExtractWordSkipsDelimiterRuns) {
  struct {
    int n;
    const char* s;
    const char* delims;
    const char* word;
  } cases[] = {
      {2, "  a  b  ", " ", "b"}, {3, "  a  b  ", " ", ""},   {1, "  a  b  ", " ", "a"},
      {2, "x,;y", ",;", "y"},    {0, "a b", " ", ""},         {1, "", " ", ""},
      {2, "один два", " ", "два"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractWord(c.n, u8(c.s), u8(c.delims)), u8(c.word)) << c.s << " #" << c.n;
}

TEST(Words, ExtractQuotedWordCountsEmptyFieldsAndGroupsQuotes) {
  struct {
    int n;
    const char* s;
    const char* field;
  } cases[] = {
      {1, "a,b", "a"},          {2, "a,b", "b"},          {2, "a,,b", ""},
      {3, "a,,b", "b"},         {1, ",a", ""},            {2, ",a", "a"},
      {2, "x;'1,5';z", "1,5"},  {3, "x;'1,5';z", "z"},    {4, "a,b", ""},
      {1, " \"q;r\" ,s", "q;r"}, {1, "'a\",b", "'a\""},        {1, "'a,b", "'a,b"},
      {2, "a, b ", "b"},        {1, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractWordDef(c.n, u8(c.s)), u8(c.field)) << c.s << " #" << c.n;
}

TEST(Words, ExtractTokenCountsEmptyParts) {
  struct {
    const char* s;
    int n;
    const char* part;
  } cases[] = {{"a;b;c", 1, "a"}, {"a;b;c", 3, "c"}, {"a;b;c", 4, ""}, {"a;;c", 2, ""},
               {"a;;c", 3, "c"},  {"a;b", 0, ""},    {";", 2, ""},     {"", 1, ""}};
  for (const auto& c : cases) EXPECT_EQ(ExtractToken(u8(c.s), c.n, u';'), u8(c.part)) << c.s << " #" << c.n;
}

TEST(CommaText, SplitTable) {
  struct {
    const char* s;
    char delimiter;
    QStringList items;
  } cases[] = {
      {"a,b", ',', {"a", "b"}},
      {"  a , b  ", ',', {"a", "b"}},
      {"a b\tc", ',', {"a", "b", "c"}},
      {"\"x y\",z", ',', {"x y", "z"}},
      {"\"say \"\"hi\"\"\"", ',', {"say \"hi\""}},
      {"\"open", ',', {"open"}},
      {"a,,b", ',', {"a", "", "b"}},
      {"a,", ',', {"a", ""}},
      {"a;b,c", ';', {"a", "b,c"}},
      {"", ',', {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommaText(u8(c.s), QLatin1Char(c.delimiter)), c.items) << c.s;
  // A zero is a blank like any control character, not the start of an endless run of empty items.
  EXPECT_EQ(SplitCommaText(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QStringList({"a", "b"}));
}

TEST(QuotedText, EndsAfterItsClosingQuote) {
  const struct {
    const char* s;
    bool closed;
    const char* text;
    qsizetype end;
  } cases[] = {
      {"'it''s' x", true, "it's", 7},
      {"\"a\"\"\"", true, "a\"", 5},
      {"''", true, "", 2},
      {"'open", false, "open", 5},
  };
  for (const auto& c : cases) {
    qsizetype i = 0;
    QString text;
    EXPECT_EQ(ReadQuotedText(QString::fromLatin1(c.s), i, text), c.closed) << c.s;
    EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.s;
    EXPECT_EQ(i, c.end) << c.s;
  }
}

TEST(CommaText, JoinQuotesWhatSplitWouldBreak) {
  const QStringList items = {"K1", "a b,", "", "say \"hi\"", u8("Ключ")};
  const QString text = JoinCommaText(items);
  EXPECT_EQ(text, u8("K1,\"a b,\",,\"say \"\"hi\"\"\",Ключ"));
  EXPECT_EQ(SplitCommaText(text), items);
  EXPECT_EQ(JoinCommaText({"a,b", "c;d"}, u';'), QStringLiteral("a,b;\"c;d\""));
}

TEST(CommaText, OneEmptyItemAsTwoQuotesOnRequest) {
  EXPECT_EQ(JoinCommaText({QString()}), "");
  EXPECT_EQ(JoinCommaText({QString()}, u',', SingleEmptyItem::AsQuotes), "\"\"");
  EXPECT_EQ(SplitCommaText("\"\""), QStringList{QString()});
  EXPECT_EQ(JoinCommaText({QString(), "a"}, u',', SingleEmptyItem::AsQuotes), ",a");
  EXPECT_EQ(JoinCommaText({}, u',', SingleEmptyItem::AsQuotes), "");
}

TEST(CommaText, ValuesByNameInAnyLetterCase) {
  QStringList items = {"PacketNumber=5", u8("Ключ=первый"), u8("ключ=второй"), "NoValue", "Empty=", "A=b=c"};
  EXPECT_EQ(CommaTextValue(items, "packetnumber"), "5");
  EXPECT_EQ(CommaTextValue(items, u8("КЛЮЧ")), u8("первый")) << "the first match wins";
  EXPECT_EQ(CommaTextValue(items, "NoValue"), "") << "an item without \"=\" has no name";
  EXPECT_EQ(IndexOfCommaTextName(items, "NoValue"), -1);
  EXPECT_EQ(IndexOfCommaTextName(items, "empty"), 4);
  EXPECT_EQ(CommaTextValue(items, "a"), "b=c");
  SetCommaTextValue(items, "PACKETNUMBER", "6");
  SetCommaTextValue(items, "New", "x");
  EXPECT_EQ(items, (QStringList{"PACKETNUMBER=6", u8("Ключ=первый"), u8("ключ=второй"), "NoValue", "Empty=", "A=b=c", "New=x"}));
}

TEST(Numbers, StrToIntDefAndTrimBlanks) {
  const std::pair<const char*, int> cases[] = {{"0012", 12}, {"  -7", -7}, {"$1F", 31}, {"12 ", 99}, {"", 99}, {"1x", 99},
                                                {"2147483647", 2147483647}, {"2147483648", 99}};
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToIntDef(QString::fromLatin1(text), 99), value) << text;
  EXPECT_EQ(TrimBlanks(QStringLiteral("\r\n\t a b \x01")), "a b");
  EXPECT_EQ(TrimBlanks(QStringLiteral(" \r\n")), "");
}

TEST(Words, CountAndReplace) {
  EXPECT_EQ(CountChar("a;b;;c", u';'), 3);
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceAll("aXa", "x", "y"), "aXa");  // letter case counts
  EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");
  EXPECT_EQ(ReplaceAll("a.b.c", ".", ".."), "a..b..c");
}

TEST(Wildcard, MatchTable) {
  struct {
    const char* text;
    const char* mask;
    bool match;
  } cases[] = {
      {"ABCD", "AB", true},               // a used-up mask matches a prefix
      {"REPORT.TXT.BAK", "*.BAK", false},  // the star stops at the first full stop
      {"abc", "A*", true},                {"абв", "АБВ", false},  // only Latin letters change case
      {"абв", "абв", true},               {"report.txt", "*.TXT", true},
      {"report.txt", "*.DOC", false},     {"file1.dat", "FILE?.DAT", true},
      {"AB", "AB?", true},                // "?" matches past the end
      {"AB", "ABC", false},               {"", "*", true},
      {"", "", true},                     {"", "A", false},
      {"AB", "*C", false},                {"AB", "*B", true},
      {"E#24000#0A1B.XML", "E#*.XML", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchWildcard(u8(c.text), u8(c.mask)), c.match) << c.text << " ~ " << c.mask;
}

TEST(Quotes, SingleCharacterRoutines) {
  EXPECT_EQ(UnquoteStr("  \"abc\"\t"), "abc");
  EXPECT_EQ(UnquoteStr("'abc\""), "'abc\"");
  EXPECT_EQ(UnquoteStr("\""), "\"");
  EXPECT_EQ(UnquoteStr("''"), "");
  EXPECT_EQ(StripQuotes("'abc'"), "abc");
  EXPECT_EQ(StripQuotes("'abc"), "abc");
  EXPECT_EQ(TrimChar("/", u'/'), "");
  EXPECT_EQ(TrimChar("//a//", u'/'), "/a/");
  EXPECT_EQ(RemoveChar("a-b-c", u'-'), "abc");
  EXPECT_EQ(RemoveChar(QString(70000, u'x') + "-", u'-'), QString(70000, u'x'));
  EXPECT_EQ(AddTrailingChar("", u'\\'), "");
  EXPECT_EQ(AddTrailingChar("a\\", u'\\'), "a\\");
  EXPECT_EQ(AddTrailingChar("a", u'\\'), "a\\");
  EXPECT_EQ(ReplicateChar(u'x', 3), "xxx");
  EXPECT_EQ(ReplicateChar(u'x', -1), "");
  EXPECT_EQ(PadLeft("12345", u'0', 3), "123");
  EXPECT_EQ(PadLeft("12", u'0', 5), "00012");
  EXPECT_EQ(LeftPadChar("12345", u'0', 3), "12345");
  EXPECT_EQ(LeftPadChar("7", u'0', 3), "007");
}

TEST(NumberTexts, HexAndIntegerTests) {
  EXPECT_EQ(HexToIntDef("1G", 7), 7);
  EXPECT_EQ(HexToInt(""), 0);
  EXPECT_EQ(HexToInt("ff"), 255);
  EXPECT_EQ(HexToInt("FFFFFFFF"), -1);
  EXPECT_EQ(HexToInt("123456789"), 0x23456789);  // the highest digit shifts out

  struct {
    const char* s;
    bool integer;
  } ints[] = {{"123", true},  {"-123", true},        {"+5", true},          {"$1F", true},
              {"0x1f", true}, {"2147483647", true},  {"2147483648", false}, {"-2147483648", true},
              {"", false},    {"12a", false},        {"1.5", false},        {"$", false},
              {" 7", true},   {"7 ", false},         {"$FFFFFFFF", true},   {"$100000000", false}};
  for (const auto& c : ints) EXPECT_EQ(IsInteger(c.s), c.integer) << c.s;

  struct {
    const char* s;
    bool number, decimal;
  } nums[] = {{"-", true, true},     {"5-", false, false},  {"", false, false},   {"123", true, true},
              {"12,5", false, true}, {",5", false, false},  {"12,", false, false}, {"1,2,3", false, false},
              {"-1,5", false, true}, {"1.5", false, false}, {"+1", false, false}};
  for (const auto& c : nums) {
    EXPECT_EQ(IsNumber(c.s), c.number) << c.s;
    EXPECT_EQ(IsDecimalNumber(c.s), c.decimal) << c.s;
  }

  struct {
    const char* s;
    bool whole;
  } wholes[] = {{"0", true},   {"-41", true}, {"007", true}, {"-", false},   {"", false},
                {"5-", false}, {"+5", false}, {" 5", false}, {"1.5", false}, {"--1", false},
                {"\u0663", false}};  // an Arabic-Indic three is no digit of a key
  for (const auto& c : wholes) EXPECT_EQ(IsWholeNumber(u8(c.s)), c.whole) << c.s;
}

TEST(Quotes, StoredTextLiterals) {
  EXPECT_EQ(CurlyDoubleQuotes(u8("say \"да\"")), u8("say \u201dда\u201d"));
  EXPECT_EQ(QuotedSqlText(u8("O'Neil \"и\" ''")), u8("'O''Neil \u201dи\u201d '''''"));
  EXPECT_EQ(QuotedSqlText(""), "''");
}

TEST(NumberTexts, NormaliseAndGroup) {
  EXPECT_EQ(NormalizeNumberText("1 234.56"), "1234,56");
  EXPECT_EQ(NormalizeNumberText(".5"), ",5");
  EXPECT_EQ(NormalizeNumberText(u8("1\u00a0234'5")), "1234,5");
  TFormatSettings point = FormatSettings();
  point.DecimalSeparator = u'.';
  EXPECT_EQ(NormalizeNumberTextFS(",5", point), "0.5");
  EXPECT_EQ(NormalizeNumberTextFS("1,234", point), "1.234");

  struct {
    const char* s;
    const char* text;
  } money[] = {{"1234567", "1 234 567,00"}, {"123,5", "123,50"}, {"-123", "- 123,00"},
               {"0,123", "0,123"},          {"", ",00"},         {"1000,05", "1 000,05"}};
  for (const auto& c : money) EXPECT_EQ(FormatMoneyText(c.s, u','), u8(c.text)) << c.s;

  EXPECT_EQ(GroupFromRight("1234567", u',', 3), "1 234 567");
  EXPECT_EQ(GroupFromRight("123456", u',', 3), "123 456");
  EXPECT_EQ(SplitIntoGroups("1234567", 3), "123 456 7");
  EXPECT_EQ(SplitIntoGroups(" 123456 ", 3), "123 456");
  EXPECT_EQ(SplitIntoGroups(" 12 34 ", 3), " 12 34 ");
}

TEST(StreamsAndFiles, TextRoundTripsThroughWindows1251) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  buffer.write("old content that is longer");
  StrToStream(u8("Привет"), buffer);
  EXPECT_EQ(buffer.pos(), 0);
  EXPECT_EQ(buffer.data(), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"));
  buffer.seek(3);
  EXPECT_EQ(StreamToStr(buffer), u8("Привет"));

  testsupport::TempDir dir;
  ASSERT_TRUE(SaveStrToFile(u8("Счёт"), dir.file("a.txt")));
  ASSERT_TRUE(SaveStrToFile(u8("ab"), dir.file("a.txt")));
  EXPECT_EQ(dir.read("a.txt"), QByteArray("ab"));
  EXPECT_FALSE(SaveStrToFile("x", dir.file("missing/a.txt")));
}

TEST(StreamsAndFiles, ReadStreamToDelim) {
  QBuffer buffer;
  buffer.setData("first line\r\nsecond\r\n");
  buffer.open(QIODevice::ReadOnly);
  QByteArray text;
  ASSERT_TRUE(ReadStreamToDelim(&buffer, "\r\n", true, text));
  EXPECT_EQ(text, "first line\r\n");
  EXPECT_EQ(buffer.pos(), 12);
  ASSERT_TRUE(ReadStreamToDelim(&buffer, "\r\n", false, text));
  EXPECT_EQ(text, "second\r\n");
  EXPECT_FALSE(ReadStreamToDelim(&buffer, "\r\n", false, text));
  EXPECT_TRUE(text.isEmpty());

  // A failed attempt consumes its bytes: "\r\r\n" holds no match found this way.
  QBuffer tricky;
  tricky.setData("ab\r\r\nc");
  tricky.open(QIODevice::ReadOnly);
  EXPECT_FALSE(ReadStreamToDelim(&tricky, "\r\n", true, text));
  EXPECT_EQ(tricky.pos(), tricky.size());

  QBuffer shortStream;
  shortStream.setData("\r\n");
  shortStream.open(QIODevice::ReadOnly);
  EXPECT_FALSE(ReadStreamToDelim(&shortStream, "\r\n", true, text));  // delimiter not shorter
  EXPECT_FALSE(ReadStreamToDelim(nullptr, "\r\n", true, text));
  EXPECT_FALSE(ReadStreamToDelim(&buffer, "", true, text));
}

TEST(StrUtils, SafeAttachmentNamesStayInTheFolder) {
  const struct {
    QString name, safe;
  } cases[] = {
      {QStringLiteral("счет.pdf"), QStringLiteral("счет.pdf")},
      {QStringLiteral("../../x.pdf"), QStringLiteral("x.pdf")},
      {QStringLiteral("/etc/x"), QStringLiteral("x")},
      {QStringLiteral("a\\..\\b.pdf"), QStringLiteral("b.pdf")},
      {QStringLiteral(".."), QString()},
      {QStringLiteral("."), QString()},
      {QStringLiteral("dir/"), QString()},
      {QStringLiteral("a\tb\nc\x01.pdf"), QStringLiteral("abc.pdf")},
      {QStringLiteral(".\x02."), QString()},
      {QStringLiteral("...pdf"), QStringLiteral("...pdf")},
      {QStringLiteral("C:\\a\\b.pdf"), QStringLiteral("b.pdf")},
      {QStringLiteral("~/.profile"), QStringLiteral(".profile")},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeAttachmentName(c.name), c.safe) << c.name.toStdString();
}

}  // namespace
