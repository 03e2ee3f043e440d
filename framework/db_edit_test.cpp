// The data-aware edit line takes what its field's kind allows, as the operator types it.
#include "framework/db_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "data/memtable.h"

namespace {

struct Fields {
  data::MemTable t;
  data::DataSource src{&t};
  Fields() {
    t.AddFieldDef("WHOLE", data::FieldType::Integer);
    t.AddFieldDef("SMALL", data::FieldType::Smallint);
    t.AddFieldDef("WORD", data::FieldType::Word);
    t.AddFieldDef("SUMM", data::FieldType::BCD);
    t.FieldDefs().back().precision = 18;
    t.FieldDefs().back().scale = 2;
    t.AddFieldDef("RATE", data::FieldType::Float);
    t.AddFieldDef("NAME", data::FieldType::String, 5);
    t.CreateTable();
    t.Open();
    t.Append();
    t.FieldByName("WHOLE").SetAsInteger(7);
    t.FieldByName("SMALL").SetAsInteger(7);
    t.FieldByName("WORD").SetAsInteger(7);
    t.FieldByName("SUMM").SetAsString("7");
    t.FieldByName("RATE").SetAsString("7");
    t.FieldByName("NAME").SetAsString("ab");
    t.Post();
  }
};

TEST(DBEdit, TakesWhatItsFieldsKindAllowsAndRefusesTheRestAsItIsTyped) {
  struct Case {
    const char* field;
    const char* typed;    // after the editor was emptied
    const char* shown;    // the editor's text afterwards
    const char* stored;   // the field's text afterwards
    bool refused;
    bool digitsOnly = false, upperCase = false;
  };
  const Case cases[] = {
      {"WHOLE", "1a", "1", "1", true},
      {"WHOLE", "-12", "-12", "-12", false},
      {"WHOLE", "1-2", "12", "12", true},
      {"WHOLE", "99999999999", "999999999", "999999999", true},
      {"WHOLE", "2147483647", "2147483647", "2147483647", false},
      {"WHOLE", "-", "-", "", false},  // not a number yet: the emptied field stays empty
      {"SMALL", "40000", "4000", "4000", true},
      {"SMALL", "-32768", "-32768", "-32768", false},
      {"WORD", "-1", "1", "1", true},
      {"WORD", "65535", "65535", "65535", false},
      {"WORD", "65536", "6553", "6553", true},
      {"SUMM", "1e3", "13", "13", true},
      {"SUMM", "12.5", "12,5", "12,5", false},
      {"SUMM", "1,2,3", "1,23", "1,23", true},
      {"SUMM", "0,125", "0,12", "0,12", true},
      {"SUMM", "922337203685477,58", "922337203685477,58", "922337203685477,58", false},
      {"SUMM", "922337203685477,59", "922337203685477,5", "922337203685477,5", true},
      {"SUMM", "9999999999999999", "99999999999999", "99999999999999", true},
      {"RATE", "1e3", "13", "13", true},
      {"NAME", "abcdefg", "abcde", "abcde", true},
      {"NAME", "12ab", "12", "12", true, true},
      {"NAME", "by11x", "BY11X", "BY11X", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    Fields f;
    QWidget form;
    auto* e = new TDBEdit(&form);
    e->SetDataSource(&f.src);
    e->SetDataField(QLatin1String(c.field));
    e->SetDigitsOnly(c.digitsOnly);
    e->SetUpperCase(c.upperCase);
    QStringList told;
    e->OnRefused = [&told](TDBEdit&, const QString& text) { told << text; };
    form.show();
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, QLatin1String(c.typed));
    EXPECT_EQ(e->text(), QLatin1String(c.shown));
    EXPECT_EQ(f.t.FieldByName(QLatin1String(c.field)).AsString(), QLatin1String(c.stored));
    EXPECT_EQ(!told.isEmpty(), c.refused) << told.join(u'|').toStdString();
    for (const QString& text : told) EXPECT_TRUE(text.startsWith(QStringLiteral("П")) || text.startsWith(QStringLiteral("Ч")) ||
                                                 text.startsWith(QStringLiteral("С"))) << text.toStdString();
  }
}

TEST(DBEdit, ARefusedPasteOrAValueTheFieldCannotHoldLeavesTheFieldAsItWas) {
  Fields f;
  QWidget form;
  auto* e = new TDBEdit(&form);
  e->SetDataSource(&f.src);
  e->SetDataField("SMALL");
  QStringList told;
  e->OnRefused = [&told](TDBEdit&, const QString& text) { told << text; };
  form.show();
  e->setFocus();
  e->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("12a"));
  e->paste();
  EXPECT_EQ(e->text(), "7");
  EXPECT_EQ(f.t.FieldByName("SMALL").AsInteger(), 7);
  ASSERT_FALSE(told.isEmpty());
  EXPECT_EQ(told.last(), QStringLiteral("Поле принимает только целое число: цифры и минус перед ними."));
  told.clear();
  QApplication::clipboard()->setText(QStringLiteral("32768"));
  e->selectAll();
  e->paste();
  EXPECT_EQ(f.t.FieldByName("SMALL").AsInteger(), 7);
  ASSERT_FALSE(told.isEmpty());
  EXPECT_EQ(told.last(), QStringLiteral("Число вне диапазона поля: допустимо от -32768 до 32767."));
  told.clear();

  // A value put in past the editor's rule (a program's own text) is refused by the field: the
  // editor shows the field's value again and says why, nothing leaves the editor.
  e->setText(QStringLiteral("70000"));
  Q_EMIT e->textEdited(QStringLiteral("70000"));
  EXPECT_EQ(e->text(), "7");
  EXPECT_EQ(f.t.FieldByName("SMALL").AsInteger(), 7);
  ASSERT_FALSE(told.isEmpty());
  EXPECT_TRUE(told.last().startsWith(QStringLiteral("Значение 70000 вне диапазона поля \"SMALL\""))) << told.last().toStdString();

  // A minus left alone gives way to the field's value when the editor is left.
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, QStringLiteral("-"));
  EXPECT_EQ(e->text(), "-");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(e, &out);
  EXPECT_EQ(e->text(), "7");
  EXPECT_EQ(f.t.FieldByName("SMALL").AsInteger(), 7);
}

TEST(DBComboBox, AnEditableComboOverANumberTakesOnlyWhatTheFieldHolds) {
  Fields f;
  QWidget form;
  auto* combo = new TDBComboBox(&form);
  combo->setEditable(true);
  combo->SetDataSource(&f.src);
  combo->SetDataField("SMALL");
  combo->SetItems({QStringLiteral("5"), QStringLiteral("abc")});
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  combo->lineEdit()->setFocus();
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), QStringLiteral("4a"));
  EXPECT_EQ(combo->currentText(), "4");
  EXPECT_EQ(f.t.FieldByName("SMALL").AsInteger(), 4);
  // An item the field cannot hold, chosen from the list, leaves the field as it was.
  Q_EMIT combo->textActivated(QStringLiteral("abc"));
  EXPECT_EQ(f.t.FieldByName("SMALL").AsInteger(), 4);
  EXPECT_EQ(combo->currentText(), "4");
}

}  // namespace
