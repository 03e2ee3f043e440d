// The display routines of the register windows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>

#include "data/memtable.h"
#include "framework/sib_sql_list.h"
#include "paydocs/paydoc_display.h"

namespace {

TEST(CleanPurposeText, AsStored) {
  const struct {
    const char* text;
    const char* cleaned;
  } cases[] = {
      {"Оплата по счету № 15", "Оплата по счету N 15"},
      {"Первая строка\r\nвторая\nтретья\r", "Первая строкавтораятретья"},
      {"ООО ''Ромашка''", "ООО \"Ромашка\""},
      {"ООО 'Ромашка'", "ООО \"Ромашка\""},
      {"a'''b", "a\"\"b"},
      {"", ""},
      {"строка\vвторая\x01\x1f\tтаб", "строка вторая  \tтаб"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPurposeText(QString::fromUtf8(c.text)), QString::fromUtf8(c.cleaned)) << c.text;
}

TEST(TypePayDocOfDocument, InTheOrderOfItsRules) {
  TSIBSqlList list;
  TSIBSQLItem* doc = list.Items.Add();
  data::MemTable t;
  doc->SetMemTable(&t);
  EXPECT_EQ(TypePayDocOfDocument(doc), TTypePayDoc::tpdUnknown) << "not open";
  t.AddFieldDef(QStringLiteral("FBENEF_STATUS"), data::FieldType::String, 10);
  t.AddFieldDef(QStringLiteral("NALOGFLAG"), data::FieldType::Smallint);
  t.AddFieldDef(QStringLiteral("VIEWOPERATION"), data::FieldType::String, 2);
  t.AddFieldDef(QStringLiteral("SOURCE"), data::FieldType::Smallint);
  t.CreateTable();
  t.Open();
  EXPECT_EQ(TypePayDocOfDocument(doc), TTypePayDoc::tpdUnknown) << "no row";
  const struct {
    const char* status;
    int nalogFlag;
    const char* viewOperation;
    int source;
    TTypePayDoc kind;
  } cases[] = {
      {"INP", 1, "01", 0, TTypePayDoc::tpdPers},     {"", 2, "99", 1, TTypePayDoc::tpdPers},
      {"", 0, "99", 1, TTypePayDoc::tpdVsys},        {"INN", 1, "01", 1, TTypePayDoc::tpdNalog},
      {"", 3, "01", 1, TTypePayDoc::tpdfin},         {"", 3, "01", 0, TTypePayDoc::tpdVbs2Hlp},
      {"INN", 0, "01", 0, TTypePayDoc::tpdPayOther}, {"INI", 0, "", 0, TTypePayDoc::tpdPayOther},
  };
  t.Append();
  for (const auto& c : cases) {
    if (t.State() == data::DataSetState::Browse) t.Edit();
    t.FieldByName(QStringLiteral("FBENEF_STATUS")).SetAsString(QLatin1String(c.status));
    t.FieldByName(QStringLiteral("NALOGFLAG")).SetAsInteger(c.nalogFlag);
    t.FieldByName(QStringLiteral("VIEWOPERATION")).SetAsString(QLatin1String(c.viewOperation));
    t.FieldByName(QStringLiteral("SOURCE")).SetAsInteger(c.source);
    t.Post();
    EXPECT_EQ(TypePayDocOfDocument(doc), c.kind) << c.status << " " << c.nalogFlag << " " << c.viewOperation;
  }
}

TEST(ShowKindCaption, CaptionsAndTheHintOfFinancialHelp) {
  const char* captions[] = {"Бюджет -  Стандартный", "Бюджет -  Платёж в бюджет (налоги)", "Бюджет -  Физическое лицо",
                            "Бюджет -  Источник финансирования", "Бюджет -  Внесистемный",
                            "Бюджет -  Финансовая помощь"};
  QLabel label;
  for (int kind = 1; kind <= 6; ++kind) {
    label.setToolTip(QStringLiteral("old"));
    ShowKindCaption(kind, QStringLiteral("Бюджет - "), &label);
    EXPECT_EQ(label.text(), QString::fromUtf8(captions[kind - 1]));
    EXPECT_EQ(label.toolTip(), kind == 6 ? QStringLiteral("Перенос суммы с остатка внебюджетных средств одной "
                                                          "организации на остаток внебюджетных средств другой.")
                                         : QString());
  }
  label.setToolTip(QStringLiteral("old"));
  ShowKindCaption(7, QStringLiteral("x"), &label);
  EXPECT_EQ(label.text(), QString::fromUtf8(captions[5])) << "another kind leaves the caption";
  EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST(ClassNameKey, WithoutTheFirstLetter) {
  EXPECT_EQ(ClassNameKey(QStringLiteral("TfrmRegDocVBS0")), QStringLiteral("frmRegDocVBS0"));
  EXPECT_EQ(ClassNameKey(QStringLiteral("T")), QString());
  EXPECT_EQ(ClassNameKey(QString()), QString());
}

TEST(ShadeEdit, EditBoxesAndCombosOnly) {
  const QColor window = QGuiApplication::palette().color(QPalette::Base);
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  ASSERT_NE(window, face);
  QLineEdit edit;
  QComboBox combo;
  QLabel label;
  ShadeEdit(&edit, false);
  ShadeEdit(&combo, false);
  ShadeEdit(&label, false);
  EXPECT_EQ(edit.palette().color(QPalette::Base), face);
  EXPECT_EQ(combo.palette().color(QPalette::Base), face);
  EXPECT_EQ(label.palette().color(QPalette::Base), window) << "not an editor";
  ShadeEdit(&edit, true);
  EXPECT_EQ(edit.palette().color(QPalette::Base), window);
}

TEST(FitStatusBar, PanelsAsWideAsTheirTexts) {
  QMainWindow window;
  QFont font = window.font();
  font.setPointSize(14);
  window.setFont(font);
  auto* bar = new QStatusBar(&window);
  window.setStatusBar(bar);
  auto* set = new QLabel(QStringLiteral("Набор: 2"));
  auto* empty = new QLabel;
  bar->addWidget(set);
  bar->addWidget(empty);
  FitStatusBar(bar);
  const QFontMetrics fm(font);
  EXPECT_EQ(bar->font().pointSize(), 14);
  EXPECT_EQ(bar->height(), fm.height() + 6);
  EXPECT_EQ(set->width(), fm.horizontalAdvance(QStringLiteral("Набор: 2")) + 2 * fm.horizontalAdvance(QStringLiteral("W")));
  EXPECT_EQ(empty->width(), 2 * fm.horizontalAdvance(QStringLiteral("W")));
}

}  // namespace
