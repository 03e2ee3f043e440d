#include "core/main/main_window.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/msgbox.h"
#include "common/process_fake.h"
#include "contracts/contract_balances.h"
#include "contracts/contract_register_rules.h"
#include "contracts/dm_contracts_add_info.h"
#include "contracts/ui/contracts_add_info.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/fake_mail_test_helpers.h"
#include "core/log_thread.h"
#include "core/main/orvane_startup.h"
#include "core/main/startup_test_helpers.h"
#include "core/security.h"
#include "core/ui/login_window.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/form_wizard.h"
#include "core/window_openers.h"
#include "core/main/startup_dialogue.h"
#include "framework/qr_printer.h"
#include "tools/testsupport/pdf_words.h"

namespace {

using mailtest::FakeMail;
using starttest::PaneText;
using starttest::ProgramSetting;
using starttest::WaitFor;

// The main window of the demo database after its first showing, with the program's clock in
// the test's hand.
class MainWindowTest : public ::testing::Test {
 protected:
  virtual bool WithFakeMail() const { return false; }
  void SetUp() override {
    setting = std::make_unique<ProgramSetting>(QStringList{QStringLiteral("-Pdemo")});
    if (WithFakeMail()) {
      mail = std::make_unique<FakeMail>();
      QDir().mkpath(setting->dir.file(QStringLiteral("in")));
      mail->Listener.In = {setting->dir.file(QStringLiteral("in"))};
      mail->Listener.Out = {setting->dir.file(QStringLiteral("out"))};
      mail->Listener.Archive = setting->dir.file(QStringLiteral("arch"));
    }
    startup = std::make_unique<TOrvaneStartup>(&clock);
    ASSERT_EQ(startup->Start(), TOrvaneStartup::Ready);
    w = startup->MainWindow();
    w->show();
    ASSERT_TRUE(WaitFor([this] { return PaneText(*w).contains(QStringLiteral("Версия FireBird")); }))
        << PaneText(*w).toStdString();
  }
  void TearDown() override {
    startup.reset();
    mail.reset();
    setting.reset();
  }
  // The colour of the pane's last block that holds the text.
  QColor ColourOf(const QString& text) const {
    QColor colour;
    for (QTextBlock b = w->reMainLog->document()->begin(); b.isValid(); b = b.next())
      if (b.text().contains(text))
        for (auto it = b.begin(); !it.atEnd(); ++it)
          if (it.fragment().text().contains(text)) colour = it.fragment().charFormat().foreground().color();
    return colour;
  }
  QString DayLog() const {
    QFile f(w->DayLogName());
    return f.open(QIODevice::ReadOnly) ? win1251::toUnicode(f.readAll()) : QString();
  }

  ManualClock clock{QDateTime(QDate::currentDate(), QTime(10, 0))};
  std::unique_ptr<ProgramSetting> setting;
  std::unique_ptr<FakeMail> mail;
  std::unique_ptr<TOrvaneStartup> startup;
  TfrmMain* w = nullptr;
};

class MainWindowMailTest : public MainWindowTest {
 protected:
  bool WithFakeMail() const override { return true; }
};

TEST_F(MainWindowTest, TheFirstShowingOpensTheWorkingDay) {
  EXPECT_EQ(w->windowTitle(), setting->title + QStringLiteral(" 1.0.0.1 [пользователь:  MAIN]"));
  const QString pane = PaneText(*w);
  EXPECT_TRUE(pane.contains(QStringLiteral("Работа начата."))) << pane.toStdString();
  EXPECT_TRUE(pane.contains(QStringLiteral("   ***")));
  EXPECT_TRUE(pane.contains(QStringLiteral("Организация: ГУ \"Демонстрационное учреждение\"")));
  EXPECT_TRUE(pane.contains(QStringLiteral("Версия FireBird: 3.")));
  EXPECT_FALSE(pane.contains(QStringLiteral("ВНИМАНИЕ"))) << "the demo's base version is the program's";
  EXPECT_EQ(DM->OwnerUnp, QStringLiteral("190000001"));
  EXPECT_EQ(DM->Budget, 1);
  EXPECT_EQ(DM->CurrencyCode, 933);
  EXPECT_TRUE(w->Timer().Enabled());
  EXPECT_EQ(w->MainTimer->interval(), 60000);
  EXPECT_EQ(DmEvents->NextUpdateCheck, clock.now().addSecs(180));
  EXPECT_EQ(DmEvents->NextMessagePoll, clock.now().addSecs(60));
  EXPECT_TRUE(w->acceptDrops());
  w->grab().save(setting->dir.file(QStringLiteral("shot.png")));
}

TEST_F(MainWindowTest, TheStatusBarShowsTheDemosContext) {
  const QStringList expected = {QStringLiteral("1 - Республиканский бюджет"),
                                QStringLiteral("ФО: 90100"),
                                QStringLiteral("УНК: 1001"),
                                QStringLiteral("190000001 - ГУ \"Демонстрационное учреждение\""),
                                QStringLiteral("БД: ") + setting->tdb.path() + QStringLiteral("(1)"),
                                QString(),
                                QStringLiteral("Ostrel: 1300"),
                                QStringLiteral("00:00"),
                                QStringLiteral("Валюта:933")};
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(w->PanelText(i), expected[i]) << i;
  // At the first start (no placement remembered) every panel is seen whole.
  QCoreApplication::processEvents();
  const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output/administration");
  QDir().mkpath(shots);
  w->grab().save(shots + QStringLiteral("/main-first-start.png"));
  for (int i = 0; i < expected.size(); ++i) {
    const QLabel* p = w->StatusPanels[i];
    EXPECT_LE(p->geometry().right(), w->sbMain->contentsRect().right()) << "panel " << i << " is cut";
    EXPECT_TRUE(p->isVisible()) << i;
  }
  EXPECT_EQ(w->PanelWidth(5), 7);
  const QFontMetrics m(w->StatusPanels[6]->font());
  EXPECT_EQ(w->PanelWidth(6), m.horizontalAdvance(expected[6]) + 15);
  EXPECT_EQ(w->cbYear->currentText(), QString::number(QDate::currentDate().year()) + QStringLiteral(" год"));
  EXPECT_EQ(w->pmFinId->actions().size(), 1);
  EXPECT_TRUE(w->pmFinId->actions().first()->isChecked());
}

TEST_F(MainWindowTest, LogLinesTakeTheirKindsColourAndReachTheDayLog) {
  // The day log takes the time while the writer shows its lines with the time.
  ASSERT_TRUE(WaitFor([] { return MainLog->Pending() == 0; }));
  MainLog->SetShowTime(true);
  w->AddLogLine(1, QStringLiteral("уведомление"));
  w->AddLogLine(2, QStringLiteral("ошибка"));
  w->AddLogLine(7, QStringLiteral("строка"));
  w->AddLogLine(0, QString());
  ASSERT_TRUE(WaitFor([this] { return PaneText(*w).contains(QStringLiteral("строка")); }));
  EXPECT_EQ(ColourOf(QStringLiteral("уведомление")), QColor(Qt::blue));
  EXPECT_EQ(ColourOf(QStringLiteral("ошибка")), QColor(Qt::red));
  EXPECT_EQ(ColourOf(QStringLiteral("строка")), QColor(Qt::black));
  const QString day = DayLog();
  EXPECT_TRUE(day.contains(QStringLiteral("10:00:00\tуведомление\r\n"))) << day.toStdString();
  EXPECT_TRUE(day.contains(QStringLiteral("10:00:00\tошибка\r\n")));
  EXPECT_FALSE(day.contains(QStringLiteral("10:00:00\t\r\n"))) << "an empty text is not written";

  ASSERT_TRUE(WaitFor([] { return MainLog->Pending() == 0; }));
  MainLog->SetShowTime(false);
  w->AddLogLine(0, QStringLiteral("без времени"));
  EXPECT_TRUE(DayLog().contains(QStringLiteral("\r\nбез времени\r\n")));
}

TEST_F(MainWindowTest, ThePaneIsCutBackTo255LinesOnceItHoldsMoreThan355) {
  WaitFor([] { return MainLog->Pending() == 0; }, 2000);
  w->reMainLog->clear();
  for (int i = 1; i < 355; ++i) w->reMainLog->append(QStringLiteral("строка %1").arg(i));
  w->AddLogLine(0, QStringLiteral("x"));
  EXPECT_EQ(w->reMainLog->document()->blockCount(), 354) << "355 lines stay";
  w->reMainLog->append(QStringLiteral("строка 355"));
  w->reMainLog->append(QStringLiteral("строка 356"));
  ASSERT_EQ(w->reMainLog->document()->blockCount(), 356);
  w->AddLogLine(0, QStringLiteral("y"));
  EXPECT_EQ(w->reMainLog->document()->blockCount(), 255);
  EXPECT_TRUE(w->reMainLog->document()->lastBlock().text().endsWith(QStringLiteral("строка 356")));
  EXPECT_TRUE(w->reMainLog->isEnabled());
}

// The menu tree of the main menu as a user sees it: captions of the visible items, "-" for
// separators, submenus in brackets.
QString MenuTree(const QMenu* menu) {
  QStringList items;
  for (const QAction* a : menu->actions()) {
    if (!a->isVisible()) continue;
    if (a->isSeparator()) items << QStringLiteral("-");
    else if (a->menu()) items << a->text() + QStringLiteral(" [") + MenuTree(a->menu()) + u']';
    else items << a->text();
  }
  return items.join(QStringLiteral(" | "));
}

TEST_F(MainWindowTest, TheMainMenuHoldsThePartsTree) {
  QStringList top;
  for (const QAction* a : w->MainMenu->actions()) top << a->text();
  EXPECT_EQ(top, (QStringList{"Документы", "Договоры", "Справочники", "Отчёты", "Почта", "Администратор", "Настройка", "?"}));
  const struct {
    QMenu* menu;
    const char* tree;
  } menus[] = {
      {w->NDocuments,
       "Просмотр | Реестр электронных документов | - | Регистрация расчетного документа (Бюджет) [Стандартный | Платёж в "
       "бюджет (налоги) | Физ. лицо] | Регистрация расчётного документа (ВБС ГО) [Стандартный | Платёж в бюджет (налоги) "
       "| Физ. лицо] | Регистрация расчётного документа (ВБС БО) [Стандартный | Платёж в бюджет (налоги) | Физ. лицо | "
       "Финансовая помощь] | Регистрация расчетного документа - ист. фин-я | - | Регистрация заявления о закупке | - | - "
       "| Выход "},
      {w->NContracts, "Остатки по договорам | Исполнение договоров | Условия договора"},
      {w->NReferences, "НСИ | Реестр организаций | Реестр поставщиков | - | Планы, финансирование, остатки | Резервирование ГИАС"},
      {w->NReports,
       "Реестр отчетов | - | Выписка из л/с (Бюджет) | Выписка по фонду соцзащиты | Отчет о фин. и остатках | Отчет о фин. "
       "и остатках (таблица) | Карточка учета ассигн. и фин. | - | Выписка из л/с БО - [Статистика] | Реестр платежных "
       "документов - [Статистика]"},
      {w->NMail,
       "Входящая почта | Исходящая почта | Проверка внешней почты | Загрузка почты из другого каталога | Загрузка "
       "сторонних документов | - | Формирование запросов для данных | Формирование запросов для отчетов | Формирование "
       "запросов для поставщиков | Формирование запросов для сторонних документов | - | Принятые сообщения | - | Просмотр "
       "почтовых каталогов | Протокол | - | Файл протокола"},
      {w->NAdmin, "Пользователи | Копировать БД | Очистить БД | - | Протоколы обновлений | Контроль признака НАЛОГ для ФБ"},
      {w->NSettings, "Установки | Валюта | - | Изменить пароль | Шрифт | Загрузить настройки по умолчанию | Сменить организацию"},
      {w->NHelp, "О программе | Справка | Контакты | Обновления задачи (ссылка на сайт)"},
  };
  for (const auto& m : menus) EXPECT_EQ(MenuTree(m.menu), QString::fromUtf8(m.tree)) << m.menu->title().toStdString();

  const struct {
    const char* action;
    const char* key;
    int tag;
  } keys[] = {{"acShowDoc", "F3", -1},          {"acNSI", "F4", -1},          {"acLoadMail", "F5", 5},
              {"acSendMail", "", 4},            {"acExecCmdMail", "Ctrl+M", -1}, {"acDirList", "Ctrl+P", -1},
              {"acEDocToMask", "Ctrl+Shift+F12", -1}, {"ActChLogin", "Ctrl+Alt+S", 12}, {"ActReconnect", "Ctrl+Alt+D", -1},
              {"ActEnableUpdates", "Ctrl+Alt+U", -1}, {"ActShowFormOptDop", "Ctrl+Alt+O", -1},
              {"ActRunSqlMon", "Ctrl+Shift+M", -1}, {"ActComm", "Ctrl+K", -1},   {"ActShowDirInput", "Ctrl+I", -1},
              {"ActShowDirOutput", "Ctrl+O", -1}, {"ActShowDirArch", "Ctrl+A", -1}, {"ActShowErr", "Ctrl+E", -1},
              {"acHelp", "F1", -1},             {"acUsers", "", 8},           {"acDbServCopy", "", 8},
              {"acDbServRestore", "", 8},       {"acClearAll", "", 6},        {"acOptions", "", 7},
              {"acSendDlgQData", "", 4},        {"acSendDlgQEDoc", "", 4},    {"acRegDoc", "", 1},
              {"ActRegNewDocVBS1", "", 1},      {"ActRegNewDocVBS2", "", 1}};
  for (const auto& k : keys) {
    QAction* a = w->FindAction(QLatin1String(k.action));
    ASSERT_NE(a, nullptr) << k.action;
    EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(k.key))) << k.action;
    EXPECT_EQ(TfrmMain::ActionTag(a), k.tag) << k.action;
  }
  EXPECT_TRUE(w->ActRestart->shortcut().isEmpty()) << "the restart's key comes with its menu item";
  EXPECT_FALSE(w->ItemOf(w->ActReconnect)->isVisible());
}

TEST_F(MainWindowTest, TopLevelItemsAreMeasured35PixelsWiderThanTheirText) {
  const QFontMetrics m(w->MainMenu->font());
  for (const QString& caption : {QStringLiteral("Документы"), QStringLiteral("Настройка")})
    EXPECT_EQ(TfrmMain::MenuItemSize(m, u'&' + caption, true, QSize(10, 5)).width(), m.horizontalAdvance(caption) + 35);
  EXPECT_EQ(TfrmMain::MenuItemSize(m, QStringLiteral("?"), true, QSize(10, 5)).width(),
            std::max(10, m.horizontalAdvance(QStringLiteral("?")) + 3));
  const QSize item = TfrmMain::MenuItemSize(m, QStringLiteral("Выход\tF3"), false, QSize(2, 1));
  EXPECT_EQ(item.width(), m.horizontalAdvance(QStringLiteral("Выход")) + 3);
  EXPECT_EQ(item.height(), m.height() + 2);
  const QRect docs = w->MainMenu->actionGeometry(w->NDocuments->menuAction());
  EXPECT_EQ(docs.width(), m.horizontalAdvance(QStringLiteral("Документы")) + 35);
}

// The enabling rules over the budgets and the rights, on the window's own actions.
TEST_F(MainWindowTest, TheEnablingRulesFollowTheBudgetAndTheRights) {
  const quint16 all = 0xFFFF;
  const auto without = [all](int right) { return quint16(all & ~(1u << right)); };
  const struct {
    int budget;
    quint16 rights;
    bool regBudget, regGO, regBO, loan, contr, reserv, doc99Visible, doc99, finHelp;
  } cases[] = {
      {1, all, true, false, false, true, true, true, false, false, false},
      {2, all, true, false, true, true, true, true, false, false, true},
      {3, all, true, false, true, true, true, true, false, false, true},
      {4, all, true, false, true, true, true, true, false, false, true},
      {5, all, true, false, false, true, true, true, false, false, false},
      {6, all, true, false, false, true, true, true, true, true, false},
      {7, all, false, true, false, false, false, false, false, false, false},
      {2, without(1), false, false, false, false, true, true, false, false, true},
      {6, without(1), false, false, false, false, true, true, true, false, false},
      {7, without(1), false, false, false, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    DM->Budget = c.budget;
    SecurityMgr.Rights = c.rights;
    w->UpdateActions();
    const std::string row = "budget " + std::to_string(c.budget) + " rights " + std::to_string(c.rights);
    EXPECT_EQ(w->NRegDoc->menuAction()->isEnabled(), c.regBudget) << row;
    EXPECT_EQ(w->NRegDocGO->menuAction()->isEnabled(), c.regGO) << row;
    EXPECT_EQ(w->NRegDocBO->menuAction()->isEnabled(), c.regBO) << row;
    EXPECT_EQ(w->acRegDocLoan->isEnabled(), c.loan) << row;
    EXPECT_EQ(w->AcContrInfoView->isEnabled(), c.contr) << row;
    EXPECT_EQ(w->acReservGIAS->isEnabled(), c.reserv) << row;
    EXPECT_EQ(w->acRegDoc99->isVisible(), c.doc99Visible) << row;
    EXPECT_EQ(w->acRegDoc99->isEnabled(), c.doc99) << row;
    EXPECT_EQ(w->NVBS2Hlp->isEnabled(), c.finHelp) << row;
    EXPECT_TRUE(w->acRegContrStat->isEnabled() && w->acRegContrStat->isVisible()) << row;
  }

  // The rights of the tagged actions.
  const struct {
    QAction* action;
    int right;
  } tagged[] = {{w->acClearAll, 6}, {w->ActChLogin, 12}, {w->acLoadMail, 5}, {w->acSendMail, 4}, {w->acUsers, 8},
                {w->acOptions, 7}};
  for (const auto& t : tagged) {
    SecurityMgr.Rights = without(t.right);
    w->UpdateActions();
    EXPECT_FALSE(t.action->isEnabled()) << t.action->objectName().toStdString();
    SecurityMgr.Rights = quint16(1u << t.right);
    w->UpdateActions();
    EXPECT_TRUE(t.action->isEnabled()) << t.action->objectName().toStdString();
  }

  // The browse commands need a budget.
  EXPECT_TRUE(w->acShowDoc->isEnabled());
  w->cbBudget->setCurrentIndex(-1);
  w->UpdateActions();
  EXPECT_FALSE(w->acShowDoc->isEnabled());
  EXPECT_FALSE(w->acECPArchive->isEnabled());
  EXPECT_FALSE(w->acNSI->isEnabled());
}

TEST_F(MainWindowMailTest, ClearingTheDatabaseWaitsForTheListeners) {
  SecurityMgr.Rights = 0xFFFF;
  w->UpdateActions();
  EXPECT_TRUE(w->acClearAll->isEnabled());
  EXPECT_TRUE(w->NConvert->isEnabled());
  mail->ListenerBusy = true;
  w->UpdateActions();
  EXPECT_FALSE(w->acClearAll->isEnabled());
  EXPECT_FALSE(w->NConvert->isEnabled());
}

TEST_F(MainWindowMailTest, TheFolderShortcutsOpenOnlyAfterTheChord) {
  RecordingProcessLayer processes;
  int folderLists = 0;
  ScopedWindowOpener lists(QStringLiteral("ShowMailFolders"), [&folderLists](const QVariantList&) {
    ++folderLists;
    return QVariant();
  });
  w->ActShowDirInput->trigger();
  EXPECT_TRUE(processes.calls.isEmpty()) << "Ctrl+I alone does nothing";
  EXPECT_FALSE(w->ChordPending);

  w->ActComm->trigger();
  EXPECT_TRUE(w->ChordPending);
  w->acDirList->trigger();
  EXPECT_EQ(folderLists, 0) << "Ctrl+K, Ctrl+P does not open the folder list";
  EXPECT_TRUE(w->ChordPending) << "and keeps the chord";
  w->ActShowDirInput->trigger();
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, QStringLiteral("open"));
  EXPECT_EQ(processes.calls[0].program, mail->Listener.In.first() + u'/');
  EXPECT_FALSE(w->ChordPending);

  w->acDirList->trigger();
  EXPECT_EQ(folderLists, 1);
  w->ActComm->trigger();
  w->ActShowDirOutput->trigger();  // the outgoing folder does not exist
  EXPECT_EQ(processes.calls.size(), 1);
  EXPECT_FALSE(w->ChordPending);
}

TEST_F(MainWindowTest, TheHiddenCardMasksCommandOpensItsWindowByItsKey) {
  testsupport::ModalAnswerer& modal = *setting->modal;
  const int answered = modal.answered();
  QString title;
  modal.then([&](QWidget* window) {
    title = window->windowTitle();
    static_cast<QDialog*>(window)->reject();
  });
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(w, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(modal.answered(), answered + 1);
  EXPECT_EQ(title, QStringLiteral("Настройка шаблонов карточки ЭД"));
  WaitFor([] { return MainLog->Pending() == 0; }, 2000);
  EXPECT_FALSE(PaneText(*w).contains(QStringLiteral("не входит в эту сборку"))) << PaneText(*w).toStdString();
  EXPECT_FALSE(w->ItemOf(w->acEDocToMask)->isVisible()) << "the settings menu does not show it";
}

TEST_F(MainWindowTest, ACommandWhoseWindowIsNotInThisBuildSaysSoInOneLine) {
  w->acShowDoc->trigger();
  w->acRepFin->trigger();
  ASSERT_TRUE(WaitFor([this] { return PaneText(*w).contains(QStringLiteral("TfrmCertFromAccBo")); }));
  const QString pane = PaneText(*w);
  EXPECT_EQ(pane.count(QStringLiteral("Окно «TfrmAllDocs» не входит в эту сборку программы.")), 1) << pane.toStdString();
  EXPECT_EQ(pane.count(QStringLiteral("Окно «TfrmCertFromAccBo» не входит в эту сборку программы.")), 1);

  QVariantList got;
  ScopedWindowOpener statements(QStringLiteral("TfrmCertFromAccBo"), [&got](const QVariantList& args) {
    got = args;
    return QVariant();
  });
  w->acRepFin->trigger();
  w->AcRepFinT->trigger();
  EXPECT_EQ(got, QVariantList{7});
  WaitFor([] { return MainLog->Pending() == 0; }, 2000);
  EXPECT_EQ(PaneText(*w).count(QStringLiteral("TfrmCertFromAccBo")), 1);
}

TEST_F(MainWindowTest, TheContractBalancesOpenThroughTheRegistry) {
  int listed = -1;
  setting->modal->then([&](QWidget* shown) {
    auto* contracts = qobject_cast<TfrmContracts*>(shown);
    ASSERT_TRUE(contracts) << shown->metaObject()->className();
    EXPECT_EQ(contracts->windowTitle(), QStringLiteral("Остатки по договорам"));
    listed = contracts->ibqMain.RecordCount();
    contracts->grab().save(testsupport::TestOutputFolder(QStringLiteral("contracts")) +
                           QStringLiteral("/contract_balances_from_main_window.png"));
    contracts->reject();
  });
  ASSERT_TRUE(TWindowOpeners::Instance().Has(QStringLiteral("TfrmContracts"))) << "registered at start-up";
  ASSERT_TRUE(w->acContracts->isEnabled());
  w->acContracts->trigger();
  EXPECT_EQ(setting->modal->answered(), 1);
  EXPECT_EQ(listed, 6) << "the demo owner's contracts with lines in the current finance body";
  WaitFor([] { return MainLog->Pending() == 0; }, 1000);
  EXPECT_FALSE(PaneText(*w).contains(QStringLiteral("TfrmContracts"))) << PaneText(*w).toStdString();
}

TEST_F(MainWindowTest, TheContractTermsOpenTheRegisterOnTheCurrentContractAndFreeIt) {
  QColor pane, expected;
  int shots = 0;
  setting->modal->then([&](QWidget* shown) {
    auto* r = qobject_cast<TfrmContractsAddInfo*>(shown);
    ASSERT_TRUE(r) << shown->metaObject()->className();
    EXPECT_EQ(r->parentWidget(), w) << "owned by the main window";
    EXPECT_EQ(frmContractsAddInfo, r);
    const TDMContractsAddInfo& m = *DMContractsAddInfo;
    ASSERT_TRUE(m.MtContr.Active() && !m.MtContr.IsEmpty());
    EXPECT_EQ(m.MtContr.FieldByName(QStringLiteral("ID")).AsString(), m.MtContrView.FieldByName(QStringLiteral("ID")).AsString());
    pane = r->PanelMain->palette().color(QPalette::Window);
    expected = contract_register::DetailsLook(m.MtContr.FieldByName(QStringLiteral("STATECODE")).AsInteger()).background;
    for (int tab = 0; tab < r->PageControl1->count(); ++tab) {
      r->PageControl1->setCurrentIndex(tab);
      if (r->grab().save(testsupport::TestOutputFolder(QStringLiteral("contracts")) +
                         QStringLiteral("/register_from_main_window_tab%1.png").arg(tab + 1)))
        ++shots;
    }
    r->close();
  });
  ASSERT_TRUE(TWindowOpeners::Instance().Has(QStringLiteral("TfrmContractsAddInfo"))) << "registered at start-up";
  ASSERT_TRUE(w->AcContrInfoView->isEnabled());
  w->AcContrInfoView->trigger();
  EXPECT_EQ(setting->modal->answered(), 1);
  EXPECT_EQ(pane, expected);
  EXPECT_EQ(shots, 4);
  EXPECT_EQ(frmContractsAddInfo, nullptr) << "freed on close";
}

TEST_F(MainWindowTest, RegistrationOpensTheRegisterWindowOfTheEntryAfterTheFinanceBodyCheck) {
  QList<QVariantList> calls;
  ScopedWindowOpener budget(QStringLiteral("TfrmRegDocVBS0"), [&calls](const QVariantList& a) {
    calls << a;
    return QVariant();
  });
  ScopedWindowOpener bo(QStringLiteral("TfrmRegDocVBS2"), [&calls](const QVariantList& a) {
    calls << (QVariantList{QStringLiteral("BO")} + a);
    return QVariant();
  });
  w->N72->trigger();
  w->acRegDocLoan->trigger();
  DM->Budget = 2;
  w->UpdateActions();
  w->NVBS2Hlp->trigger();
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[0], (QVariantList{QStringLiteral("01"), 0, int(TTypePayDoc::tpdNalog), true}));
  EXPECT_EQ(calls[1], (QVariantList{QStringLiteral("01"), 1, int(TTypePayDoc::tpdfin), false}));
  EXPECT_EQ(calls[2], (QVariantList{QStringLiteral("BO"), QStringLiteral("01"), 0, int(TTypePayDoc::tpdVbs2Hlp), true}));

  // A finance body the owner does not have ends the command with its reason.
  testsupport::MessageBoxAnswerer answers;
  DM->FinId = 12345;
  w->N71->trigger();
  EXPECT_EQ(calls.size(), 3);
  ASSERT_EQ(answers.asked().size(), 1);
  EXPECT_TRUE(answers.asked()[0].text.contains(QStringLiteral("Финорган 12345")));
}

TEST_F(MainWindowMailTest, ADroppedFileIsCopiedIntoTheFirstIncomingFolderOnce) {
  QDir().mkpath(setting->dir.file(QStringLiteral("src")));
  setting->dir.write(QStringLiteral("src/a.txt"), "packet");
  const QString source = setting->dir.file(QStringLiteral("src/a.txt"));
  const int before = DmEvents->MailInChanges;
  testsupport::MessageBoxAnswerer answers;
  w->DropFiles({source});
  const QString target = mail->Listener.In.first() + QStringLiteral("/a.txt");
  EXPECT_TRUE(QFile::exists(target));
  EXPECT_EQ(DmEvents->MailInChanges, before + 1);
  ASSERT_TRUE(WaitFor([this] { return PaneText(*w).contains(QStringLiteral("Копирую файл из: ")); }));
  EXPECT_TRUE(PaneText(*w).contains(QStringLiteral("Копирую файл из: ") + source + QStringLiteral("   в: ") + target));
  EXPECT_EQ(ColourOf(QStringLiteral("Копирую файл из")), QColor(151, 165, 154));

  // A file whose target exists is skipped silently.
  w->DropFiles({source});
  EXPECT_EQ(DmEvents->MailInChanges, before + 1);
  EXPECT_TRUE(answers.asked().isEmpty());

  // A missing incoming folder is told with the listener's folders.
  mail->Listener.In = {setting->dir.file(QStringLiteral("nowhere"))};
  w->DropFiles({source});
  ASSERT_EQ(answers.asked().size(), 1);
  EXPECT_EQ(answers.asked()[0].text, QStringLiteral("Путь не найден: ") + setting->dir.file(QStringLiteral("nowhere")) + QStringLiteral("  "));
  EXPECT_EQ(answers.asked()[0].flags, mb::ICONWARNING | mb::OK);
}

TEST_F(MainWindowTest, TheTimersNewMessagesAndTheirClosingGoThroughTheWindowOpeners) {
  QVariantList shown;
  int closed = 0;
  ScopedWindowOpener byId(QStringLiteral("ShowMessageById"), [&shown](const QVariantList& args) {
    shown << args.value(0);
    return QVariant();
  });
  ScopedWindowOpener closeAll(QStringLiteral("CloseAllMessageForms"), [&closed](const QVariantList&) {
    ++closed;
    return QVariant();
  });
  clock.advanceMs(61 * 1000);
  w->MainTimerTimer();
  EXPECT_EQ(shown, (QVariantList{1002, 1001})) << "the demo's two unread messages, newest first";
  EXPECT_TRUE(DmEvents->ShownMessages.isEmpty());
  EXPECT_FALSE(PaneText(*w).contains(QStringLiteral("окно сообщений не входит"))) << PaneText(*w).toStdString();
  w->OwnerRefresh();
  EXPECT_EQ(closed, 1);
}

TEST_F(MainWindowMailTest, WaitingPackagesAreToldAtTheTimersSearch) {
  setting->dir.write(QStringLiteral("in/upd.ups"), "x");
  clock.advanceMs(3 * 60 * 1000 + 1000);
  w->MainTimerTimer();
  ASSERT_TRUE(WaitFor([this] { return PaneText(*w).contains(QStringLiteral("Загрузите обновления для БД.")); }));
  EXPECT_EQ(ColourOf(QStringLiteral("Загрузите обновления")), QColor(Qt::blue));
  EXPECT_EQ(w->MainTimer->interval(), 1000);
  EXPECT_TRUE(w->MainTimer->isActive());
}

TEST_F(MainWindowMailTest, ClosingWaitsForAHungTransferUntilTheWatchdogGivesItUp) {
  mail->UseFtp = true;
  DmEvents->NextFtpGet = clock.now().addSecs(-1);
  w->MainTimerTimer();
  ASSERT_TRUE(FtpGetRunning) << "a download hangs";
  const QDateTime started = clock.now();

  w->close();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(AppClosing);
  EXPECT_TRUE(w->TimerClose->isActive());
  EXPECT_TRUE(MainLog.isNull() || MainLog->Stopped());
  w->close();  // a second request changes nothing while the wait runs
  EXPECT_TRUE(w->isVisible());

  int ticks = 0;
  while (w->isVisible() && ticks < 4000) {
    clock.advanceMs(100);
    w->TimerCloseTimer();
    ++ticks;
  }
  EXPECT_FALSE(w->isVisible());
  EXPECT_LE(started.msecsTo(clock.now()), 5 * 60 * 1000 + 200);
  EXPECT_GE(started.msecsTo(clock.now()), 5 * 60 * 1000);
  EXPECT_EQ(mail->GetLog->abandoned, 1);
  EXPECT_FALSE(w->MainTimer->isActive());
}

TEST_F(MainWindowTest, ExitClosesTheWindowOnceTheTimerHasStopped) {
  w->acExit->trigger();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(WaitFor([this] { return !w->isVisible(); }, 5000));
  EXPECT_FALSE(w->MainTimer->isActive());
}

}  // namespace

namespace {

// The day log of a run of the demo from its first showing to its end, its times, folder and
// title taken out.
QStringList DayLogOfARunEndedBy(const std::function<void(TfrmMain* w)>& end) {
  ProgramSetting setting({QStringLiteral("-Pdemo")});
  ManualClock clock{QDateTime(QDate::currentDate(), QTime(10, 0))};
  QString log;
  {
    TOrvaneStartup startup(&clock);
    EXPECT_EQ(startup.Start(), TOrvaneStartup::Ready);
    TfrmMain* w = startup.MainWindow();
    if (!w) return {};
    CloseOnTerminationSignals(w);
    w->show();
    EXPECT_TRUE(WaitFor([w] { return PaneText(*w).contains(QStringLiteral("Версия FireBird")); }));
    // Idle: the log writer has written what the start queued.
    EXPECT_TRUE(WaitFor([] { return !MainLog || MainLog->Pending() == 0; }));
    WaitFor([] { return false; }, 200);
    log = w->DayLogName();
    end(w);
    EXPECT_TRUE(WaitFor([w] { return !w->isVisible(); }, 5000)) << "the window closes within 5 s";
    EXPECT_TRUE(AppClosing);
  }
  QFile f(log);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << log.toStdString();
  QStringList lines = win1251::toUnicode(f.readAll()).split(QStringLiteral("\r\n"));
  static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\t"));
  for (QString& line : lines) {
    line.remove(time);
    line.replace(setting.dir.path(), QStringLiteral("<folder>")).replace(setting.title, QStringLiteral("<title>"));
  }
  return lines;
}

TEST(MainWindowEnd, TerminationSignalsCloseTheWindowAsExitDoesWithTheSameDayLog) {
  const QStringList exited = DayLogOfARunEndedBy([](TfrmMain* w) { w->acExit->trigger(); });
  ASSERT_TRUE(exited.join(u'\n').contains(QStringLiteral("Работа начата."))) << exited.join(u'\n').toStdString();
  for (const int signal : {SIGTERM, SIGINT}) {
    const QStringList signalled = DayLogOfARunEndedBy([signal](TfrmMain*) { ::raise(signal); });
    EXPECT_EQ(signalled.join(u'\n').toStdString(), exited.join(u'\n').toStdString()) << "signal " << signal;
  }
}

TEST(MainWindowSettings, SettingsFilesThatAreLinkLoopsAreLoggedInRussianAndTheProgramGoesOn) {
  ProgramSetting setting({QStringLiteral("-Pdemo")});
  // The forms file a link to itself from the start; the settings file once it was read.
  QFile::remove(FormsIniPath);
  ASSERT_TRUE(QFile::link(FormsIniPath, FormsIniPath));
  TOrvaneStartup startup;
  ASSERT_EQ(startup.Start(), TOrvaneStartup::Ready);
  TfrmMain* w = startup.MainWindow();
  w->show();
  ASSERT_TRUE(WaitFor([w] { return PaneText(*w).contains(QStringLiteral("Версия FireBird")); }));
  const QString forms = QStringLiteral("Настройки окна не сохранены. Невозможно записать файл ") + FormsIniPath;
  EXPECT_TRUE(WaitFor([&] { return PaneText(*w).contains(forms); })) << PaneText(*w).toStdString();

  const QString ini = AppIniPath;
  ASSERT_TRUE(QFile::remove(ini));
  ASSERT_TRUE(QFile::link(ini, ini));
  DM->SetDataSet(DM->SetId);
  EXPECT_TRUE(WaitFor([&] {
    return PaneText(*w).contains(QStringLiteral("Выбранный год не сохранён в настройках. Невозможно записать файл ") + ini);
  })) << PaneText(*w).toStdString();

  w->acExit->trigger();
  EXPECT_TRUE(WaitFor([w] { return !w->isVisible(); }, 5000)) << "the program closes as usual";
  QFile::remove(ini);
  QFile::remove(FormsIniPath);
}

TEST(MainWindowPrinters, TheDefaultPrinterIsCheckedAtTheFirstShowing) {
  const struct {
    QStringList printers;
    const char* defaultName;
    const char* remembered;
    const char* line;
    bool lpoptions;
  } cases[] = {
      {{"Office", "Lab"}, "Lab", "Lab", nullptr, false},
      {{"Office"}, "", "", "Предупреждениe: не указан принтер по умолчанию.", false},
      {{}, "Gone", "", "В системе отсутствуют принтеры.", false},
      {{"Office", "Lab"}, "Gone, winspool", "Office", "Проверьте правильность установки принтера по умолчанию.(Office)", true},
  };
  for (const auto& c : cases) {
    ProgramSetting setting({QStringLiteral("-Pdemo")});
    RecordingProcessLayer processes;
    RememberedPrinterName.clear();
    TQRSystemPrinter::OverridePrinters(TQRSystemPrinter::PrinterList{c.printers, QString::fromUtf8(c.defaultName)});
    {
      TOrvaneStartup startup;
      ASSERT_EQ(startup.Start(), TOrvaneStartup::Ready);
      TfrmMain* w = startup.MainWindow();
      w->show();
      ASSERT_TRUE(WaitFor([w] { return PaneText(*w).contains(QStringLiteral("Версия FireBird")); }));
      const bool told = c.line ? PaneText(*w).contains(QString::fromUtf8(c.line)) : !PaneText(*w).contains(QStringLiteral("принтер"));
      EXPECT_TRUE(told) << c.defaultName << "\n" << PaneText(*w).toStdString();
      EXPECT_EQ(RememberedPrinterName, QString::fromUtf8(c.remembered)) << c.defaultName;
      bool lp = false;
      for (const auto& call : processes.calls) {
        if (call.program == QLatin1String("lpoptions")) lp = call.arguments == QStringList{"-d", "Office"};
      }
      EXPECT_EQ(lp, c.lpoptions) << c.defaultName;
    }
    TQRSystemPrinter::OverridePrinters(std::nullopt);
  }
}

TEST_F(MainWindowTest, AFailedChangeOfDatabaseGivesTheWindowAndTheTimerBack) {
  // The login window of the change is cancelled.
  setting->modal->then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  w->ActReconnect->trigger();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(AppClosing);
  EXPECT_TRUE(w->Timer().Enabled());
  EXPECT_EQ(w->MainTimer->interval(), 60000);
  EXPECT_EQ(setting->modal->answered(), 1);
}

TEST_F(MainWindowTest, TheDatabaseServiceWizardGivesTheMainConnectionBack) {
  // The wizard reads the database's facts (which closes the main connection) and is left;
  // then the login of the reconnection is accepted, or declined, which keeps the old login.
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "login accepted" : "login declined");
    setting->modal->then([](QWidget* window) {
      auto* wizard = qobject_cast<TfrmWizard*>(window);
      ASSERT_TRUE(wizard) << window->metaObject()->className();
      wizard->btnNext->click();
      EXPECT_FALSE(DM->IBDB.connected()) << "the wizard closed the main connection";
      wizard->btnCancel->click();
    });
    setting->modal->then([accept](QWidget* window) {
      auto* login = qobject_cast<TfrmLogin*>(window);
      ASSERT_TRUE(login) << window->metaObject()->className();
      if (accept) {
        login->edPass->setText(QStringLiteral("demo"));
        login->btOK->click();
      }
      if (login->isVisible()) login->btCancel->click();
    });
    w->acDbServCopy->trigger();
    EXPECT_TRUE(setting->modal->done());
    ASSERT_TRUE(DM->IBDB.connected());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(AppClosing);
    // The next command finds its database.
    db::Transaction t(DM->IBDB);
    db::Statement q(t, QStringLiteral("select count(*) from RDB$DATABASE"));
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.field(0).asInt(), 1);
  }
}

TEST_F(MainWindowTest, TheRestartGivesUpTheTitleStartsTheProgramWithDelayAndCloses) {
  RecordingProcessLayer processes;
  testsupport::MessageBoxAnswerer answers(mb::IDCANCEL);
  w->ActRestart->trigger();
  EXPECT_TRUE(processes.calls.isEmpty());
  EXPECT_FALSE(AppClosing);
  answers.setAnswer(mb::IDOK);
  w->ActRestart->trigger();
  ASSERT_EQ(answers.asked().size(), 2);
  EXPECT_EQ(answers.asked()[1].text, QStringLiteral("Перезапустить программу?  "));
  EXPECT_EQ(AppTitle, QStringLiteral("3115"));
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, QStringLiteral("start"));
  EXPECT_EQ(processes.calls[0].arguments, QStringList{QStringLiteral("DELAY")});
  EXPECT_TRUE(AppClosing) << "the window closes";
}

TEST_F(MainWindowTest, AnOwnerWhoseCodesDifferIsWarnedAtCreation) {
  EXPECT_FALSE(PaneText(*w).contains(QStringLiteral("ВНИМАНИЕ !!!\n")));
  EXPECT_TRUE(UnkWarningText().startsWith(QStringLiteral(" ВНИМАНИЕ !!!\r\nОбнаружена критическая ошибка !!!\r\n")));
  EXPECT_TRUE(UnkWarningText().endsWith(QStringLiteral("\r\nДо устранения данной ошибки дальнейшая работа не рекомендуется !")));
}

TEST_F(MainWindowTest, TheDefaultSettingsWriteTheContractsModulesNumberedColumnListsAndForms) {
  const MessageBoxHandler old = SetMessageBoxHandler([](const MessageBoxRequest&) { return mb::IDOK; });
  w->N69->trigger();
  SetMessageBoxHandler(old);
  QFile columns(ColumnsIniPath), forms(FormsIniPath);
  ASSERT_TRUE(columns.open(QIODevice::ReadOnly));
  ASSERT_TRUE(forms.open(QIODevice::ReadOnly));
  const QString c = win1251::toUnicode(columns.readAll());
  EXPECT_TRUE(c.contains(QStringLiteral("[TfrmContractsAddInfo_GrdContr]\r\nID=6, 'Ключ'"))) << c.left(200).toStdString();
  EXPECT_TRUE(c.contains(QStringLiteral("[TfrmContractsAddInfo_Spr_Providers_Grd]")));
  EXPECT_LT(c.indexOf(QStringLiteral("[TfrmContractsAddInfo_GrdPay]")),
            c.indexOf(QStringLiteral("[TfrmContractsAddInfo_Spr_Providers_Grd]")))
      << "the first list, then the second";
  EXPECT_FALSE(c.contains(QStringLiteral("[Columns933]"))) << "the general formats stay in the module";
  EXPECT_TRUE(win1251::toUnicode(forms.readAll()).contains(QStringLiteral("[TfrmContractsAddInfo]\r\nFormVersion=1")));
  EXPECT_FALSE(PaneText(*w).contains(QStringLiteral("Настройки колонок по умолчанию")));
}

}  // namespace
