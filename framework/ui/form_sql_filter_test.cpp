#include "framework/ui/form_sql_filter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "common/winutils.h"
#include "data/memtable.h"
#include "data/query.h"
#include "framework/date_edit.h"
#include "framework/ui/check_tree_view.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A selection with one editor of every kind:
//   0 number (100), 1 combo box (101), 2 check box (-102), 3 text (1003), 4 date (104),
//   5 a check tree (105); a radio button belongs to the number.
class TestFilter : public TfrmSqlFilter {
 public:
  explicit TestFilter(QWidget* owner = nullptr) : TfrmSqlFilter(owner) {
    auto* grid = new QGridLayout(pnlClient);
    rbFrom = new QRadioButton(u("начиная с"), pnlClient);
    SetControlTag(rbFrom, 100);
    lbNumber = new QLabel(u("&Номер:"), pnlClient);
    edNumber = new QLineEdit(pnlClient);
    SetControlTag(edNumber, 100);
    lbNumber->setBuddy(edNumber);
    lbKind = new QLabel(u("Вид:"), pnlClient);
    cbKind = new QComboBox(pnlClient);
    cbKind->addItems({u("Платежное поручение"), u("Заявка"), u("Реестр")});
    cbKind->setCurrentIndex(-1);
    SetControlTag(cbKind, 101);
    lbKind->setBuddy(cbKind);
    chSigned = new QCheckBox(u("Подписанные"), pnlClient);
    chSigned->setTristate(true);
    SetControlTag(chSigned, -102);
    lbNote = new QLabel(u("Примечание:"), pnlClient);
    edNote = new QLineEdit(pnlClient);
    SetControlTag(edNote, 1003);
    lbNote->setBuddy(edNote);
    lbDate = new QLabel(u("с даты"), pnlClient);
    edDate = new TSDateEdit(pnlClient);
    SetControlTag(edDate, 104);
    lbDate->setBuddy(edDate);
    tvRights = new TCheckTreeView(pnlClient);
    SetControlTag(tvRights, 105);
    new QTreeWidgetItem(tvRights, QStringList{u("Права")});
    tvRights->Loaded();
    lbChapter = new QLabel(u("Глава"), pnlClient);
    lbChapter->setObjectName("lbChapter");
    lbItem = new QLabel(u("Элемент"), pnlClient);
    lbItem->setObjectName("LBITEM");
    int row = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{rbFrom, lbNumber, edNumber, lbKind, cbKind, chSigned, lbNote, edNote,
                                                      lbDate, edDate, tvRights, lbChapter, lbItem})
      grid->addWidget(w, row++, 0);
  }
  void FormCreate() override {
    TfrmSqlFilter::FormCreate();
    ParamNames = QStringList{"NUM", "KIND", "SIGNED", "NOTE", "D_FROM", "RIGHTS"};
  }
  QRadioButton* rbFrom;
  QLabel* lbNumber;
  QLineEdit* edNumber;
  QLabel* lbKind;
  QComboBox* cbKind;
  QCheckBox* chSigned;
  QLabel* lbNote;
  QLineEdit* edNote;
  QLabel* lbDate;
  TSDateEdit* edDate;
  TCheckTreeView* tvRights;
  QLabel* lbChapter;
  QLabel* lbItem;
};

class FilterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
  TFormPtr<TestFilter> f = CreateForm<TestFilter>();
};

TEST_F(FilterDialogTest, EditorsAreCollectedByTheirTags) {
  ASSERT_EQ(f->Editors.size(), 6);
  // The number's radio button comes first: the edit after it is the editor.
  EXPECT_EQ(f->Editors[0], f->edNumber);
  EXPECT_EQ(f->Editors[1], f->cbKind);
  EXPECT_EQ(f->Editors[2], f->chSigned);
  EXPECT_EQ(f->Editors[3], f->edNote);
  EXPECT_EQ(f->Editors[4], f->edDate);
  EXPECT_EQ(f->Editors[5], f->tvRights);
  EXPECT_EQ(f->ChangeStamp, 0);
  EXPECT_EQ(f->windowTitle(), u("Отбор"));
  EXPECT_EQ(f->btnOK->text(), u("ОК"));
}

TEST_F(FilterDialogTest, ValuesReadAsTheTableSays) {
  struct Case {
    const char* name;
    std::function<void()> set;
    int index;
    QVariant expected;
  };
  const QDate d(2024, 3, 15);
  const std::vector<Case> cases = {
      {"empty number", [&] { f->edNumber->clear(); }, 0, -1},
      {"number", [&] { f->edNumber->setText(" 42 "); }, 0, 42},
      {"no number", [&] { f->edNumber->setText("4x"); }, 0, -1},
      {"no item", [&] { f->cbKind->setCurrentIndex(-1); }, 1, -1},
      {"item", [&] { f->cbKind->setCurrentIndex(2); }, 1, 2},
      {"no tick", [&] { f->chSigned->setCheckState(Qt::Unchecked); }, 2, -1},
      {"tick", [&] { f->chSigned->setCheckState(Qt::Checked); }, 2, 0},
      {"grey", [&] { f->chSigned->setCheckState(Qt::PartiallyChecked); }, 2, -1},
      {"text", [&] { f->edNote->setText(u("  аванс ")); }, 3, u("аванс")},
      {"no text", [&] { f->edNote->clear(); }, 3, QString()},
      {"date", [&] { f->edDate->SetDate(d); }, 4, d},
      {"no date", [&] { f->edDate->SetDate(QDate()); }, 4, QDate(1899, 12, 30)},
      {"tree", [] {}, 5, -1},
  };
  for (const Case& c : cases) {
    c.set();
    const QVariant v = f->GetEditorValue(c.index);
    EXPECT_EQ(v, c.expected) << c.name;
    EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.name;
  }
  EXPECT_FALSE(f->GetEditorValue(6).isValid());
  EXPECT_FALSE(f->GetEditorValue(99).isValid());
}

TEST_F(FilterDialogTest, WritingValues) {
  f->edNumber->setText("5");
  f->SetEditorValue(0, -1);
  EXPECT_EQ(f->edNumber->text(), "");
  EXPECT_TRUE(f->rbFrom->isChecked()) << "writing into the edit selects its radio button";
  f->SetEditorValue(0, 17);
  EXPECT_EQ(f->edNumber->text(), "17");
  f->SetEditorValue(0, QVariant());
  EXPECT_EQ(f->edNumber->text(), "");
  f->edNote->setText("x");
  f->SetEditorValue(3, QString());
  EXPECT_EQ(f->edNote->text(), "");
  f->SetEditorValue(3, -1);
  EXPECT_EQ(f->edNote->text(), "-1") << "for a text editor -1 is a text like any other";
  for (int value : {0, 1, 7}) {
    f->SetEditorValue(2, -1);
    EXPECT_EQ(f->chSigned->checkState(), Qt::Unchecked);
    f->SetEditorValue(2, value);
    EXPECT_EQ(f->chSigned->checkState(), Qt::Checked) << value;
  }
  f->SetEditorValue(1, 1);
  EXPECT_EQ(f->cbKind->currentIndex(), 1);
  f->SetEditorValue(4, QDate(2024, 1, 31));
  EXPECT_EQ(f->edDate->Date(), QDate(2024, 1, 31));
  f->SetEditorValue(4, QDate(1899, 12, 30));
  EXPECT_FALSE(f->edDate->Date().isValid());

  f->ClearEditors();
  EXPECT_EQ(f->GetEditorValue(0), -1);
  EXPECT_EQ(f->GetEditorValue(1), -1);
  EXPECT_EQ(f->GetEditorValue(2), -1);
  EXPECT_EQ(f->GetEditorValue(3), QString());
}

TEST_F(FilterDialogTest, ParametersTakeTheValuesOfTheirEditors) {
  data::Params params;
  for (const char* name : {"NUM", "KIND", "D_FROM", "OTHER"}) params.add(name);
  f->edNumber->setText("12");
  f->cbKind->setCurrentIndex(0);
  f->AssignParams(&params);
  EXPECT_EQ(params.ParamByName("NUM").Value, 12);
  EXPECT_EQ(params.ParamByName("KIND").Value, 0);
  EXPECT_EQ(params.ParamByName("D_FROM").Value, QDate(1899, 12, 30)) << "the empty date is day 0";
  EXPECT_FALSE(params.ParamByName("OTHER").Value.isValid());
}

TEST_F(FilterDialogTest, EditorsWithoutParameterAreDisabledDuringTheRun) {
  data::Params params;
  params.add("NUM");
  params.add("NOTE");
  bool checked = false;
  testsupport::ModalAnswerer modal;
  modal.then([&](QWidget*) {
    EXPECT_TRUE(f->edNumber->isEnabled());
    EXPECT_TRUE(f->edNote->isEnabled());
    EXPECT_FALSE(f->cbKind->isEnabled());
    EXPECT_FALSE(f->lbKind->isEnabled()) << "the label goes with its editor";
    EXPECT_FALSE(f->chSigned->isEnabled());
    EXPECT_FALSE(f->edDate->isEnabled());
    EXPECT_FALSE(f->tvRights->isEnabled());
    EXPECT_TRUE(f->tvRights->IsGrayed(f->tvRights->topLevelItem(0)));
    checked = true;
    f->btnCancel->click();
  });
  EXPECT_FALSE(f->Execute(&params));
  EXPECT_TRUE(checked);
  EXPECT_EQ(f->ChangeStamp, 0) << "a cancelled run draws no stamp";
  for (QWidget* w : f->Editors) EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
  EXPECT_TRUE(f->lbKind->isEnabled());
  EXPECT_FALSE(f->tvRights->IsGrayed(f->tvRights->topLevelItem(0)));

  // Without parameters every editor is disabled; two confirmed runs give stamps in 1..99.
  for (int run = 0; run < 2; ++run) {
    modal.then([&](QWidget*) {
      for (QWidget* w : f->Editors) EXPECT_FALSE(w->isEnabled());
      f->btnOK->click();
    });
    f->edNote->setText(u("остаётся"));
    EXPECT_TRUE(f->Execute(nullptr));
    EXPECT_GE(f->ChangeStamp, 1);
    EXPECT_LE(f->ChangeStamp, 99);
    EXPECT_EQ(f->edNote->text(), u("остаётся"));
  }
}

TEST_F(FilterDialogTest, SummaryOfTheChosenConditions) {
  QString text;
  f->GetFilterText(text);
  EXPECT_EQ(text, "") << "nothing chosen";
  f->edNumber->setText("7");
  f->GetFilterText(text);
  EXPECT_EQ(text, u("Отбор:  Номер = 7"));
  f->cbKind->setCurrentIndex(1);
  f->chSigned->setChecked(true);
  f->edDate->SetDate(QDate(2024, 3, 1));
  f->edNote->setText(u("аванс"));
  f->GetFilterText(text);
  // A negative Tag gives a blank in place of " = "; a date edit is set off by a blank.
  EXPECT_EQ(text, u("Отбор:  Номер = 7, Вид = Заявка,  Подписанные, Примечание = аванс с даты = 01.03.2024"));

  f->ClearEditors();
  f->edDate->SetDate(QDate(2024, 3, 1));
  f->GetFilterText(text);
  EXPECT_EQ(text, u("Отбор: с даты = 01.03.2024")) << "a date first leaves no blank";
}

TEST_F(FilterDialogTest, EditorsLoadFromTheNonNullFieldsOfARow) {
  data::MemTable t;
  t.AddFieldDef("NUM", data::FieldType::Integer);
  t.AddFieldDef("NOTE", data::FieldType::String, 20);
  t.AddFieldDef("D_FROM", data::FieldType::Date);
  t.CreateTable();
  t.Open();
  t.Append();
  t.FieldByName("NUM").SetAsInteger(31);
  t.FieldByName("D_FROM").SetValue(QDate(2023, 12, 1));
  t.Post();
  f->edNote->setText(u("было"));
  f->LoadFromDataSet(&t);
  EXPECT_EQ(f->edNumber->text(), "31");
  EXPECT_EQ(f->edNote->text(), u("было")) << "a null field leaves its editor";
  EXPECT_EQ(f->edDate->Date(), QDate(2023, 12, 1));
}

TEST_F(FilterDialogTest, LabelsOfTheClassificationAreRenamed) {
  QStringList captions;
  for (int i = 0; i < 10; ++i) captions << QStringLiteral("c%1").arg(i);
  f->SetLabelCaptions(f->pnlClient, captions);
  EXPECT_EQ(f->lbChapter->text(), "c0");
  EXPECT_EQ(f->lbItem->text(), "c9") << "names compare without regard to case";
  EXPECT_EQ(f->lbNumber->text(), u("&Номер:"));
  EXPECT_EQ(TfrmSqlFilter::CleanLabelCaption(u("&Счёт && код:")), u("Счёт & код"));
}

TEST_F(FilterDialogTest, ClearButtonClearsTheEditors) {
  f->edNumber->setText("3");
  f->chSigned->setChecked(true);
  f->btnClear->click();
  EXPECT_EQ(f->edNumber->text(), "");
  EXPECT_FALSE(f->chSigned->isChecked());
}

}  // namespace
