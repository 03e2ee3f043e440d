#include "framework/ui/form_wizard.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "common/abort.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/ini_file.h"
#include "core/slog_file.h"
#include "framework/std_ext_controls.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Welcome -> choose -> progress -> result, as the program's wizards go.
class TestWizard : public TfrmWizard {
 public:
  explicit TestWizard(QWidget* owner = nullptr) : TfrmWizard(owner) {
    setObjectName("frmTestWizard");
    setWindowTitle(u("Проверка"));
    tsChoose = new QWidget(pcSmall);
    tsChoose->setObjectName("tsChoose");
    pcSmall->addWidget(tsChoose);
    lvItems = new QTreeWidget(tsChoose);
    lvItems->setObjectName("lvItems");
    lvItems->setColumnCount(2);
    for (int i = 1; i <= 8; ++i) {
      auto* item = new QTreeWidgetItem(lvItems, QStringList{QStringLiteral("Пункт %1").arg(i), QString::number(100 - i * 11)});
      item->setData(0, Qt::UserRole, i);
      item->setCheckState(0, Qt::Unchecked);
    }
    chA = new QCheckBox("A", tsChoose);
    chB = new QCheckBox("B", tsChoose);
    chHidden = new QCheckBox("C", tsChoose);
    chHidden->hide();
    chElsewhere = new QCheckBox("D", tsBigPage1);
    auto* layout = new QVBoxLayout(tsChoose);
    layout->addWidget(lvItems);
    layout->addWidget(chA);
    layout->addWidget(chB);
  }
  void FormCreate() override {
    TfrmWizard::FormCreate();
    AddStep(nullptr, tsBigPage1, tsChoose, u("Добро пожаловать"), u("Мастер проверит данные."));
    AddStep(tsBigPage1, tsChoose, tsSmallProgress, u("Выбор"), QString());
    AddStep(nullptr, tsSmallProgress, tsBigInfoPage, u("Проверка"), u("Идёт проверка..."));
    AddStep(nullptr, tsBigInfoPage, nullptr, u("Готово"), QString());
    GoToPage(tsBigPage1);
  }
  void PageChanging(QWidget* current, QWidget*& next) override {
    TfrmWizard::PageChanging(current, next);
    changes << (next ? next->objectName() : QStringLiteral("-"));
  }
  // The work starts when its page is entered and moves on to the result when it ran out.
  void PageChanged(QWidget* old, QWidget* now) override {
    TfrmWizard::PageChanged(old, now);
    if (now != tsSmallProgress || !runOnEntry) return;
    ranOk = RunProgress([this](QObject*) { Work(); });
    if (ranOk) GoToPage(tsBigInfoPage);
  }
  void SaveSettings() override { SaveListViewChecks(lvItems); }
  void LoadSettings() override { LoadListViewChecks(lvItems); }
  // 100 units; the test may press Cancel at one of them.
  void Work() {
    SetProgress(0);
    ProgressTotal = 100;
    SetStartTime(Now());
    for (int i = 0; i < 100 && !Cancelled; ++i) {
      ++unitsDone;
      if (i == cancelAt) QTimer::singleShot(0, this, [this] { btnCancel->click(); });
      StepProgress();
    }
  }

  QWidget* tsChoose;
  QTreeWidget* lvItems;
  QCheckBox *chA, *chB, *chHidden, *chElsewhere;
  QStringList changes;
  bool runOnEntry = true;
  bool ranOk = false;
  int cancelAt = -1;
  int unitsDone = 0;
};

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
  TFormPtr<TestWizard> w = CreateForm<TestWizard>();
};

TEST_F(WizardTest, PagesFollowTheStepTable) {
  w->show();
  EXPECT_EQ(w->objectName(), "frmTestWizard");
  EXPECT_EQ(w->GetCurrentPage(), w->tsBigPage1);
  EXPECT_EQ(w->pcWizard->currentWidget(), w->tsBig);
  EXPECT_EQ(w->lblBigCaption->text(), u("Добро пожаловать"));
  EXPECT_EQ(w->lblBigInfo->text(), u("Мастер проверит данные."));
  EXPECT_EQ(w->lblBigHint->text(), u("Для продолжения нажмите кнопку «Далее»."));
  EXPECT_EQ(w->btnNext->text(), u("&Далее >"));
  w->UpdateActions();
  EXPECT_FALSE(w->btnPrev->isEnabled());
  EXPECT_TRUE(w->btnCancel->isEnabled());

  w->runOnEntry = false;
  w->btnNext->click();
  EXPECT_EQ(w->GetCurrentPage(), w->tsChoose);
  EXPECT_EQ(w->pcWizard->currentWidget(), w->tsSmall);
  EXPECT_EQ(w->lblSmallCaption->text(), u("Выбор"));
  EXPECT_EQ(w->lblSmallInfo->text(), u("Мастер проверит данные.")) << "an empty text leaves the label";
  EXPECT_TRUE(w->lblSmallCaption->font().bold());
  EXPECT_TRUE(w->btnPrev->isEnabled());
  w->btnPrev->click();
  EXPECT_EQ(w->GetCurrentPage(), w->tsBigPage1);
  w->btnNext->click();
  w->btnNext->click();
  EXPECT_EQ(w->GetCurrentPage(), w->tsSmallProgress);
  EXPECT_FALSE(w->btnNext->isEnabled()) << "no Next while work runs";
  EXPECT_TRUE(w->btnCancel->isEnabled());
  EXPECT_FALSE(w->btnPrev->isEnabled());
  w->GoToPage(w->tsBigInfoPage);
  w->UpdateActions();
  EXPECT_EQ(w->btnNext->text(), u("&Готово"));
  EXPECT_EQ(w->lblBigHint->text(), u("Для завершения нажмите кнопку «Готово»."));
  EXPECT_TRUE(w->btnNext->isEnabled());
  EXPECT_FALSE(w->btnCancel->isEnabled()) << "nothing to cancel on the last page";
  EXPECT_EQ(w->ModalResult(), TfrmWizard::mrNone);
  w->btnNext->click();
  EXPECT_EQ(w->ModalResult(), TfrmWizard::mrOk);
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(w->changes, (QStringList{"tsBigPage1", "tsChoose", "tsBigPage1", "tsChoose", "tsSmallProgress", "tsBigInfoPage", "-"}));
}

TEST_F(WizardTest, CancelOnAWorkingPageEndsTheWizard) {
  w->show();
  w->btnCancel->click();
  EXPECT_EQ(w->ModalResult(), TfrmWizard::mrCancel);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(WizardTest, TimeLeftAsTheTableSays) {
  struct Case {
    int position, total;
    qint64 elapsedMs;
    const char* shown;
  };
  const Case cases[] = {
      {10, 200, 30000, "Осталось 10 мин."},   // 5 %: 570 s
      {50, 100, 10000, "Осталось 15 сек."},   // 10 s
      {99, 100, 99000, "Осталось менее 5 сек."},
      {50, 100, 8000, "Осталось 10 сек."},    // 8 s: 8 div 5 x 5 + 5
      {50, 100, 3000, "Осталось менее 5 сек."},
      {25, 100, 20000, "Осталось 2 мин."},    // 60 s
      {50, 100, 2999, ""},                    // too early to tell
      {0, 100, 30000, ""},                    // nothing done yet
      {100, 100, 30000, ""},                  // nothing left
  };
  ManualClock clock;
  w->SetClock(&clock);
  for (const Case& c : cases) {
    w->lblProgressTime->clear();
    w->ProgressPercent = -1;
    w->ProgressTotal = c.total;
    w->SetStartTime(clock.now());
    clock.advanceMs(c.elapsedMs);
    w->SetProgress(c.position);
    EXPECT_EQ(w->lblProgressTime->text(), u(c.shown)) << c.position << " of " << c.total << " after " << c.elapsedMs;
  }
  EXPECT_EQ(WizardTimeLeftText(5, 100, 30000), u("10 мин."));

  // A total of 0 keeps the bar at 0 % and tells no time; an unchanged percent changes nothing.
  w->ProgressPercent = 7;
  w->pbProgressTotal->setValue(7);
  w->ProgressTotal = 0;
  w->SetStartTime(clock.now());
  clock.advanceMs(60000);
  w->lblProgressTime->setText("x");
  w->SetProgress(30);
  EXPECT_EQ(w->ProgressPercent, 0);
  EXPECT_EQ(w->pbProgressTotal->value(), 0);
  EXPECT_EQ(w->lblProgressTime->text(), "");
  w->lblProgressTime->setText("x");
  w->ProgressTotal = 1000;
  w->SetProgress(5);  // still 0 %
  EXPECT_EQ(w->lblProgressTime->text(), "x");
  EXPECT_EQ(w->ProgressPosition, 5);
}

TEST_F(WizardTest, CounterTextEveryHalfSecondAndAtTheEnd) {
  ManualClock clock;
  w->SetClock(&clock);
  w->ProgressTotal = 3;
  w->SetStartTime(clock.now());
  w->StepProgress();
  EXPECT_EQ(w->lblProgressStep->text(), "");
  clock.advanceMs(501);
  w->StepProgress();
  EXPECT_EQ(w->lblProgressStep->text(), u("Обработано записей 2 из 3."));
  w->StepProgress();
  EXPECT_EQ(w->lblProgressStep->text(), u("Обработано записей 3 из 3."));
}

TEST_F(WizardTest, ARunToItsEndAndACancelledOne) {
  w->show();
  w->runOnEntry = true;
  w->btnNext->click();
  w->btnNext->click();
  EXPECT_TRUE(w->ranOk);
  EXPECT_EQ(w->unitsDone, 100);
  EXPECT_EQ(w->pbProgressTotal->value(), 100);
  EXPECT_EQ(w->GetCurrentPage(), w->tsBigInfoPage);

  // Cancel during the run: the work sees the flag at its next unit.
  w->GoToPage(w->tsChoose);
  w->unitsDone = 0;
  w->cancelAt = 4;
  w->btnNext->click();
  EXPECT_FALSE(w->ranOk);
  EXPECT_EQ(w->unitsDone, 5);
  EXPECT_TRUE(w->Cancelled);
  EXPECT_EQ(w->GetCurrentPage(), w->tsSmallProgress);
  EXPECT_EQ(w->ModalResult(), TfrmWizard::mrNone) << "Cancel during a run does not close the wizard";
  EXPECT_TRUE(w->isVisible());
}

TEST_F(WizardTest, AFailedWorkEndsTheRunAndIsReported) {
  QStringList reported;
  const AppExceptionHandler previous =
      SetAppExceptionHandler([&](QObject*, const std::exception& e) { reported << QString::fromUtf8(e.what()); });
  w->runOnEntry = false;
  EXPECT_FALSE(w->RunProgress([](QObject*) { throw std::runtime_error("диск полон"); }));
  EXPECT_EQ(reported, QStringList{u("диск полон")});
  EXPECT_EQ(w->GetCurrentPage(), w->tsSmallProgress) << "the wizard stays on the progress page";
  EXPECT_FALSE(w->RunProgress([](QObject*) { Abort(); }));
  EXPECT_EQ(reported.size(), 1) << "an abort is silent";
  EXPECT_FALSE(w->RunProgress(nullptr));
  QObject* sender = nullptr;
  EXPECT_TRUE(w->RunProgress([&](QObject* s) { sender = s; }));
  EXPECT_EQ(sender, w.get());
  SetAppExceptionHandler(previous);
}

TEST_F(WizardTest, TicksAreSavedAndRestoredByTheirDataValues) {
  testsupport::TempDir dir;
  const QString before = FormsIniPath;
  FormsIniPath = dir.file("orvane_forms.ini");
  w->lvItems->topLevelItem(2)->setCheckState(0, Qt::Checked);
  w->lvItems->topLevelItem(6)->setCheckState(0, Qt::Checked);
  w->show();  // restores from a missing file: nothing ticked
  EXPECT_EQ(w->lvItems->topLevelItem(2)->checkState(0), Qt::Unchecked);
  w->lvItems->topLevelItem(2)->setCheckState(0, Qt::Checked);
  w->lvItems->topLevelItem(6)->setCheckState(0, Qt::Checked);
  w->close();
  EXPECT_EQ(IniFile(FormsIniPath).ReadString("frmTestWizard", "lvItems_Data", "?"), "3,7");

  auto again = CreateForm<TestWizard>();
  again->show();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(again->lvItems->topLevelItem(i)->checkState(0), i == 2 || i == 6 ? Qt::Checked : Qt::Unchecked) << i;
  again->reject();
  FormsIniPath = before;
}

TEST_F(WizardTest, CheckAllBoxesAndSortedLists) {
  QTreeWidget* lv = w->lvItems;
  lv->clearSelection();
  w->CheckAll(lv, true);
  for (int i = 0; i < lv->topLevelItemCount(); ++i) EXPECT_EQ(lv->topLevelItem(i)->checkState(0), Qt::Checked);
  EXPECT_TRUE(lv->topLevelItem(0)->isSelected());
  w->CheckAll(lv, false);
  EXPECT_EQ(lv->topLevelItem(3)->checkState(0), Qt::Unchecked);

  w->chB->setEnabled(false);
  w->CheckChildBoxes(w->tsChoose, true);
  EXPECT_TRUE(w->chA->isChecked());
  EXPECT_FALSE(w->chB->isChecked()) << "disabled";
  EXPECT_FALSE(w->chHidden->isChecked()) << "hidden";
  EXPECT_FALSE(w->chElsewhere->isChecked()) << "another parent";

  // Column 1 holds 89, 78, ..., 12: as numbers, 12 comes first.
  w->ListViewColumnClick(lv, 1);
  EXPECT_EQ(ControlTag(lv), 1);
  EXPECT_EQ(lv->topLevelItem(0)->text(1), "12");
  EXPECT_EQ(lv->topLevelItem(7)->text(1), "89");
  w->ListViewColumnClick(lv, 0);
  EXPECT_EQ(lv->topLevelItem(0)->text(0), u("Пункт 1"));
  QTreeWidgetItem a(QStringList{u("альфа")}), b(QStringList{u("Бета")}), n9(QStringList{"9"}), n10(QStringList{"10"});
  EXPECT_LT(TfrmWizard::ListViewCompare(&a, &b, 0), 0);
  EXPECT_LT(TfrmWizard::ListViewCompare(&n9, &n10, 0), 0);
}

TEST_F(WizardTest, CtrlASelectsAllAnywhereInTheWindow) {
  int selected = 0;
  QObject::connect(w->acSelectAll, &QAction::triggered, [&] { ++selected; });
  w->show();
  w->GoToPage(w->tsChoose);
  QTest::keyClick(w->lvItems, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selected, 1);
  QTest::keyClick(w->lvItems, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(selected, 1) << "only Ctrl alone";
}

TEST_F(WizardTest, ModalPageReturnsWhenLeftAndGoesBack) {
  w->show();
  QTimer::singleShot(0, w.get(), [this] { w->GoToPage(w->tsChoose); });
  EXPECT_EQ(w->ShowPageModal(w->tsBigStopPage), TfrmWizard::mrNone);
  EXPECT_EQ(w->GetCurrentPage(), w->tsBigPage1) << "back where it came from";
  EXPECT_FALSE(w->imgStop->pixmap().isNull());
}

TEST_F(WizardTest, RegistryPathAndPictures) {
  EXPECT_TRUE(FormsRegistryPrefix().startsWith(QStringLiteral("\\Software\\Pellidor\\%s\\")));
  EXPECT_TRUE(FormsRegistryPrefix().endsWith(QStringLiteral("\\Forms\\")));
  EXPECT_TRUE(w->GetRegistryPath().endsWith(QStringLiteral("\\Forms\\TfrmWizard\\")));
  for (const char* name : {"FormWizardBig1", "FormWizardBig2", "FormWizardSmall1"})
    EXPECT_FALSE(TfrmWizard::Picture(name).isNull()) << name;
  EXPECT_FALSE(w->imgSmall->pixmap().isNull());
  EXPECT_EQ(w->imgBig->minimumWidth(), 164);
  w->show();
  const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output/wizard");
  QDir().mkpath(shots);
  w->grab().save(shots + "/welcome.png");
  w->runOnEntry = false;
  w->btnNext->click();
  w->grab().save(shots + "/choose.png");
}

}  // namespace
