#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "data/memtable.h"
#include "framework/date_edit.h"
#include "framework/db_edit.h"
#include "framework/edit_mask.h"
#include "framework/info_label.h"
#include "framework/layout_switcher.h"
#include "framework/std_buttons.h"
#include "framework/std_edit.h"
#include "framework/std_ext_controls.h"

namespace {

TEST(EditMask, TranslatesTheClassLibrarysMasks) {
  struct Case { const char* mask; const char* input; bool save; char blank; } cases[] = {
      {"9999 99999 999 9;0;_", "0000 00000 000 0;_", false, '_'},
      {"aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_", "nnnn nnnn nnnn nnnn nnnn nnnn nnnn;_", false, '_'},
      {"!99/99/9999;1; ", "00/00/0000; ", true, ' '},
      {"LLL-000;1;*", "AAA-999;*", true, '*'},
      {">CCc<;0;_", ">XXx<;_", false, '_'},
      {"\\A00;1;_", "\\A99;_", true, '_'},  // a literal that Qt would read as a mask character
      {"X#;1;_", "\\X#;_", true, '_'},
  };
  for (const Case& c : cases) {
    const EditMask m = TranslateEditMask(c.mask);
    EXPECT_EQ(m.inputMask, c.input) << c.mask;
    EXPECT_EQ(m.saveLiterals, c.save) << c.mask;
    EXPECT_EQ(m.blank, QChar(c.blank)) << c.mask;
  }
  EXPECT_EQ(MaskedValue("1234 56789 012 3", "9999 99999 999 9;0;_"), "1234567890123");
  EXPECT_EQ(MaskedValue("12/05/20__", "99/99/9999;1;_"), "12/05/20");
  // The other way: a stored value shown through its mask.
  EXPECT_EQ(FormatMaskText("aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_", "BY11AKBB30120000000000000001"),
            "BY11 AKBB 3012 0000 0000 0000 0001");
  EXPECT_EQ(FormatMaskText("999 999 999;0;_", "15300174"), "153 001 74");
  EXPECT_EQ(FormatMaskText("99/99/9999;1;_", "12/05/2024"), "12/05/2024");
}

TEST(StdEdit, UnderlineRowsForA41PixelText) {
  const QList<QPoint> px = TStdEdit::UnderlinePixels(QRect(0, 0, 41, 20), 0, 0);
  int rows[3] = {0, 0, 0};
  for (const QPoint& p : px) ++rows[p.y() - 18];
  EXPECT_EQ(rows[0], 11);
  EXPECT_EQ(rows[1], 20);
  EXPECT_EQ(rows[2], 10);
  EXPECT_EQ(px.front(), QPoint(0, 18));
  // The margins narrow the line and move its start.
  const QList<QPoint> narrow = TStdEdit::UnderlinePixels(QRect(0, 0, 41, 20), 5, 4);
  EXPECT_EQ(narrow.front(), QPoint(5, 18));
  EXPECT_LT(narrow.size(), px.size());
}

TEST(StdEdit, DigitsOnly) {
  TStdEdit e;
  e.setText("12a");
  e.SetOnlyDigits(true);
  EXPECT_EQ(e.text(), "");
  e.setText("12");
  EXPECT_TRUE(e.IsIntegerText());
  QGuiApplication::clipboard()->setText("3x");
  QTest::keySequence(&e, QKeySequence::Paste);
  EXPECT_EQ(e.text(), "12");
  QGuiApplication::clipboard()->setText("34");
  e.setCursorPosition(2);
  QTest::keySequence(&e, QKeySequence::Paste);
  EXPECT_EQ(e.text(), "1234");
  QTest::keyClicks(&e, "b5");
  EXPECT_EQ(e.text(), "12345");
}

TEST(StdEdit, PaintRaisesOnPaintAndDrawsTheUnderline) {
  TStdEdit e;
  e.resize(120, 24);
  e.SetUnderlined(true);
  QRect seen;
  e.OnPaint = [&](TStdEdit*, QPainter&, QRect& r) { seen = r; };
  QImage img(e.size(), QImage::Format_ARGB32);
  img.fill(Qt::white);
  e.render(&img);
  EXPECT_EQ(seen, e.TextRect());
  const QPoint first = TStdEdit::UnderlinePixels(seen, 0, 0).front();
  EXPECT_EQ(QColor(img.pixel(first)), QColor(255, 0, 0));
}

TEST(StdButtons, StyleBits) {
  struct Case { ButtonStyle style; unsigned bits; } cases[] = {
      {{}, 0},
      {{false, haDefault, vaDefault, false, false}, 0x8000},
      {{true, haCenter, vaBottom, false, false}, 0x300 | 0x800},
      {{true, haLeft, vaCenter, true, true}, 0x100 | 0xC00 | 0x1000 | 0x2000},
      {{true, haRight, vaTop, false, false}, 0x200 | 0x400},
  };
  for (const Case& c : cases) EXPECT_EQ(AddButtonStyles(c.style), c.bits);
  TStdButton b;
  TStdCheckBox cb;
  TStdGroupBox g;
  EXPECT_EQ(b.height(), 23);
  EXPECT_EQ(cb.height(), 16);
  EXPECT_EQ(g.size(), QSize(185, 105));
  b.SetCtl3D(false);
  EXPECT_TRUE(b.isFlat());
  g.SetHorzAlignment(haRight);
  EXPECT_EQ(g.alignment(), Qt::AlignRight);
}

TEST(StdPanel, PaintsOnlyThroughItsEvent) {
  TStdPanel p;
  p.resize(10, 10);
  int painted = 0;
  p.OnPaint = [&](TStdPanel*) { ++painted; };
  QImage img(p.size(), QImage::Format_ARGB32);
  p.render(&img);
  EXPECT_EQ(painted, 1);
  TStdDialogResizeBar bar;
  EXPECT_TRUE(bar.isSizeGripEnabled());
}

TEST(InfoLabel, TextStartsAfterTheIcon) {
  TInfoLabel l;
  EXPECT_EQ(l.size(), QSize(80, 19));
  EXPECT_TRUE(l.wordWrap());
  EXPECT_EQ(l.IconType(), itInfo);
  const int withIcon = l.TextRect().left();
  l.SetIconType(itNone);
  EXPECT_EQ(l.TextRect().left(), 4);
  EXPECT_EQ(withIcon, 4 + 15);
  // The stop icon's disc is red: its middle row runs from x0 to x0 + 11.
  l.SetIconType(itStop);
  QImage img(l.size(), QImage::Format_ARGB32);
  QPainter p(&img);
  img.fill(Qt::white);
  EXPECT_EQ(l.DrawIcon(p, QRect(4, 3, 72, 13)), 15);
  p.end();
  EXPECT_EQ(QColor(img.pixel(5, 4 + 5)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(img.pixel(5 + 11, 4 + 5)), QColor(Qt::white));
  EXPECT_EQ(QColor(img.pixel(5 + 4, 4 + 2)), QColor(Qt::white));  // the glyph's dot
}

TEST(DateEdit, CheckOfTypedDates) {
  struct Case { const char* text; bool ok; TTypeErrDate kind; bool asked; bool cleared; } cases[] = {
      {"29.02.2024", true, ErrNone, false, false},
      {"31.04.2024", false, ErrDay, false, true},
      {"15.13.2024", false, ErrMonth, false, true},
      {"29.02.2023", false, ErrNotExist, false, false},
      {"1.2.2024", false, ErrFormat, false, false},
  };
  for (const Case& c : cases) {
    TSDateEdit e;
    e.setText(QString(c.text).remove(u'.'));
    QDate d;
    EXPECT_EQ(e.CheckDate(e.displayText(), true, d), c.ok) << c.text;
    EXPECT_EQ(e.LastError(), c.kind) << c.text;
    EXPECT_EQ(e.displayText() == QLatin1String(DateEditBase::kEmptyMask), c.cleared) << c.text;
  }
}

TEST(DateEdit, HandlerDecides) {
  TSDateEdit e;
  QList<TTypeErrDate> kinds;
  TAct answer = actContinue;
  e.OnErrorValidDate = [&](QObject*, TTypeErrDate k, const QString&, TAct& act, QDate& dt) {
    kinds << k;
    act = answer;
    dt = QDate(2024, 1, 15);
  };
  QDate d;
  e.clear();  // the empty mask asks nothing
  EXPECT_FALSE(e.CheckDate(e.displayText(), true, d));
  EXPECT_TRUE(kinds.isEmpty());

  e.setText("31042024");
  answer = actContinue;
  EXPECT_FALSE(e.CheckDate(e.displayText(), true, d));
  EXPECT_EQ(e.displayText(), "31.04.2024");  // left as typed
  answer = actReplace;
  EXPECT_FALSE(e.CheckDate(e.displayText(), true, d));
  EXPECT_EQ(e.displayText(), "15.01.2024");
  e.setText("29022023");
  answer = actClear;
  EXPECT_FALSE(e.CheckDate(e.displayText(), true, d));
  EXPECT_EQ(e.displayText(), QLatin1String(DateEditBase::kEmptyMask));
  EXPECT_FALSE(e.CheckDate("1.2.2024", true, d));  // 8 characters: no question
  e.setText("1 2 2024");
  EXPECT_FALSE(e.CheckDate(e.displayText(), true, d));
  EXPECT_EQ(kinds, (QList<TTypeErrDate>{ErrDay, ErrDay, ErrNotExist, ErrFormat}));
  e.setText("01022024");
  EXPECT_TRUE(e.ValidateEdit());
  EXPECT_EQ(e.Date(), QDate(2024, 2, 1));
}

TEST(DateEdit, LeavingTakesOnlyACheckedDate) {
  QWidget form;
  auto* e = new TSDateEdit(&form);
  auto* other = new QLineEdit(&form);
  QList<QDate> taken;
  QObject::connect(e, &TSDateEdit::dateChanged, [&](const QDate& d) { taken << d; });
  form.show();
  for (const char* typed : {"", "31042024", "05062024"}) {
    e->setFocus();
    e->setText(typed);
    other->setFocus();
    QApplication::processEvents();
  }
  EXPECT_EQ(taken, QList<QDate>{QDate(2024, 6, 5)});
}

TEST(DateEdit, TheCalendarMarksWeekendsInItsColour) {
  TSDateEdit e;
  e.show();
  e.WeekendColor = Qt::darkRed;
  e.DropDown();
  ASSERT_TRUE(e.Calendar());
  EXPECT_EQ(e.Calendar()->weekdayTextFormat(Qt::Saturday).foreground().color(), QColor(Qt::darkRed));
  EXPECT_EQ(e.Calendar()->weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::darkRed));
  EXPECT_NE(e.Calendar()->weekdayTextFormat(Qt::Friday).foreground().color(), QColor(Qt::darkRed));
  e.CloseUp();
  e.WeekendColor = QColor();
  e.DropDown();
  EXPECT_EQ(e.Calendar()->weekdayTextFormat(Qt::Sunday).foreground(), e.Calendar()->weekdayTextFormat(Qt::Monday).foreground());
  e.CloseUp();
}

TEST(LayoutSwitcher, NamesAndCodes) {
  TLayoutSwitcher::SwitchToRussian();
  EXPECT_EQ(TLayoutSwitcher::Requested(), "RU");
  TLayoutSwitcher::SwitchToEnglish();
  EXPECT_EQ(TLayoutSwitcher::Requested(), "EN");
  EXPECT_EQ(TLayoutSwitcher::LayoutName(25, 1), "00000419");
  EXPECT_EQ(TLayoutSwitcher::LayoutName(9, 1), "00000409");
  EXPECT_EQ(TLayoutSwitcher::LayoutCode(9), "EN");
  EXPECT_EQ(TLayoutSwitcher::LayoutCode(0x419), "RU");
  EXPECT_EQ(TLayoutSwitcher::LayoutCode(35), "BE");
  EXPECT_EQ(TLayoutSwitcher::LayoutCode(7), "");
}

}  // namespace

#include "framework/gradient.h"

namespace {

TEST(Gradient, SettingsAndRamp) {
  TGradient g;
  EXPECT_EQ(g.size(), QSize(100, 100));
  EXPECT_EQ(g.Style(), gsRadialC);
  EXPECT_EQ(g.ColorBegin(), QColor(Qt::white));
  g.SetShift(150);
  g.SetRotation(-130);
  EXPECT_EQ(g.Shift(), 100);
  EXPECT_EQ(g.Rotation(), -100);
  g.SetShift(0);
  g.SetColorBegin(Qt::black);
  g.SetColorEnd(Qt::white);
  EXPECT_EQ(g.Ramp().front(), QColor(Qt::black));
  EXPECT_EQ(g.Ramp().back(), QColor(Qt::white));
  g.SetReverse(true);
  EXPECT_EQ(g.Ramp().front(), QColor(Qt::white));
  // The centred radial style starts in the middle and ends in the corners.
  g.SetReverse(false);
  EXPECT_EQ(g.PositionAt(QPointF(50, 50)), 0);
  EXPECT_EQ(g.PositionAt(QPointF(0, 0)), 255);
  g.SetStyle(gsLinearH);
  g.SetRotation(0);
  EXPECT_LT(g.PositionAt(QPointF(5, 50)), g.PositionAt(QPointF(95, 50)));
}

TEST(DBMemo, FollowsTheRowAndWritesWhatIsTyped) {
  data::MemTable t;
  t.AddFieldDef("NOTE", data::FieldType::Memo);
  t.CreateTable();
  t.Open();
  for (const char* note : {"первая\nвторая строка", ""}) {
    t.Append();
    if (*note) t.FieldByName("NOTE").SetAsString(QString::fromUtf8(note));
    t.Post();
  }
  t.First();
  data::DataSource ds(&t);
  TDBMemo memo;
  memo.SetDataSource(&ds);
  memo.SetDataField("NOTE");
  EXPECT_EQ(memo.toPlainText(), QString::fromUtf8("первая\nвторая строка"));
  t.Next();
  EXPECT_TRUE(memo.toPlainText().isEmpty());
  memo.setPlainText(QString::fromUtf8("новое"));
  EXPECT_EQ(t.State(), data::DataSetState::Edit);
  EXPECT_EQ(t.FieldByName("NOTE").AsString(), QString::fromUtf8("новое"));
  t.Cancel();
  memo.SetReadOnly(true);
  EXPECT_TRUE(memo.isReadOnly());
  memo.setPlainText("x");
  EXPECT_EQ(t.State(), data::DataSetState::Browse) << "a read-only memo writes nothing";
}

// A bank code typed through its mask: the field gets the characters without the blanks between
// the groups, in capitals; a stored code is shown in its groups; emptied, the field is cleared.
TEST(DBEdit, TypesThroughAnEditMask) {
  data::MemTable t;
  t.AddFieldDef("BANKCODE", data::FieldType::String, 20);
  t.CreateTable();
  t.Open();
  t.Append();
  t.FieldByName("BANKCODE").SetAsString("AKBBBY2X");
  t.Post();
  data::DataSource ds(&t);
  TDBEdit e;
  e.SetDataSource(&ds);
  e.SetDataField("BANKCODE");
  e.SetUpperCase(true);
  e.SetEditMask("aaa aaa aaa aa;0;_");
  EXPECT_EQ(e.displayText(), "AKB BBY 2X_ __");
  e.setFocus();
  e.selectAll();
  QTest::keyClick(&e, Qt::Key_Delete);
  EXPECT_TRUE(t.FieldByName("BANKCODE").IsNull());
  e.home(false);
  QTest::keyClicks(&e, "pjcbby2x-");
  EXPECT_EQ(t.FieldByName("BANKCODE").AsString(), "PJCBBY2X");
  EXPECT_EQ(e.displayText(), "PJC BBY 2X_ __") << "a character no place takes is dropped";
  e.SetEditMask(QString());
  EXPECT_TRUE(e.inputMask().isEmpty());
  EXPECT_EQ(e.text(), "PJCBBY2X");
}

}  // namespace
