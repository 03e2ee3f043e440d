// The requests wizard and the accounting wizard over the reference database and real folders:
// the page of each opening mode, the period balloon, the requests registered and carried by
// each recipient's packet, the provider's account check, the boxes that follow the ticked
// recipients, the shared window's reset, and the accounting wizard's rules and files.
#include "mail/ui/mail_send_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "common/msgbox.h"
#include "contracts/dm_contracts_add_info.h"
#include "contracts/spr_providers.h"
#include "core/app_settings.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/window_openers.h"
#include "framework/date_edit.h"
#include "framework/ui/balloon.h"
#include "mail/mail_data.h"
#include "mail/mail_listener_test_helpers.h"
#include "mail/ui/mail_send_doc_wizard.h"
#include "tools/testsupport/pdf_words.h"

namespace {

using namespace mailtest;

class RequestWizard : public Listener {
 protected:
  void SetUp() override {
    Listener::SetUp();
    Exec(QStringLiteral("update MAILPATH set MAILOUT = '%1' where DOMENCODE in (24000, 11000)").arg(dir.file("out")));
    dm->ReloadMailPaths();
    Exec("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (1, 'MAIL_SELECTQUERY', null, 1, 'row')");
    formsBefore = FormsIniPath;
    FormsIniPath = dir.file("orvane_forms.ini");
    oldBox = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes << r.text;
      return mb::IDOK;
    });
  }
  void TearDown() override {
    FreeMailSendWizard();
    SetMessageBoxHandler(oldBox);
    FormsIniPath = formsBefore;
    Listener::TearDown();
  }
  // Recipients of the owner besides the demo's budget 1: each budget with a finance body.
  void AddRecipients(std::initializer_list<int> budgets) {
    for (int b : budgets) {
      Exec(QStringLiteral("insert into MAINOPTIONS (UNN, BUDGET, TREASURYCODE, ORGANIZATION, NAME) "
                          "values ('%1', %2, %3, 1001, 'owner')").arg(kOwner).arg(b).arg(kTreasury));
      Exec(QStringLiteral("insert into FINIDTOBUDGET (FINID, BUDGET, OWNERID, TREASURYCODE) values (%1, %2, %3, %4)")
               .arg(90100 + b).arg(b).arg(kOwner).arg(kTreasury));
    }
  }
  TFormPtr<TfrmMailSendWizard> Wizard(int page) {
    auto w = CreateForm<TfrmMailSendWizard>();
    w->Listener = listener.get();
    w->OpenPage(page);
    return w;
  }
  // Ticks exactly the recipients of those budgets.
  static void Tick(TfrmMailSendWizard& w, std::initializer_list<int> budgets) {
    for (int i = 0; i < w.lvTreasurys->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = w.lvTreasurys->topLevelItem(i);
      const int budget = item->data(0, Qt::UserRole).toInt() % 100000;
      item->setCheckState(0, std::find(budgets.begin(), budgets.end(), budget) != budgets.end() ? Qt::Checked : Qt::Unchecked);
    }
  }
  static void Click(QAbstractButton* b) {
    b->setEnabled(true);
    b->click();
  }
  // The options page, then Next: the run and the last page.
  static void Run(TfrmMailSendWizard& w) {
    w.GoToPage(w.tsSendOptions);
    w.acNextUpdate();
    ASSERT_TRUE(w.acNext->isEnabled());
    w.acNextClick();
    EXPECT_EQ(w.GetCurrentPage(), w.tsBigInfoPage);
  }
  QString Requests() {
    return dmtest::Scalar(tdb.database(),
                          "select list(FINID || ':' || DATACODE || ':' || coalesce(BDATE, 'null') || ':' || "
                          "coalesce(EDATE, 'null') || ':' || coalesce(PARAMS, ''), '|') from (select * from MAILQUERY order by ID)")
        .toString();
  }
  QStringList OutFiles() { return QDir(dir.file("out")).entryList(QDir::Files, QDir::Name); }

  QString formsBefore;
  MessageBoxHandler oldBox;
  QStringList boxes;
};

TEST_F(RequestWizard, EachModeOpensItsPageWithItsCaption) {
  const struct {
    int page;
    const char* suffix;
    const char* tab;
    std::set<int> codes;
  } cases[] = {{0, " - [данные]", "tbshData", {}},
               {1, " - [отчеты]", "tbshRep", {}},
               {2, " - [поставщики]", "tbshProvider", {14}},
               {3, " - [сторонние документы]", "tbshEDocs", {12}}};
  for (const auto& c : cases) {
    auto w = Wizard(c.page);
    EXPECT_EQ(w->windowTitle(), u8("Отправка запросов") + u8(c.suffix));
    EXPECT_EQ(w->pgcQuery->currentWidget()->objectName(), QLatin1String(c.tab));
    EXPECT_TRUE(w->pgcQuery->tabBar()->isHidden());
    EXPECT_EQ(w->DataCodes, c.codes) << c.page;
    EXPECT_EQ(w->KindSet, c.codes.empty() ? TWizardKinds{} : TWizardKinds{24});
    EXPECT_EQ(w->GetCurrentPage(), w->tsSmallPage1);
    // The demo's single recipient opens ticked.
    ASSERT_EQ(w->RecipientList, QList<int>{kTreasury * 100000 + 1});
  }
}

TEST_F(RequestWizard, APeriodTooLongShowsTheBalloonAndStaysOnThePage) {
  const QDate m1(2026, 3, 1);
  const QString week = u8("Период запроса не должен превышать 7 календарных дней.");
  const QString month = u8("Период запроса не должен превышать 31 календарный день.");
  const struct {
    int page;
    QDate end;
    QString error;
  } cases[] = {{0, QDate(2026, 3, 7), {}}, {0, QDate(2026, 3, 8), week}, {0, QDate(2026, 2, 28), week},
               {1, QDate(2026, 3, 31), {}}, {1, QDate(2026, 4, 1), month}};
  for (const auto& c : cases) {
    auto w = Wizard(c.page);
    TSDateEdit* begin = c.page == 0 ? w->deDateBegin : w->deRepBOBDate;
    TSDateEdit* end = c.page == 0 ? w->deDateEnd : w->deRepBOEDate;
    Click(c.page == 0 ? w->chbAllPayDocs : w->chbRepBO);
    begin->SetDate(m1);
    end->SetDate(c.end);
    w->GoToPage(w->tsSendOptions);
    EXPECT_EQ(w->CheckPeriods(), c.error.isEmpty()) << c.end.toString().toStdString();
    EXPECT_EQ(w->zBall->Shown(), !c.error.isEmpty());
    if (c.error.isEmpty()) continue;
    EXPECT_EQ(w->zBall->Title(), u8("Ошибка задания периода"));
    EXPECT_EQ(w->zBall->Prompt(), QStringList{PeriodBalloonText(c.error)});
    // Next refuses too, and no request is registered.
    w->zBall->Hide();
    w->acNextClick();
    EXPECT_EQ(w->GetCurrentPage(), w->tsSendOptions);
    EXPECT_TRUE(w->zBall->Shown());
  }
  EXPECT_EQ(dmtest::Count(tdb.database(), "select count(*) from MAILQUERY"), 0);
}

TEST_F(RequestWizard, ADataPageRunRegistersTheCodesAndListsTheFiles) {
  AddRecipients({3});
  auto w = Wizard(0);
  Tick(*w, {1, 3});
  Click(w->chbNSI);
  Click(w->chbAllPayDocs);
  w->deDateBegin->SetDate(QDate(2026, 3, 1));
  w->deDateEnd->SetDate(QDate(2026, 3, 4));
  EXPECT_EQ(w->DataCodes, (std::set<int>{3, 4}));
  Run(*w);
  EXPECT_EQ(Requests(), QStringLiteral("1:3:null:null:SetId=2|1:4:2026-03-01:2026-03-04:SetId=2|"
                                       "3:3:null:null:SetId=2|3:4:2026-03-01:2026-03-04:SetId=2"));
  const QStringList lines = w->memBigInfo->toPlainText().split(u'\n');
  ASSERT_EQ(lines.size(), 3) << w->memBigInfo->toPlainText().toStdString();
  EXPECT_EQ(lines[0], u8("Сформированы следующие файлы:"));
  QStringList listed{QFileInfo(lines[1]).fileName(), QFileInfo(lines[2]).fileName()};
  listed.sort();
  EXPECT_EQ(listed, OutFiles());
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" ").toStdString();
}

TEST_F(RequestWizard, TheOptionsOfEachPageGiveTheirRequests) {
  AddRecipients({3, 7});
  const struct {
    const char* name;
    int page, budget, recipient;
    std::function<void(TfrmMailSendWizard&)> choose;
    QString rows;
  } cases[] = {
      {"statement, Все, budget 7", 1, 7, 7, [](TfrmMailSendWizard& w) { Click(w.chbRepBO); },
       "7:22:2026-03-01:2026-03-04:SetId=2,CurrencyCode=933,Par=-1,FS=1|7:23:2026-03-01:2026-03-04:SetId=2,CurrencyCode=933,Par=-1,FS=2"},
      {"statement, Все, budget 3, Параграф", 1, 3, 3,
       [](TfrmMailSendWizard& w) {
         Click(w.chbRepBO);
         w.edPar->setText("12");
       },
       "3:5:2026-03-01:2026-03-04:SetId=2,CurrencyCode=933,Par=12,FS=0|3:23:2026-03-01:2026-03-04:SetId=2,CurrencyCode=933,Par=12,FS=2"},
      {"full list of providers", 2, 1, 1, [](TfrmMailSendWizard&) {}, "1:14:null:null:"},
      {"a number in Ostrel", 3, 1, 1,
       [](TfrmMailSendWizard& w) {
         w.edEDocId->setText(" 77 ");
         w.rbEDocLoad->setChecked(true);
       },
       "1:12:2026-03-01:2026-03-04:SetId=2,EDocId=77"},
  };
  for (const auto& c : cases) {
    Exec("delete from MAILQUERY");
    dm->Budget = c.budget;
    auto w = Wizard(c.page);
    Tick(*w, {c.recipient});
    for (TSDateEdit* d : {w->deRepBOBDate, w->deEDocBDate}) d->SetDate(QDate(2026, 3, 1));
    for (TSDateEdit* d : {w->deRepBOEDate, w->deEDocEDate}) d->SetDate(QDate(2026, 3, 4));
    c.choose(*w);
    Run(*w);
    EXPECT_EQ(Requests(), QString::fromUtf8(c.rows.toUtf8())) << c.name;
  }
  // Budget 8 has no account statement of "Все": nothing to ask, Next stays disabled.
  dm->Budget = 8;
  auto w = Wizard(1);
  Click(w->chbRepBO);
  EXPECT_TRUE(w->DataCodes.empty());
  w->GoToPage(w->tsSendOptions);
  w->acNextUpdate();
  EXPECT_FALSE(w->acNext->isEnabled());
}

TEST_F(RequestWizard, TheProviderParametersAndTheirAccountCheck) {
  auto w = Wizard(2);
  Click(w->rbProvederParam);
  EXPECT_TRUE(w->dbeAccount->isEnabled());
  // Typed through the masks, the row holds the values without the literals.
  w->dbeUnp->setText("190000001");
  Q_EMIT w->dbeUnp->textEdited(w->dbeUnp->text());
  w->dbeBank->setText("153001749");
  Q_EMIT w->dbeBank->textEdited(w->dbeBank->text());
  EXPECT_EQ(w->ProviderBank(), QStringLiteral("153001749"));
  w->GoToPage(w->tsSendOptions);
  const struct {
    const char* account;
    bool valid, rejected;
  } cases[] = {{"301200000", false, false},                      // too short to be checked
               {"3012000000001", true, false},                   // 13 beside a 9-character code
               {"BY69AKBB36020000000000000000", true, true}};  // 28 beside a 9-character code
  for (const auto& c : cases) {
    w->dbeAccount->setText(QLatin1String(c.account));
    Q_EMIT w->dbeAccount->textEdited(w->dbeAccount->text());
    EXPECT_EQ(w->ProviderAccount(), QLatin1String(c.account));
    w->acNextUpdate();
    EXPECT_EQ(w->acNext->isEnabled(), c.valid) << c.account;
    if (c.rejected) {
      try {
        w->dbeAccountExit();
        ADD_FAILURE() << "accepted " << c.account;
      } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), u8("Проверите банк или счет поставщика!"));
      }
    } else {
      EXPECT_NO_THROW(w->dbeAccountExit()) << c.account;
    }
  }
  Click(w->rbProvederAll);
  EXPECT_FALSE(w->dbeAccount->isEnabled());
  w->acNextUpdate();
  EXPECT_TRUE(w->acNext->isEnabled());
}

TEST_F(RequestWizard, TheBoxesFollowTheTickedRecipients) {
  AddRecipients({6, 7});
  auto w = Wizard(1);
  Click(w->chbRepBO);
  Tick(*w, {6});
  EXPECT_TRUE(w->chbRepFDAcc->isEnabled());
  EXPECT_TRUE(w->ChbRepFDAccDs->isEnabled());
  EXPECT_FALSE(w->edPar->isEnabled());
  w->ChbRepFDAccDs->setChecked(true);
  w->chbRepFDAcc->setChecked(true);
  Tick(*w, {1});
  EXPECT_FALSE(w->chbRepFDAcc->isChecked());
  EXPECT_TRUE(w->edPar->isEnabled());
  w->ChbRepFDAccDs->setEnabled(true);
  w->ChbRepFDAccDs->setChecked(true);
  w->UpdateBudget6Box();
  EXPECT_FALSE(w->ChbRepFDAccDs->isEnabled());
  EXPECT_FALSE(w->ChbRepFDAccDs->isChecked());
  w->edPar->setText("5");
  // A budget-7 recipient: the current-day box while the statement ends today or later.
  Tick(*w, {7});
  EXPECT_TRUE(w->edPar->text().isEmpty());
  w->deRepBOEDate->SetDate(clock.now().date());
  w->UpdateCurrentDayBox();
  EXPECT_TRUE(w->ChBoxRepBOWithDay->isEnabled());
  w->ChBoxRepBOWithDay->setChecked(true);
  w->deRepBOEDate->SetDate(clock.now().date().addDays(-1));
  w->UpdateCurrentDayBox();
  EXPECT_FALSE(w->ChBoxRepBOWithDay->isEnabled());
  EXPECT_FALSE(w->ChBoxRepBOWithDay->isChecked());
  Click(w->chbRepBO);  // the statement cleared: the box too
  EXPECT_FALSE(w->ChBoxRepBOWithDay->isEnabled());
}

TEST_F(RequestWizard, SelectAllTicksTheShownBoxesOfTheCurrentPage) {
  auto w = Wizard(0);
  w->GoToPage(w->tsSendOptions);
  w->acSelectAll->trigger();
  // The hidden box of other parties' documents, the budget-6 statement without a budget-6
  // recipient and the contract terms' box of its own panel stay out.
  EXPECT_EQ(w->DataCodes, (std::set<int>{1, 2, 3, 4, 8, 10, 11, 16}));
  EXPECT_EQ(w->KindSet, TWizardKinds{24});
  auto rep = Wizard(1);
  rep->GoToPage(rep->tsSendOptions);
  rep->acSelectAll->trigger();
  EXPECT_FALSE(rep->chbRepContrNoDocDs->isChecked()) << "the table form is the user's own choice";
  EXPECT_EQ(rep->DataCodes, (std::set<int>{5, 6, 7, 9})) << "budget 1: the statement of the budget";
  rep->acUnselectAll->trigger();
  EXPECT_TRUE(rep->DataCodes.empty());
  EXPECT_TRUE(rep->KindSet.empty());
}

TEST_F(RequestWizard, TheSharedWizardIsResetOnReuse) {
  AddRecipients({3});
  RegisterMailWizards();
  for (const char* name : {"ShowMailSendWizard", "ShowMailSendWizardOfClass", "TfrmMailSendBuxWizard", "ShowMailSendDocWizard"})
    EXPECT_TRUE(TWindowOpeners::Instance().Has(QLatin1String(name))) << name;
  TfrmMailSendWizard* first = nullptr;
  // The first use: a tick and a date of the user's, kept in the forms file on closing.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<TfrmMailSendWizard*>(QApplication::activeModalWidget());
    ASSERT_TRUE(w);
    first = w;
    Tick(*w, {3});
    w->deDateBegin->SetDate(QDate(2020, 1, 1));
    w->chbPlan->setChecked(true);
    w->reject();
  });
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowMailSendWizard"), {0}));
  EXPECT_EQ(IniFile(FormsIniPath).ReadString("frmMailSendWizard", "lvTreasurys_Data", "?"),
            QString::number(kTreasury * 100000 + 3));
  QString title;
  QList<int> recipients;
  QDate begin;
  bool plan = true;
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<TfrmMailSendWizard*>(QApplication::activeModalWidget());
    ASSERT_TRUE(w);
    EXPECT_EQ(w, first);
    title = w->windowTitle();
    recipients = w->RecipientList;
    begin = w->deDateBegin->Date();
    plan = w->chbPlan->isChecked();
    w->reject();
  });
  ShowMailSendWizard(1);
  EXPECT_EQ(title, u8("Отправка запросов - [отчеты]"));
  EXPECT_EQ(recipients, QList<int>{kTreasury * 100000 + 3});
  EXPECT_EQ(begin, clock.now().date().addDays(-6));
  EXPECT_FALSE(plan);
  for (const char* name : {"ShowMailSendWizard", "ShowMailSendWizardOfClass", "TfrmMailSendBuxWizard", "ShowMailSendDocWizard"})
    TWindowOpeners::Instance().Unregister(QLatin1String(name));
}

TEST_F(RequestWizard, TheAccountingWizardsBoxesGoByTheBudget) {
  for (int budget : {1, 7}) {
    dm->Budget = budget;
    auto w = CreateForm<TfrmMailSendBuxWizard>();
    EXPECT_EQ(w->windowTitle(), u8("Отправка на бухгалтерию"));
    EXPECT_EQ(w->pgcQuery->currentWidget(), w->tbshData);
    EXPECT_EQ(w->chbPlan->isEnabled(), budget != 7);
    EXPECT_EQ(w->chbContracts->isEnabled(), budget != 7);
    EXPECT_TRUE(w->ChbRepFDAccDs->isHidden());
    EXPECT_TRUE(w->PaneKI->isHidden());
    EXPECT_FALSE(w->ChBKGrVBS->isEnabled());
    EXPECT_FALSE(w->RGnumDoc->isEnabled());
    Click(w->chbAllPayDocs);
    EXPECT_EQ(w->ChBKGrVBS->isEnabled(), budget == 7);
    EXPECT_TRUE(w->RGnumDoc->isEnabled());
    Click(w->chbExtraBudget);
    EXPECT_EQ(w->KindSet, (TWizardKinds{12, 13, 14, 15, 31}));
  }
}

TEST_F(RequestWizard, TheAccountingWizardFormsTheFileWithTheYear) {
  Exec("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (2, 'MAIL_BUXSELECTPLAN', null, 1, 'row')");
  TMailData mailData(nullptr, clock);
  auto w = CreateForm<TfrmMailSendBuxWizard>();
  w->MailModule = &mailData;
  ASSERT_EQ(w->RecipientList, QList<int>{kFinId * 1000});
  Click(w->chbPlan);
  Click(w->chbFileYear);
  EXPECT_EQ(w->KindSet, TWizardKinds{9});
  // A period longer than the requests allow is not the accounting wizard's concern.
  w->deDateBegin->SetDate(QDate(2026, 1, 1));
  Run(*w);
  const QStringList lines = w->memBigInfo->toPlainText().split(u'\n');
  ASSERT_EQ(lines.size(), 2) << w->memBigInfo->toPlainText().toStdString();
  const QString name = QFileInfo(lines[1]).fileName();
  EXPECT_EQ(name.mid(1, 3), QStringLiteral("001")) << name.toStdString();
  EXPECT_EQ(name.count(u'.'), 2) << name.toStdString();
  EXPECT_EQ(OutFiles(), QStringList{name});
  EXPECT_FALSE(mailData.IsYearToFile);
  EXPECT_FALSE(IsYearToFile);
}

// Every page of the requests and accounting wizards, drawn offscreen into the build folder for a
// person to look at (the document wizard's pages are drawn by its own run).
TEST_F(RequestWizard, ScreenshotsOfEveryPage) {
  const QString folder = testsupport::TestOutputFolder(QStringLiteral("mail-wizards"));
  QStringList saved;
  auto shoot = [&](TfrmWizard& w, QWidget* page, const QString& name) {
    w.GoToPage(page);
    w.resize(w.sizeHint().expandedTo(QSize(640, 480)));
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    if (w.grab().save(path)) saved << name;
  };
  const char* pages[] = {"data", "reports", "providers", "edocs"};
  for (int page = 0; page < 4; ++page) {
    auto w = Wizard(page);
    const QString base = QStringLiteral("requests-") + QLatin1String(pages[page]);
    shoot(*w, w->tsSmallPage1, base + QStringLiteral("-recipients"));
    shoot(*w, w->tsSendOptions, base + QStringLiteral("-options"));
    if (page == 0) shoot(*w, w->tsBigInfoPage, QStringLiteral("requests-files"));
  }
  {
    auto w = CreateForm<TfrmMailSendBuxWizard>();
    shoot(*w, w->tsSmallPage1, QStringLiteral("accounting-recipients"));
    shoot(*w, w->tsSendOptions, QStringLiteral("accounting-options"));
  }
  EXPECT_EQ(saved.size(), 11) << saved.join(u' ').toStdString();
}

TEST_F(RequestWizard, TheReportsPageOffersTheContractsModulesInvestmentObjects) {
  TDMContractsAddInfo module(*dm);
  auto w = Wizard(1);
  ASSERT_EQ(w->EdComboInvest->count(), 3);
  EXPECT_EQ(w->EdComboInvest->itemText(0), QStringLiteral("100"));
  EXPECT_EQ(w->EdComboInvest->currentText(), QStringLiteral("100"));
  EXPECT_TRUE(w->chbRepInvObj->isEnabled());
  EXPECT_TRUE(w->chbRepContrObj->isEnabled()) << "one object is of the ETI list";
  EXPECT_FALSE(w->EdComboInvest->isEnabled()) << "until its report is ticked";
  w->chbRepInvObj->click();
  EXPECT_TRUE(w->EdComboInvest->isEnabled());
  EXPECT_TRUE(w->BtnGetInvCode->isEnabled());
  EXPECT_TRUE(w->DataCodes.count(18));

  w->EdComboInvest->lineEdit()->selectAll();
  QTest::keyClicks(w->EdComboInvest->lineEdit(), QStringLiteral("200"));
  EXPECT_EQ(w->EdComboInvest->toolTip(), QStringLiteral("Строительство котельной"));
  QTest::keyClicks(w->EdComboInvest->lineEdit(), QStringLiteral("9"));  // "2009": no such object
  EXPECT_EQ(w->EdComboInvest->toolTip(), QStringLiteral("Строительство котельной"));

  QString title;
  QTimer::singleShot(0, [&] {
    auto* picker = qobject_cast<TfrmContractsAddInfo_Spr_Providers*>(QApplication::activeModalWidget());
    if (!picker) return;
    title = picker->windowTitle();
    picker->DataSet()->Last();
    picker->BtnOk->click();
  });
  w->BtnGetInvCode->click();
  EXPECT_EQ(title, QStringLiteral("Справочник инвест объектов"));
  EXPECT_EQ(w->EdComboInvest->currentText(), QStringLiteral("300"));
  EXPECT_EQ(w->EdComboInvest->toolTip(), QStringLiteral("Благоустройство территории"));

  w->GoToPage(w->tsSendOptions);
  w->resize(w->sizeHint().expandedTo(QSize(640, 480)));
  w->grab().save(testsupport::TestOutputFolder(QStringLiteral("mail-wizards")) + QStringLiteral("/requests-reports-objects.png"));
}

}  // namespace
