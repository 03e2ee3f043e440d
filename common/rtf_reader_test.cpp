// The RTF reader of message bodies: text, code-page bytes and Unicode characters, character
// formatting and the destinations it passes over.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "common/rtf_reader.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

struct TextRun {
  QString text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  double points = 0;  // 0: not set
  QColor foreground;  // invalid: not set
  QColor background;
};

// The runs of the document in order; a block boundary is a run "\n".
QList<TextRun> Runs(const QTextDocument& doc) {
  QList<TextRun> runs;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b != doc.begin()) {
      TextRun br;
      br.text = QStringLiteral("\n");
      runs.append(br);
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat c = f.charFormat();
      TextRun r;
      r.text = f.text();
      r.bold = c.fontWeight() == QFont::Bold;
      r.italic = c.fontItalic();
      r.underline = c.fontUnderline();
      r.points = c.hasProperty(QTextFormat::FontPointSize) ? c.fontPointSize() : 0.0;
      if (c.hasProperty(QTextFormat::ForegroundBrush)) r.foreground = c.foreground().color();
      if (c.hasProperty(QTextFormat::BackgroundBrush)) r.background = c.background().color();
      runs.append(r);
    }
  }
  return runs;
}

QString Text(const QByteArray& rtf) {
  QTextDocument doc;
  EXPECT_TRUE(LoadRtf(doc, rtf)) << rtf.toStdString();
  // The raw text keeps no-break blanks and line separators; paragraphs end in "\n".
  return doc.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

TEST(LoadRtf, CodePageTextBoldColoursAndParagraphs) {
  testsupport::EnsureApplication();
  // "Уважаемый клиент!" in bold red, then a paragraph on a blue background in 14 points.
  const QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Tahoma;}}\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
      "\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs20 \\'d3\\'e2\\'e0\\'e6\\'e0\\'e5\\'ec\\'fb\\'e9 \\'ea\\'eb\\'e8\\'e5\\'ed\\'f2!"
      "\\cf0\\b0\\par\n"
      "\\cb2\\fs28 \\'cf\\'eb\\'e0\\'f2\\'b8\\'e6 \\i \\'ef\\'f0\\'e8\\'ed\\'ff\\'f2\\i0 .\\par\n}";
  QTextDocument doc;
  ASSERT_TRUE(LoadRtf(doc, rtf));
  EXPECT_EQ(doc.toPlainText(), u8("Уважаемый клиент!\nПлатёж принят.\n"));
  const QList<TextRun> runs = Runs(doc);
  ASSERT_EQ(runs.size(), 6);
  EXPECT_EQ(runs[0].text, u8("Уважаемый клиент!"));
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].foreground, QColor(255, 0, 0));
  EXPECT_EQ(runs[0].points, 10.0);
  EXPECT_FALSE(runs[0].background.isValid());
  EXPECT_EQ(runs[2].text, u8("Платёж "));
  EXPECT_FALSE(runs[2].bold);
  EXPECT_FALSE(runs[2].foreground.isValid()) << "\\cf0 is the default colour";
  EXPECT_EQ(runs[2].background, QColor(0, 0, 255));
  EXPECT_EQ(runs[2].points, 14.0);
  EXPECT_EQ(runs[3].text, u8("принят"));
  EXPECT_TRUE(runs[3].italic);
  EXPECT_EQ(runs[4].text, u8("."));
  EXPECT_FALSE(runs[4].italic);
}

TEST(LoadRtf, GroupsKeepTheirFormattingToThemselves) {
  testsupport::EnsureApplication();
  QTextDocument doc;
  ASSERT_TRUE(LoadRtf(doc, "{\\rtf1 a{\\b\\ul b{\\i c}}d\\ul e\\ulnone f\\b g\\plain h}"));
  const QList<TextRun> runs = Runs(doc);
  QStringList shape;
  for (const TextRun& r : runs)
    shape << r.text + u':' + (r.bold ? u'b' : u'-') + (r.italic ? u'i' : u'-') + (r.underline ? u'u' : u'-');
  EXPECT_EQ(shape, (QStringList{"a:---", "b:b-u", "c:biu", "d:---", "e:--u", "f:---", "g:b--", "h:---"}));
}

TEST(LoadRtf, TextAndItsEscapes) {
  testsupport::EnsureApplication();
  const struct {
    const char* name;
    QByteArray rtf;
    QString text;
  } cases[] = {
      {"unicode with a ? fallback", "{\\rtf1 \\u1071?\\u-3913?!}", u8("Я\uF0B7!")},
      {"unicode with a code-page fallback", "{\\rtf1\\uc1 \\u1071\\'dfb}", u8("Яb")},
      {"two fallback characters", "{\\rtf1\\uc2 \\u9786\\'3a\\'29x}", u8("☺x")},
      {"no fallback", "{\\rtf1\\uc0 \\u9786 x}", u8("☺x")},
      {"fallback ends with its group", "{\\rtf1\\uc3 {\\u9786 a}bc}", u8("☺bc")},
      {"escaped characters", "{\\rtf1 a\\{b\\}c\\\\d\\~e}", u8("a{b}c\\d\u00A0e")},
      {"line break and tab", "{\\rtf1 a\\line b\\tab c}", u8("a\u2028b\tc")},
      {"raw code-page bytes", QByteArray("{\\rtf1 \xc4\xe0}"), u8("Да")},
      {"line ends in the source are no text", "{\\rtf1 a\r\nb\nc}", u8("abc")},
      {"the blank after a control word is its end", "{\\rtf1\\b  x}", u8(" x")},
      {"font table and style sheet", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Tahoma;}}{\\stylesheet{\\s0 Normal;}}x}", u8("x")},
      {"a picture with binary data", "{\\rtf1 a{\\pict\\pngblip\\bin4 }}{{ 89504e}b}", u8("ab")},
      {"starred destinations", "{\\rtf1{\\*\\generator Riched20;}{\\*\\unknownthing {nested} text}x}", u8("x")},
      {"info", "{\\rtf1{\\info{\\title T}{\\author A}}x}", u8("x")},
      {"unknown control words", "{\\rtf1\\viewkind4\\lang1049\\sa200 x}", u8("x")},
      {"a field shows its result", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}}", u8("link")},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.rtf), c.text) << c.name;
}

TEST(LoadRtf, WhatIsNoRtfLeavesTheDocumentEmpty) {
  testsupport::EnsureApplication();
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("old"));
  EXPECT_FALSE(LoadRtf(doc, "plain text"));
  EXPECT_TRUE(doc.isEmpty());
  EXPECT_FALSE(LoadRtf(doc, QByteArray()));
  // Damaged RTF is read as far as it goes, without reading past its end.
  EXPECT_EQ(Text("{\\rtf1 abc\\'d"), u8("abc"));
  EXPECT_EQ(Text("{\\rtf1 abc}}}{"), u8("abc"));
  EXPECT_EQ(Text("{\\rtf1 a\\bin99"), u8("a"));
  EXPECT_EQ(Text("{\\rtf1 x\\"), u8("x"));
}

}  // namespace
