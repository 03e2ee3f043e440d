#include "common/winutils.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "common/format.h"
#include "common/process_fake.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(GroupControls, EnablingRestoresOnlyWhatDisablingSwitchedOff) {
  QWidget panel;
  auto* a = new QLineEdit(&panel);
  auto* b = new QLineEdit(&panel);
  auto* inner = new QLineEdit(a);  // not a direct child
  b->setEnabled(false);
  ControlList list;
  EnableGroupControls(&panel, false, &list);
  EXPECT_FALSE(a->isEnabled());
  EXPECT_EQ(list.size(), 1);
  EnableGroupControls(&panel, true, &list);
  EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(inner->isEnabled());
  EXPECT_TRUE(list.isEmpty());
  EnableGroupControls(&panel, true);
  EXPECT_TRUE(b->isEnabled());
}

TEST(Windows, FocusLabelAndCentring) {
  QWidget form;
  auto* edit = new QLineEdit(&form);
  auto* other = new QLineEdit(&form);
  auto* label = new QLabel(QStringLiteral("&Name"), &form);
  label->setBuddy(edit);
  EXPECT_EQ(FindFocusLabel(edit), label);
  EXPECT_EQ(FindFocusLabel(other), nullptr);
  EXPECT_EQ(FindFocusLabel(nullptr), nullptr);

  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget big;
  big.resize(area.width() + 400, area.height() + 400);
  CenterFormInWorkArea(&big);
  EXPECT_EQ(big.pos(), QPoint(0, 0));
  QWidget small;
  small.resize(100, 60);
  CenterFormInWorkArea(&small);
  EXPECT_EQ(small.frameGeometry().left(), area.left() + (area.width() - small.frameGeometry().width()) / 2);
}

TEST(Windows, FadesEndFullyOutAndIn) {
  QWidget form;
  FadeOutForm(&form, 100);  // 255, 155, 55, then 0
  EXPECT_DOUBLE_EQ(form.windowOpacity(), 0.0);
  FadeInForm(&form, 100);
  EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);
  EXPECT_TRUE(form.isVisible());
  FadeOutForm(&form, 0);  // would never end with a step of 0
  EXPECT_DOUBLE_EQ(form.windowOpacity(), 0.0);
}

TEST(Windows, WaitingKeepsEventsFlowing) {
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  QElapsedTimer clock;
  clock.start();
  WaitMs(30);
  EXPECT_GE(clock.elapsed(), 30);
  EXPECT_TRUE(fired);

  // Pumping paints leaves every other pending event where it is.
  bool other = false;
  QTimer::singleShot(0, [&] { other = true; });
  QWidget form;
  form.show();
  form.update();
  PumpPaintMessages();
  EXPECT_FALSE(other);
  QCoreApplication::processEvents();
  EXPECT_TRUE(other);
}

TEST(Windows, ShellExecuteRunsProgramsAndOpensDocuments) {
  RecordingProcessLayer processes;
  testsupport::TempDir dir;
  dir.write("report.xls", "x");
  EXPECT_GT(ShellExecuteFile(dir.file("report.xls"), QString(), QString(), 1), 32);
  EXPECT_GT(ShellExecuteFile("/bin/echo", "\"a b\" 'c\"d'", dir.path(), 1), 32);
  EXPECT_EQ(ShellExecuteFile(dir.file("missing.txt"), QString(), QString(), 1), 2);
  ASSERT_EQ(processes.calls.size(), 2);
  EXPECT_EQ(processes.calls[0].kind, "open");
  EXPECT_EQ(processes.calls[0].program, dir.file("report.xls"));
  EXPECT_EQ(processes.calls[1].kind, "start");
  EXPECT_EQ(processes.calls[1].arguments, QStringList({"a b", "c\"d"}));
  EXPECT_EQ(processes.calls[1].folder, dir.path());
}

TEST(Lists, ComboIdAndQuarter) {
  QComboBox combo;
  EXPECT_EQ(ComboSelectedId(&combo), -1);
  combo.addItem("a", 17);
  combo.addItem("b", 23);
  combo.setCurrentIndex(1);
  EXPECT_EQ(ComboSelectedId(&combo), 23);
  combo.setCurrentIndex(-1);
  EXPECT_EQ(ComboSelectedId(&combo), -1);
  EXPECT_EQ(DateQuarter(QDate(2024, 3, 31)), 1);
  EXPECT_EQ(DateQuarter(QDate(2024, 4, 1)), 2);
  EXPECT_EQ(DateQuarter(QDate(2024, 12, 31)), 4);
  int x = 0;
  EXPECT_EQ(PassObject(&x), &x);
}

TEST(Properties, PublishedNamesKeepTheirCase) {
  QLineEdit edit(QStringLiteral("abc"));
  EXPECT_TRUE(HasProp(&edit, "Text"));
  EXPECT_FALSE(HasProp(&edit, "text"));
  EXPECT_FALSE(HasProp(&edit, "Caption"));
  EXPECT_EQ(GetTextProp(&edit), "abc");
  QObject plain;
  EXPECT_EQ(GetTextProp(&plain), "");
  QFont f("DejaVu Sans", 13);
  edit.setFont(f);
  ASSERT_TRUE(GetFontProp(&edit, "Font").has_value());
  EXPECT_EQ(GetFontProp(&edit, "Font")->pointSize(), 13);
  EXPECT_FALSE(GetFontProp(&edit, "Text").has_value());
}

TEST(Colours, BlendAndOffset) {
  EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000, 255), 0x0000FFu);
  EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000, 0), 0xFF0000u);
  EXPECT_EQ(BlendColors(0x000064, 0x0000C8, 128), 0x000095u);  // (128*100 + 127*200) div 255 = 149
  EXPECT_EQ(BlendColorsRev(0x000064, 0x0000C8, 128), 0x000096u);  // (128*200 + 127*100) div 255 = 150
  // Channels 250, 20 and 100 with delta 40.
  EXPECT_EQ(OffsetColor(0x6414FA, 40), 0x3C3CD2u);
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  EXPECT_EQ(ColorToRGB(0xFF00000F), std::uint32_t(face.red() | face.green() << 8 | face.blue() << 16));
}

struct KeyCase {
  const char* text;
  int caret;
  char16_t key;
  char16_t result;  // 0: cancelled
};

TEST(KeyFilters, MoneyAndDigits) {
  FormatSettings().DecimalSeparator = u',';
  QLineEdit edit;
  const KeyCase cases[] = {
      {"12,34", 5, u'5', 0},      // a third decimal
      {"12,34", 5, u',', 0},      // a second separator
      {"12,34", 5, u'.', 0},
      {"12", 2, u'.', u','},      // a full stop becomes the separator
      {"12", 2, u',', u','},
      {"12,3", 4, u'4', u'4'},
      {"12,34", 0, u'9', u'9'},   // the caret is before the integer part
      {"123456789012345", 15, u'6', 0},  // 16 integer digits
      {"12345678901234", 14, u'5', u'5'},
      {",5", 0, u'1', u'1'},
      {",5", 2, u'1', 0},         // nothing before the separator does not read as a number
      {"1", 1, u'a', 0},
      {"1", 1, QChar(8).unicode(), QChar(8).unicode()},
      {"1", 1, u'%', u'%'},
  };
  for (const KeyCase& c : cases) {
    edit.setText(QString::fromUtf8(c.text));
    edit.setCursorPosition(c.caret);
    QChar key(c.key);
    MoneyKeyPress(&edit, key);
    EXPECT_EQ(key, QChar(c.result)) << c.text << " + " << char(c.key);
  }
  QObject notAnEdit;
  QChar key(u'.');
  MoneyKeyPress(&notAnEdit, key);
  EXPECT_EQ(key, u'.');
  key = u'x';
  MoneyKeyPress(&notAnEdit, key);
  EXPECT_EQ(key, QChar());

  key = u'.';
  GridMoneyKeyPress(&notAnEdit, QString(), key);
  EXPECT_EQ(key, u',');
  key = u',';
  GridMoneyKeyPress(&edit, "1,5", key);
  EXPECT_EQ(key, QChar());

  for (char16_t k : {u'0', u'9', u'%', u'\''}) {
    QChar d(k);
    DigitsKeyPress(nullptr, d);
    EXPECT_EQ(d, QChar(k));
  }
  for (char16_t k : {u'a', u',', u'-'}) {
    QChar d(k);
    DigitsKeyPress(nullptr, d);
    EXPECT_EQ(d, QChar());
  }
}

TEST(System, ComputerNameAndIdentifiers) {
  const QString name = LocalComputerName();
  EXPECT_FALSE(name.isEmpty());
  EXPECT_LE(name.size(), 15);
  QString a, b;
  ASSERT_TRUE(NewGUIDString(a));
  ASSERT_TRUE(NewGUIDString(b));
  EXPECT_NE(a, b);
  EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(a).hasMatch()) << a.toStdString();
  CopyTextToClipboard(QString::fromUtf8("Счёт 1"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Счёт 1"));
}

}  // namespace
