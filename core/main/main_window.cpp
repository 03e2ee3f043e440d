// The main window's construction, log pane, status bar, budget and year boxes, fonts, timers,
#include "core/main/main_window.h"

#include "common/message_queue.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionMenuItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "common/message_queue.h"
#include "common/msgbox.h"
#include "common/process.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/dm_upd.h"
#include "core/fileutils.h"
#include "core/log_thread.h"
#include "core/mail_services.h"
#include "core/security.h"
#include "core/window_openers.h"
#include "core/main/folder_watcher.h"
#include "data/dataset_routines.h"
#include "framework/ui/balloon.h"
#include "framework/ui/file_operation.h"

bool StopStartup = false;
bool ProgramUpdateStarted = false;
TfrmMain* frmMain = nullptr;

namespace {

// A status bar panel whose text, when the panel was given less room than it asks for, is
// shown shortened in its middle instead of cut at its end.
class StatusPanel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QRect room = contentsRect().adjusted(2, 0, -2, 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
    if (shown == text()) {
      QLabel::paintEvent(event);
      return;
    }
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().windowText().color());
    p.drawText(room, int(alignment()), shown);
  }
};

// The least room of a panel that gives way on a short status bar.
constexpr int kShrunkPanelWidth = 60;

const QStringList& topLevelCaptions() {
  static const QStringList captions = {QStringLiteral("Документы"), QStringLiteral("Договоры"),
                                       QStringLiteral("Справочники"), QStringLiteral("Отчёты"),
                                       QStringLiteral("Почта"), QStringLiteral("Администратор"),
                                       QStringLiteral("Настройка")};
  return captions;
}

QString plainCaption(QString text) {
  const qsizetype tab = text.indexOf(u'\t');
  if (tab >= 0) text.truncate(tab);
  return text.remove(u'&');
}

// Sizes the main menu's items as the window measures them.
class MainMenuStyle : public QProxyStyle {
 public:
  MainMenuStyle() : QProxyStyle(QApplication::style()->name()) {}
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const QSize proposed = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item || item->menuItemType == QStyleOptionMenuItem::Separator) return proposed;
    if (type == CT_MenuBarItem) return TfrmMain::MenuItemSize(item->fontMetrics, item->text, true, proposed);
    if (type == CT_MenuItem) return TfrmMain::MenuItemSize(item->fontMetrics, item->text, false, proposed);
    return proposed;
  }
};

// A drop-down tool button with the program's small arrow at its right edge.
class ArrowToolButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QToolButton::paintEvent(event);
    if (!DM) return;
    QPainter p(this);
    DM->DrawToolButtonArrow(p, QRect(QPoint(0, 0), size()), isDown());
  }
};

}  // namespace

QSize TfrmMain::MenuItemSize(const QFontMetrics& metrics, const QString& caption, bool topLevel, QSize proposed) {
  const QString text = plainCaption(caption);
  const int width = metrics.horizontalAdvance(text);
  if (topLevel && topLevelCaptions().contains(text)) proposed.setWidth(width + 35);
  else proposed.setWidth(std::max(proposed.width(), width + 3));
  if (proposed.height() < metrics.height()) proposed.setHeight(metrics.height() + 2);
  return proposed;
}

TfrmMain::TfrmMain(const Clock& clock, QWidget* parent) : QMainWindow(parent), clock_(clock) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(AppTitle.isEmpty() ? QStringLiteral("Orvane") : AppTitle);
  if (!frmMain) frmMain = this;
  if (!DmEvents) throw std::logic_error("the exchange schedule module must exist before the main window");
  // Lines that other windows queue for the main log.
  if (frmMain == this) MessageQueue.SetSink([this](int kind, const QString& text) { AddLogLine(kind, text); });

  MainTimer = new QTimer(this);
  MainTimer->setObjectName(QStringLiteral("MainTimer"));
  MainTimer->setInterval(TMainTimer::kStoredInterval);
  TimerClose = new QTimer(this);
  TimerClose->setObjectName(QStringLiteral("TimerClose"));
  TimerClose->setInterval(TCloseWait::kInterval);
  timerLogic_ = std::make_unique<TMainTimer>(clock_, *DmEvents, MailExchange(), *this);
  closeWait_ = std::make_unique<TCloseWait>(clock_, MailExchange(), *timerLogic_);
  timerLogic_->OnStateChanged = [this] { SyncMainTimer(); };
  connect(MainTimer, &QTimer::timeout, this, &TfrmMain::MainTimerTimer);
  connect(TimerClose, &QTimer::timeout, this, &TfrmMain::TimerCloseTimer);
  ActiveWindowQuery = [] { return QApplication::activeWindow(); };

  FS = new FormStorage(this);
  FS->setObjectName(QStringLiteral("FS"));
  FS->SetIniSection(QStringLiteral("FMain"));
  // The log pane's font is kept with the placement.
  connect(FS, &FormStorage::saving, this, [this] { FS->WriteString(QStringLiteral("reMainLog.Font"), reMainLog->font().toString()); });
  FileOp = new TFileOperation(this);
  FileOp->setObjectName(QStringLiteral("FileOp"));
  FileOp->Flags = fofFilesOnly | fofReNameOnCollision;
  FndFile = new TFindFile(this);
  FndFile->setObjectName(QStringLiteral("FndFile"));
  zAPIBall = new TzAPIBalloon(this, clock_);
  zAPIBall->setObjectName(QStringLiteral("zAPIBall"));
  zAPIBall->SetOnClick([](TzAPIBalloon* b) { b->Hide(); });

  FoldInMon = new TFolderWatcher(this);
  FoldInMon->setObjectName(QStringLiteral("FoldInMon"));
  FoldOutMon = new TFolderWatcher(this);
  FoldOutMon->setObjectName(QStringLiteral("FoldOutMon"));
  FoldOutMon->WatchSubTree = true;
  connect(FoldInMon, &TFolderWatcher::Changed, this, [this] { timerLogic_->IncomingFolderChanged(); });
  connect(FoldOutMon, &TFolderWatcher::Changed, this, [this] { timerLogic_->OutgoingFolderChanged(); });

  CreateActions();
  CreateMenus();
  CreateLogPane();
  CreateToolBar();
  CreateStatusBar();
  BindActions();

  // The action list's updates: on idle in the platform; here a short timer and each menu's
  // opening.
  ActionUpdateTimer = new QTimer(this);
  ActionUpdateTimer->setInterval(250);
  connect(ActionUpdateTimer, &QTimer::timeout, this, &TfrmMain::UpdateActions);

  if (DM) {
    connect(DM, &TDM::ShowMnuReconnectChanged, this, [this](bool visible) { SetItemVisible(MnuReconnect, visible); });
    connect(DM, &TDM::RestartMenuWanted, this, [this] {
      SetItemVisible(MnuRestart, true);
      ActRestart->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+R")));
    });
    connect(DM, &TDM::MainYearsChanged, this, &TfrmMain::RefreshYears);
  }
  resize(1100, 640);
  setMinimumSize(851, 156);
  // Windows of other subsystems open their neighbours through the registry too; a missing one
  // gets the same log line here.
  TWindowOpeners::Instance().OnNotBuilt = [this](const QString& name) { LogNotBuilt(name); };
}

TfrmMain::~TfrmMain() {
  if (frmMain == this) MessageQueue.SetSink(nullptr);
  MainTimer->stop();
  TimerClose->stop();
  if (DmUpd && DmUpd->MainWindow) {
    DmUpd->OnLog = nullptr;
    DmUpd->MainWindow = nullptr;
  }
  if (frmMain == this) frmMain = nullptr;
  TWindowOpeners::Instance().OnNotBuilt = nullptr;
}

// ------------------------------------------------------------------ construction helpers

QAction* TfrmMain::action(QAction*& member, const char* name, const QString& caption, const QKeySequence& key,
                          int tag) {
  member = new QAction(caption, this);
  member->setObjectName(QLatin1String(name));
  if (!key.isEmpty()) {
    member->setShortcut(key);
    member->setShortcutContext(Qt::WindowShortcut);
  }
  if (tag >= 0) member->setProperty("Tag", tag);
  addAction(member);
  byName_.insert(QLatin1String(name), member);
  return member;
}

int TfrmMain::ActionTag(const QAction* action) {
  const QVariant tag = action ? action->property("Tag") : QVariant();
  return tag.isValid() ? tag.toInt() : -1;
}

QAction* TfrmMain::FindAction(const QString& name) const { return byName_.value(name); }

void TfrmMain::SyncItem(QAction* it, QAction* a) {
  it->setEnabled(a->isEnabled());
  it->setVisible(a->isVisible() && itemVisible_.value(it, true));
  it->setCheckable(a->isCheckable());
  it->setChecked(a->isChecked());
}

QAction* TfrmMain::item(QMenu* menu, QAction* a, const char* name, const QString& caption) {
  auto* it = new QAction(caption.isEmpty() ? a->text() : caption, menu);
  if (name) {
    it->setObjectName(QLatin1String(name));
    byName_.insert(QLatin1String(name), it);
  }
  // The item shows the action's key; the action itself answers it.
  if (!a->shortcut().isEmpty()) {
    it->setShortcut(a->shortcut());
    it->setShortcutContext(Qt::WidgetShortcut);
  }
  connect(a, &QAction::changed, it, [this, it, a] { SyncItem(it, a); });
  connect(it, &QAction::triggered, a, [a] {
    if (a->isEnabled()) a->trigger();
  });
  SyncItem(it, a);
  menu->addAction(it);
  // The main menu's item is the action's item; the drop-down menus' copies are not.
  if (!items_.contains(a)) items_.insert(a, it);
  return it;
}

QAction* TfrmMain::ownItem(QMenu* menu, QAction*& member, const char* name, const QString& caption, int tag) {
  member = menu->addAction(caption);
  member->setObjectName(QLatin1String(name));
  if (tag >= 0) member->setProperty("Tag", tag);
  byName_.insert(QLatin1String(name), member);
  return member;
}

void TfrmMain::SetItemVisible(QAction* it, bool visible) {
  itemVisible_.insert(it, visible);
  const QAction* a = items_.key(it, nullptr);
  it->setVisible(visible && (!a || a->isVisible()));
}

// ------------------------------------------------------------------ actions and menus

void TfrmMain::CreateActions() {
  const auto key = [](const char* k) { return QKeySequence(QLatin1String(k)); };
  action(acShowDoc, "acShowDoc", QStringLiteral("Просмотр"), key("F3"));
  action(acECPArchive, "acECPArchive", QStringLiteral("Реестр электронных документов"));
  action(acNSI, "acNSI", QStringLiteral("НСИ"), key("F4"));
  action(acRegDoc, "acRegDoc", QStringLiteral("Регистрация расчетного документа"), {}, 1);
  action(acRegDoc99, "acRegDoc99", QStringLiteral("Регистрация внесистемного п/п"));
  action(acRegDocLoan, "acRegDocLoan", QStringLiteral("Регистрация расчетного документа - ист. фин-я"));
  action(acRegNotice, "acRegNotice", QStringLiteral("Регистрация заявки на корректировку"));
  acRegNotice->setVisible(false);
  action(acRegContrStat, "acRegContrStat", QStringLiteral("Регистрация заявления о закупке"));
  acRegContrStat->setVisible(false);
  action(acRegEDoc, "acRegEDoc", QStringLiteral("Регистрация электронного документа"));
  acRegEDoc->setVisible(false);
  action(ActRegNewDocVBS1, "ActRegNewDocVBS1", QStringLiteral("Регистрация расчётного документа (ВБС ГО)"), {}, 1);
  action(ActRegNewDocVBS2, "ActRegNewDocVBS2", QStringLiteral("Регистрация расчётного документа (ВБС БО)"), {}, 1);
  action(Act_FinHelp, "Act_FinHelp", QStringLiteral("Фин. помощь МБ"));
  action(acExit, "acExit", QStringLiteral("Выход "));

  action(acContracts, "acContracts", QStringLiteral("Остатки по договорам"));
  action(acContractsClass, "acContractsClass", QStringLiteral("Исполнение договоров"));
  action(AcContrInfoView, "AcContrInfoView", QStringLiteral("Условия договора"));

  action(acBO, "acBO", QStringLiteral("Реестр организаций"));
  action(acProviders, "acProviders", QStringLiteral("Реестр поставщиков"));
  action(acPlan, "acPlan", QStringLiteral("Планы, финансирование, остатки"));
  action(acReservGIAS, "acReservGIAS", QStringLiteral("acReserv"));

  action(acRepReestr, "acRepReestr", QStringLiteral("Реестр отчетов"));
  action(acRepBOFS0, "acRepBOFS0", QStringLiteral("Выписка из л/с (Бюджет)"));
  action(acRepFin, "acRepFin", QStringLiteral("Отчет о фин. и остатках"));
  action(acRepKart, "acRepKart", QStringLiteral("Карточка учета ассигн. и фин."));
  action(acRepBO2, "acRepBO2", QStringLiteral("Выписка по фонду соцзащиты"));
  action(AcRepFinT, "AcRepFinT", QStringLiteral("Отчет о фин. и остатках (таблица)"));
  action(acRepBOFS1, "acRepBOFS1", QStringLiteral("Выписка из л/с (ВБС ГО)"));
  action(acRepBOFS2, "acRepBOFS2", QStringLiteral("Выписка из л/с (ВБС БО)"));
  action(acRepBOStat, "acRepBOStat", QStringLiteral("Выписка из л/с БО - [Статистика]"));
  action(acRepDocStat, "acRepDocStat", QStringLiteral("Реестр платежных документов - [Статистика]"));

  action(acLoadMail, "acLoadMail", QStringLiteral("Входящая почта"), key("F5"), urMailIn);
  action(acSendMail, "acSendMail", QStringLiteral("Исходящая почта"), {}, urMailOut);
  action(acExecCmdMail, "acExecCmdMail", QStringLiteral("Проверка внешней почты"), key("Ctrl+M"));
  action(acLoadMailOtherPath, "acLoadMailOtherPath", QStringLiteral("Загрузка почты из другого каталога"));
  action(acMailECP, "acMailECP", QStringLiteral("Загрузка сторонних документов"));
  action(acSendDlgQData, "acSendDlgQData", QStringLiteral("Формирование запросов для данных"), {}, urMailOut);
  action(acSendDlgQReport, "acSendDlgQReport", QStringLiteral("Формирование запросов для отчетов"), {}, urMailOut);
  action(acSendDlgQProvider, "acSendDlgQProvider", QStringLiteral("Формирование запросов для поставщиков"), {},
         urMailOut);
  action(acSendDlgQEDoc, "acSendDlgQEDoc", QStringLiteral("Формирование запросов для сторонних документов"), {},
         urMailOut);
  action(ActShowRMess, "ActShowRMess", QStringLiteral("Принятые сообщения"));
  action(acDirList, "acDirList", QStringLiteral("Просмотр почтовых каталогов"), key("Ctrl+P"));
  action(acMailInLog, "acMailInLog", QStringLiteral("Протокол"));
  action(ActShowLog, "ActShowLog", QStringLiteral("ActShowLog"));
  action(acAutoCheckMail, "acAutoCheckMail", QStringLiteral("Автоматически проверять почту"));
  acAutoCheckMail->setCheckable(true);

  action(acUsers, "acUsers", QStringLiteral("Пользователи"), {}, urAdmin);
  action(acDbServCopy, "acDbServCopy", QStringLiteral("Копировать БД"), {}, urAdmin);
  action(acDbServRestore, "acDbServRestore", QStringLiteral("Восстановить БД"), {}, urAdmin);
  action(acClearAll, "acClearAll", QStringLiteral("Очистить БД"), {}, urClearData);
  action(acUpdate, "acUpdate", QStringLiteral("Протоколы обновлений"));

  action(acOptions, "acOptions", QStringLiteral("Установки"), {}, urSettings);
  action(acCurrency, "acCurrency", QStringLiteral("Валюта"));
  action(acPasword, "acPasword", QStringLiteral("Изменить пароль"));
  action(acEDocToMask, "acEDocToMask", QStringLiteral("Настройка карточки ЭД"), key("Ctrl+Shift+F12"));
  action(ActChLogin, "ActChLogin", QStringLiteral("Сменить организацию"), key("Ctrl+Alt+S"), urChangeLogin);
  action(ActReconnect, "ActReconnect", QStringLiteral("Выбор базы"), key("Ctrl+Alt+D"));
  action(ActRestart, "ActRestart", QStringLiteral("Перезапуск"));
  ActRestart->setToolTip(QStringLiteral("Перезапуск программы"));
  action(ActEnableUpdates, "ActEnableUpdates", QStringLiteral("ActEnableUpdates"), key("Ctrl+Alt+U"));
  action(ActShowFormOptDop, "ActShowFormOptDop", QStringLiteral("ActShowFormOptDop"), key("Ctrl+Alt+O"));
  action(ActRunSqlMon, "ActRunSqlMon", QStringLiteral("ActRunSqlMon"), key("Ctrl+Shift+M"));
  action(ActComm, "ActComm", QStringLiteral("ActComm"), key("Ctrl+K"));
  action(ActShowDirInput, "ActShowDirInput", QStringLiteral("ActShowDirInput"), key("Ctrl+I"));
  action(ActShowDirOutput, "ActShowDirOutput", QStringLiteral("ActShowDirOutput"), key("Ctrl+O"));
  action(ActShowDirArch, "ActShowDirArch", QStringLiteral("ActShowDirArch"), key("Ctrl+A"));
  action(ActShowErr, "ActShowErr", QStringLiteral("ActShowErr"), key("Ctrl+E"));
  action(ActSendQ, "ActSendQ", QStringLiteral("ActSendQ"));
  ActSendQ->setVisible(false);
  action(Act_temp_checkIdentif, "Act_temp_checkIdentif", QStringLiteral("Act_temp_checkIdentif"));

  action(acAbout, "acAbout", QStringLiteral("О программе"));
  action(acHelp, "acHelp", QStringLiteral("Справка"), key("F1"));
  action(acINET, "acINET", QStringLiteral("acINET"));
  action(acFinOrg, "acFinOrg", QStringLiteral("Финорган"));
  action(acMailDir, "acMailDir", QStringLiteral("Каталоги обмена"));
  action(acFreeDocs, "acFreeDocs", QStringLiteral("Сторонние документы"));
}

void TfrmMain::CreateMenus() {
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  MainMenu->setStyle(new MainMenuStyle);
  MainMenu->style()->setParent(MainMenu);
  setMenuBar(MainMenu);
  const auto top = [this](QMenu*& m, const char* name, const QString& caption) {
    m = MainMenu->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    connect(m, &QMenu::aboutToShow, this, &TfrmMain::UpdateActions);
  };
  const auto sub = [this](QMenu* parent, QMenu*& m, const char* name, const QString& caption) {
    m = parent->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    byName_.insert(QLatin1String(name), m->menuAction());
  };

  top(NDocuments, "NDocuments", QStringLiteral("Документы"));
  item(NDocuments, acShowDoc);
  item(NDocuments, acECPArchive);
  NDocuments->addSeparator();
  sub(NDocuments, NRegDoc, "NRegDoc", QStringLiteral("Регистрация расчетного документа (Бюджет)"));
  ownItem(NRegDoc, N71, "N71", QStringLiteral("Стандартный"), 0);
  ownItem(NRegDoc, N72, "N72", QStringLiteral("Платёж в бюджет (налоги)"), 1);
  ownItem(NRegDoc, N73, "N73", QStringLiteral("Физ. лицо"), 2);
  item(NDocuments, acRegDoc99);
  sub(NDocuments, NRegDocGO, "NRegDocGO", QStringLiteral("Регистрация расчётного документа (ВБС ГО)"));
  ownItem(NRegDocGO, NRegDocVbs1Other, "NRegDocVbs1Other", QStringLiteral("Стандартный"), 0);
  ownItem(NRegDocGO, N9, "N9", QStringLiteral("Платёж в бюджет (налоги)"), 1);
  ownItem(NRegDocGO, N74, "N74", QStringLiteral("Физ. лицо"), 2);
  sub(NDocuments, NRegDocBO, "NRegDocBO", QStringLiteral("Регистрация расчётного документа (ВБС БО)"));
  ownItem(NRegDocBO, NRegDocVbs2Other, "NRegDocVbs2Other", QStringLiteral("Стандартный"), 0);
  ownItem(NRegDocBO, N76, "N76", QStringLiteral("Платёж в бюджет (налоги)"), 1);
  ownItem(NRegDocBO, N77, "N77", QStringLiteral("Физ. лицо"), 2);
  ownItem(NRegDocBO, NVBS2Hlp, "NVBS2Hlp", QStringLiteral("Финансовая помощь"), 3);
  item(NDocuments, acRegDocLoan);
  NDocuments->addSeparator();
  item(NDocuments, acRegNotice);
  item(NDocuments, acRegContrStat);
  item(NDocuments, acRegEDoc);
  NDocuments->addSeparator();
  ownItem(NDocuments, NActShowVBS0, "ActShowVBS0", QStringLiteral("ActShowVBS0"));
  NActShowVBS0->setVisible(false);
  MnuRestart = item(NDocuments, ActRestart, "MnuRestart");
  SetItemVisible(MnuRestart, false);
  MnuReconnect = item(NDocuments, ActReconnect, "MnuReconnect");
  SetItemVisible(MnuReconnect, false);
  NDocuments->addSeparator();
  item(NDocuments, acExit);

  top(NContracts, "NContracts", QStringLiteral("Договоры"));
  item(NContracts, acContracts);
  item(NContracts, acContractsClass);
  item(NContracts, AcContrInfoView);

  top(NReferences, "NReferences", QStringLiteral("Справочники"));
  item(NReferences, acNSI);
  item(NReferences, acBO);
  item(NReferences, acProviders);
  NReferences->addSeparator();
  item(NReferences, acPlan);
  item(NReferences, acReservGIAS, "NReservGIAS", QStringLiteral("Резервирование ГИАС"));
  ownItem(NReferences, N110, "N110", QStringLiteral("1"));
  N110->setVisible(false);
  NTempCheckIdentif = item(NReferences, Act_temp_checkIdentif, "NTempCheckIdentif");
  SetItemVisible(NTempCheckIdentif, false);

  top(NReports, "NReports", QStringLiteral("Отчёты"));
  item(NReports, acRepReestr);
  NReports->addSeparator();
  item(NReports, acRepBOFS0);
  SetItemVisible(item(NReports, acRepBOFS1), false);
  SetItemVisible(item(NReports, acRepBOFS2), false);
  item(NReports, acRepBO2);
  item(NReports, acRepFin);
  item(NReports, AcRepFinT);
  item(NReports, acRepKart);
  NReports->addSeparator();
  item(NReports, acRepBOStat);
  item(NReports, acRepDocStat);

  top(NMail, "NMail", QStringLiteral("Почта"));
  item(NMail, acLoadMail);
  item(NMail, acSendMail);
  item(NMail, acExecCmdMail);
  item(NMail, acLoadMailOtherPath);
  item(NMail, acMailECP);
  NMail->addSeparator();
  item(NMail, acSendDlgQData);
  item(NMail, acSendDlgQReport);
  item(NMail, acSendDlgQProvider);
  item(NMail, acSendDlgQEDoc);
  NMail->addSeparator();
  NShowMess = item(NMail, ActShowRMess, "NShowMess");
  N78 = NMail->addSeparator();
  N78->setObjectName(QStringLiteral("N78"));
  byName_.insert(QStringLiteral("N78"), N78);
  item(NMail, acDirList);
  item(NMail, acMailInLog);
  NMail->addSeparator();
  item(NMail, ActShowLog, "NShowLog", QStringLiteral("Файл протокола"));

  top(NAdmin, "NAdmin", QStringLiteral("Администратор"));
  item(NAdmin, acUsers);
  item(NAdmin, acDbServCopy);
  item(NAdmin, acClearAll);
  NAdmin->addSeparator();
  item(NAdmin, acUpdate);
  ownItem(NAdmin, NMnuUpdateDB, "NMnuUpdateDB", QStringLiteral("Обновление БД"));
  NMnuUpdateDB->setVisible(false);
  ownItem(NAdmin, NConvert, "NConvert", QStringLiteral("Контроль признака НАЛОГ для ФБ"));

  top(NSettings, "NSettings", QStringLiteral("Настройка"));
  item(NSettings, acOptions);
  item(NSettings, acCurrency);
  NSettings->addSeparator();
  item(NSettings, acPasword);
  // A hidden item: the command is reached by its key (a hidden action would be off).
  SetItemVisible(item(NSettings, acEDocToMask), false);
  ownItem(NSettings, MnuFtp, "MnuFtp", QStringLiteral("FTP"));
  MnuFtp->setVisible(false);
  ownItem(NSettings, NFontLog, "NFontLog", QStringLiteral("Шрифт"));
  ownItem(NSettings, N69, "N69", QStringLiteral("Загрузить настройки по умолчанию"));
  item(NSettings, ActChLogin);
  item(NSettings, ActSendQ);

  top(NHelp, "NHelp", QStringLiteral("?"));
  item(NHelp, acAbout);
  item(NHelp, acHelp);
  ownItem(NHelp, N66, "N66", QStringLiteral("Контакты"));
  item(NHelp, acINET, "NINET", QStringLiteral("Обновления задачи (ссылка на сайт)"));
}

void TfrmMain::CreateToolBar() {
  CoolBar = new QWidget(this);
  CoolBar->setObjectName(QStringLiteral("CoolBar"));
  auto* row = new QHBoxLayout(CoolBar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  tbMain = new QToolBar(CoolBar);
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbMain->setMovable(false);
  tbMain->setFloatable(false);
  const auto button = [this](QAction* a, const QString& caption = {}) {
    auto* b = new QToolButton(tbMain);
    b->setAutoRaise(true);
    auto* shown = new QAction(caption.isEmpty() ? a->text() : caption, b);
    connect(a, &QAction::changed, shown, [shown, a] {
      shown->setEnabled(a->isEnabled());
      shown->setVisible(a->isVisible());
    });
    connect(shown, &QAction::triggered, a, [a] {
      if (a->isEnabled()) a->trigger();
    });
    b->setDefaultAction(shown);
    b->setMinimumWidth(127);
    tbMain->addWidget(b);
    return b;
  };
  const auto dropDown = [this](QToolButton*& b, QMenu*& menu, const char* buttonName, const char* menuName,
                               const QString& caption) {
    b = new ArrowToolButton(tbMain);
    b->setObjectName(QLatin1String(buttonName));
    b->setAutoRaise(true);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menu = new QMenu(this);
    menu->setObjectName(QLatin1String(menuName));
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    b->setMinimumWidth(24);
    tbMain->addWidget(b);
  };
  button(acShowDoc)->setObjectName(QStringLiteral("tbShowDoc"));
  tbMain->addSeparator();
  button(acECPArchive, QStringLiteral("Реестр ЭД"))->setObjectName(QStringLiteral("tbECPArchive"));
  tbMain->addSeparator();
  button(acNSI)->setObjectName(QStringLiteral("tbNSI"));
  tbMain->addSeparator();
  button(acLoadMail)->setObjectName(QStringLiteral("tbLoadMail"));
  dropDown(tbLoad, pmLoad, "tbLoad", "pmLoad", QString());
  item(pmLoad, acMailECP);
  item(pmLoad, acExecCmdMail);
  tbMain->addSeparator();
  button(acSendMail)->setObjectName(QStringLiteral("tbSendMail"));
  dropDown(tbSend, pmSend, "tbSend", "pmSend", QString());
  item(pmSend, acSendDlgQData);
  item(pmSend, acSendDlgQReport);
  tbMain->addSeparator();
  dropDown(tbFinId, pmFinId, "tbFinId", "pmFinId", QStringLiteral("ФО  "));
  tbMain->addSeparator();

  pnlBudget = new QWidget(CoolBar);
  pnlBudget->setObjectName(QStringLiteral("pnlBudget"));
  cbBudget = new QComboBox(pnlBudget);
  cbBudget->setObjectName(QStringLiteral("cbBudget"));
  cbBudget->setEditable(false);
  (new QHBoxLayout(pnlBudget))->addWidget(cbBudget);
  pnlBudget->layout()->setContentsMargins(0, 0, 0, 0);
  pnlYear = new QWidget(CoolBar);
  pnlYear->setObjectName(QStringLiteral("pnlYear"));
  cbYear = new QComboBox(pnlYear);
  cbYear->setObjectName(QStringLiteral("cbYear"));
  cbYear->setEditable(false);
  (new QHBoxLayout(pnlYear))->addWidget(cbYear);
  pnlYear->layout()->setContentsMargins(0, 0, 0, 0);
  // The tool bar is as wide as its buttons; the boxes sit right of it.
  tbMain->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(tbMain);
  row->addWidget(pnlBudget);
  row->addWidget(pnlYear);
  row->addStretch(1);
  connect(cbBudget, qOverload<int>(&QComboBox::activated), this, &TfrmMain::BudgetChange);
  connect(cbYear, qOverload<int>(&QComboBox::activated), this, &TfrmMain::YearChange);

  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("pnlMain"));
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(CoolBar);
  column->addWidget(reMainLog, 1);
  setCentralWidget(central);
}

void TfrmMain::CreateLogPane() {
  reMainLog = new QTextEdit(this);
  reMainLog->setObjectName(QStringLiteral("reMainLog"));
  reMainLog->setReadOnly(true);
  reMainLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  reMainLog->setAcceptRichText(true);
  reMainLog->setContextMenuPolicy(Qt::CustomContextMenu);
  reMainLog->viewport()->installEventFilter(this);
  MnuShowP1 = new QMenu(this);
  MnuShowP1->setObjectName(QStringLiteral("MnuShowP1"));
  NShowInExplorer = MnuShowP1->addAction(QStringLiteral("Показать в проводнике"));
  NShowInExplorer->setObjectName(QStringLiteral("NShowInExplorer"));
  connect(NShowInExplorer, &QAction::triggered, this, [this] {
    QApplication::processEvents();
    ShowPathInFileManager(SelectedLogPath);
  });
  connect(reMainLog, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    LogMenuPopup();
    MnuShowP1->popup(reMainLog->viewport()->mapToGlobal(at));
  });
}

void TfrmMain::CreateStatusBar() {
  sbMain = new QStatusBar(this);
  sbMain->setObjectName(QStringLiteral("sbMain"));
  sbMain->setSizeGripEnabled(false);
  for (int i = 0; i < kPanelCount; ++i) {
    auto* panel = new StatusPanel(sbMain);
    panel->setObjectName(QStringLiteral("Panel%1").arg(i));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    StatusPanels << panel;
    sbMain->addWidget(panel, i == kPanelCount - 1 ? 1 : 0);
  }
  setStatusBar(sbMain);
  PopupStBar = new QMenu(this);
  PopupStBar->setObjectName(QStringLiteral("PopupStBar"));
  const auto notepad = [](const QString& file) {
    if (QFileInfo::exists(file)) Processes().openWithDefault(file);
  };
  connect(PopupStBar->addAction(QStringLiteral("SQL - log")), &QAction::triggered, this,
          [notepad] { notepad(DM ? DM->SlogFile.LogName() : QString()); });
  connect(PopupStBar->addAction(QStringLiteral("Месторасположение SQL - log файла")), &QAction::triggered, this, [] {
    if (DM) Processes().showInFileManager(DM->SlogFile.LogName());
  });
  connect(PopupStBar->addAction(QStringLiteral("FTP - log")), &QAction::triggered, this,
          [notepad] { notepad(MailExchange().FtpLogFileName()); });
  connect(PopupStBar->addAction(QStringLiteral("Месторасположение FTP - log файла")), &QAction::triggered, this, [] {
    if (MailExchange().FtpWindowExists()) Processes().showInFileManager(MailExchange().FtpLogFileName());
  });
  sbMain->setContextMenuPolicy(Qt::PreventContextMenu);
  connect(sbMain, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupStBar->popup(sbMain->mapToGlobal(at)); });
}

// ------------------------------------------------------------------ log pane

QString TfrmMain::DayLogName() const {
  const MailListenerSettings* l = MailExchange().TreasuryListener();
  QString folder = l ? ResolveMailPath(l->GetArchivePath()) : QString();
  if (folder.isEmpty() && DM) folder = DM->LogDirName();
  if (folder.isEmpty()) folder = ResolveMailPath(QStringLiteral(".\\MailArchive"));
  return AddBackslash(folder) + clock_.now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

void TfrmMain::AddLogLine(int kind, const QString& text) {
  if (MainLog) {
    if (kind == 1) MainLog->AddNotice(text);
    else if (kind == 2) MainLog->AddError(text);
    else MainLog->AddLine(text, 0, true, 0);
  }
  if (!text.isEmpty()) {
    const bool withTime = !MainLog || MainLog->ShowTimeEnabled();
    AppendLineToFile(DayLogName(),
                     withTime ? clock_.now().toString(QStringLiteral("HH:mm:ss")) + u'\t' + text : text);
  }
  QTextDocument* doc = reMainLog->document();
  if (doc->blockCount() > 355) {
    reMainLog->setEnabled(false);
    QTextCursor c(doc);
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, doc->blockCount() - 255);
    c.removeSelectedText();
    reMainLog->setEnabled(true);
    reMainLog->moveCursor(QTextCursor::End);
    reMainLog->verticalScrollBar()->setValue(reMainLog->verticalScrollBar()->maximum());
  }
}

void TfrmMain::ListenerProgress(int kind, const QString& text) {
  AddLogLine(kind, text);
  QApplication::processEvents();
}

void TfrmMain::WriteTimedError(const QString& text) {
  if (MainLog) MainLog->AddError(text, true);
}

void TfrmMain::LogNotBuilt(const QString& what) {
  AddLogLine(0, QStringLiteral("Окно «%1» не входит в эту сборку программы.").arg(what));
}

void TfrmMain::MailNotBuilt() { AddLogLine(0, QStringLiteral("Обмен почтой не входит в эту сборку программы.")); }

void TfrmMain::ShowPathInFileManager(const QString& path) {
  const QFileInfo info(path);
  if (info.isFile()) Processes().showInFileManager(info.absoluteFilePath());
  else if (info.isDir()) Processes().openWithDefault(info.absoluteFilePath());
}

void TfrmMain::LogMenuPopup() {
  NShowInExplorer->setEnabled(false);
  const QString text = reMainLog->textCursor().selectedText().trimmed();
  const bool looksLikePath = text.startsWith(QLatin1String("\\\\")) || text.startsWith(u'/') ||
                             (text.size() > 1 && text[1] == u':');
  if (looksLikePath && QFileInfo::exists(text)) {
    NShowInExplorer->setEnabled(true);
    SelectedLogPath = text;
  } else {
    SelectedLogPath.clear();
  }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == reMainLog->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* e = static_cast<QMouseEvent*>(event);
    const QString link = reMainLog->anchorAt(e->pos());
    if (!link.isEmpty()) ShowPathInFileManager(QUrl(link).isLocalFile() ? QUrl(link).toLocalFile() : link);
  }
  return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------ status bar

void TfrmMain::SetPanel(int panel, const QString& text, int width) {
  QLabel* p = StatusPanels.value(panel);
  if (!p) return;
  p->setText(text);
  const int wanted = width >= 0 ? width : p->fontMetrics().horizontalAdvance(text) + 15;
  if (panel == 3 || panel == 4) {
    // The owner's and the database's names give way when the bar is short (the window's
    // first size, a long path), so that no other panel is cut off.
    p->setMinimumWidth(std::min(wanted, kShrunkPanelWidth));
    p->setMaximumWidth(wanted);
    p->setToolTip(text);
  } else {
    p->setFixedWidth(wanted);
  }
}

QString TfrmMain::PanelText(int panel) const { return StatusPanels.value(panel) ? StatusPanels[panel]->text() : QString(); }

int TfrmMain::PanelWidth(int panel) const { return StatusPanels.value(panel) ? StatusPanels[panel]->width() : 0; }

bool TfrmMain::AutoCheckOn() const {
  const MailListenerSettings* l = MailExchange().TreasuryListener();
  return l && l->GetAutoCheck();
}

void TfrmMain::RefreshStatusBar() {
  sbMain->setFont(reMainLog->font());
  for (QLabel* p : StatusPanels) p->setFont(reMainLog->font());
  sbMain->setFixedHeight(QFontMetrics(reMainLog->font()).height() + 5 + 4);
  if (!DM) return;
  QString budget = cbBudget->currentIndex() >= 0 ? cbBudget->currentText() : QString();
  if (!budget.isEmpty() && DM->Budget != 7) budget = QStringLiteral("%1 бюджет").arg(budget);
  SetPanel(0, budget);
  SetPanel(1, QStringLiteral("ФО: %1").arg(DM->FinId));
  SetPanel(2, QStringLiteral("УНК: %1").arg(DM->Organization));
  QString ownerName;
  for (const QString& line : DM->UnpList)
    if (line.section(u'=', 0, 0) == DM->OwnerUnp) ownerName = line.section(u'=', 1);
  SetPanel(3, DM->OwnerUnp + QStringLiteral(" - ") + ownerName);
  const QString dbName = DM->IBDB.databaseName();
  QString base = QStringLiteral("БД: ") + dbName.mid(dbName.indexOf(u':') + 1).left(100);
  const QString version = DM->IBDB.connected() ? DM->VersionBase() : QString();
  if (!version.isEmpty()) base += u'(' + version + u')';
  SetPanel(4, base);
  if (DM->SqlMonitorEnabled()) {
    const QString text = QStringLiteral(" Sql monitor включён.(") + DM->SlogFile.LogName() + QStringLiteral(") ");
    SetPanel(5, text, StatusPanels[5]->fontMetrics().horizontalAdvance(text) + 45);
  } else {
    SetPanel(5, QString(), 7);
  }
  SetPanel(6, QStringLiteral("Ostrel: %1").arg(DM->TreasuryCode));
  if (AutoCheckOn()) {
    StatusPanels[7]->setFixedWidth(StatusPanels[7]->fontMetrics().horizontalAdvance(QStringLiteral("NNN:SS")) + 15);
  } else {
    SetPanel(7, QStringLiteral("00:00"));
  }
  SetPanel(8, QStringLiteral("Валюта:%1").arg(DM->CurrencyCode));
}

void TfrmMain::SetCountdown(const QString& text) { StatusPanels[7]->setText(text); }

// ------------------------------------------------------------------ budget, year, finance body

void TfrmMain::FillBudgets() {
  if (!DM) return;
  cbBudget->clear();
  data::FillIdNameList(DM->ibqBudget, *cbBudget);
  cbBudget->setCurrentIndex(-1);
}

void TfrmMain::SelectRememberedBudget() {
  if (cbBudget->currentIndex() >= 0 || cbBudget->count() == 0) return;
  bool ok = false;
  const int remembered = FS->ReadString(QStringLiteral("Budget"), QStringLiteral("1")).toInt(&ok);
  const int index = cbBudget->findData(ok ? remembered : 0);
  cbBudget->setCurrentIndex(index >= 0 ? index : 0);
}

void TfrmMain::BudgetChange() {
  if (!DM) return;
  const int id = data::ComboSelectedId(*cbBudget);
  if (cbBudget->currentIndex() < 0) return;
  DM->SelectBudget(id);
  FS->WriteInteger(QStringLiteral("Budget"), DM->Budget);
  pmFinId->clear();
  auto* group = new QActionGroup(pmFinId);
  group->setExclusive(true);
  for (const QString& line : DM->FinIdList) {
    QAction* a = pmFinId->addAction(line);
    a->setCheckable(true);
    bool ok = false;
    const int tag = line.toInt(&ok);
    a->setProperty("Tag", ok ? tag : 0);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, a] { FinIdChosen(ActionTag(a)); });
  }
  if (!pmFinId->actions().isEmpty()) pmFinId->actions().first()->setChecked(true);
  cbYear->clear();
  data::FillIdNameList(DM->ibqDataSet, *cbYear);
  cbYear->setCurrentIndex(cbYear->findData(DM->SetId));
  cbYear->setFixedWidth(cbYear->fontMetrics().horizontalAdvance(cbYear->currentText()) + 35);
  if (cbYear->currentIndex() < 0 && cbYear->count() > 0) {
    cbYear->setCurrentIndex(0);
    YearChange();
  }
  int finId = 0;
  for (QAction* a : pmFinId->actions())
    if (a->isChecked()) finId = ActionTag(a);
  DM->SetFinId(finId);
  RefreshStatusBar();
  UpdateActions();
}

void TfrmMain::YearChange() {
  if (!DM || cbYear->currentIndex() < 0) return;
  DM->SetDataSet(data::ComboSelectedId(*cbYear));
  DM->DataSetName = cbYear->currentText();
  RefreshStatusBar();
  QApplication::processEvents();
  cbYear->setFixedWidth(cbYear->fontMetrics().horizontalAdvance(cbYear->currentText()) + 35);
}

void TfrmMain::FinIdChosen(int finId) {
  if (!DM) return;
  DM->SetFinId(finId);
  RefreshStatusBar();
}

void TfrmMain::RefreshYears() {
  if (!DM) return;
  const QString text = cbYear->currentText();
  cbYear->clear();
  data::FillIdNameList(DM->ibqDataSet, *cbYear);
  cbYear->setCurrentIndex(cbYear->findText(text));
  QApplication::processEvents();
  cbYear->setFixedWidth(cbYear->currentText().isEmpty()
                            ? 100
                            : cbYear->fontMetrics().horizontalAdvance(cbYear->currentText()) + 35);
}

// ------------------------------------------------------------------ fonts

void TfrmMain::ApplyLogFont(const QFont& font) {
  logFont_ = font;
  reMainLog->setFont(font);
  QPalette p = reMainLog->palette();
  p.setColor(QPalette::Text, Qt::black);
  reMainLog->setPalette(p);
  reMainLog->document()->setDefaultFont(font);
  QTextCharFormat f;
  f.setFont(font);
  f.setForeground(Qt::black);
  reMainLog->setCurrentCharFormat(f);
}

void TfrmMain::ApplyWindowFont(const QFont& font) {
  setFont(font);
  QFont menuFont = font;
  if (menuFont.pointSize() > 11) menuFont.setPointSize(11);
  MainMenu->setFont(menuFont);
  for (QMenu* m : MainMenu->findChildren<QMenu*>()) m->setFont(menuFont);
  const QFontMetrics metrics(font);
  sbMain->setFixedHeight(metrics.height() + 4);
  RefreshStatusBar();
  CoolBar->setFixedHeight(metrics.height() + 10);
  tbMain->setFont(font);
  tbMain->setFixedHeight(metrics.height() + 9);
  QApplication::processEvents();
  cbYear->setFixedWidth(cbYear->currentText().isEmpty() ? 100 : metrics.horizontalAdvance(cbYear->currentText()) + 35);
  cbBudget->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("1 - Республиканский")) + 35);
  pnlBudget->setFixedHeight(tbMain->height());
  pnlYear->setFixedHeight(tbMain->height());
  ApplyLogFont(font);
}

void TfrmMain::LayoutToolBar() {
  tbMain->setFixedWidth(tbMain->sizeHint().width());
  tbMain->adjustSize();
  QApplication::processEvents();
  tbMain->updateGeometry();
  QApplication::processEvents();
}

// ------------------------------------------------------------------ timers

void TfrmMain::SyncMainTimer() {
  MainTimer->setInterval(timerLogic_->Interval());
  if (timerLogic_->Enabled()) {
    if (!MainTimer->isActive() || MainTimer->interval() != timerLogic_->Interval()) MainTimer->start();
  } else {
    MainTimer->stop();
  }
}

void TfrmMain::MainTimerTimer() { timerLogic_->Tick(); }

bool TfrmMain::OtherWindowActive() {
  QWidget* w = ActiveWindowQuery ? ActiveWindowQuery() : nullptr;
  if (!w || w == this) return false;
  return QString::fromLatin1(w->metaObject()->className()).compare(QLatin1String("TFormShowRMess"), Qt::CaseInsensitive) != 0;
}

void TfrmMain::ReportError(const QString& text) { MsgBox(text, QString(), mb::ICONERROR); }

bool TfrmMain::UseRMess() { return DM && DM->UseRMess(); }

void TfrmMain::DeleteOldMessages() {
  if (DM) DM->DeleteOldMessages();
}

void TfrmMain::PollNewMessages(QStringList& ids) {
  if (DM) DM->PollNewMessages(ids);
}

void TfrmMain::PlayMessageSound() {
  if (DM) DM->PlayMessageSound();
}

void TfrmMain::ShowReceivedMessage(const QString& id) {
  if (TWindowOpeners::Instance().Open(QStringLiteral("ShowMessageById"), {id.toInt()})) return;
  if (MailExchange().MailExchangeBuilt()) {
    MailExchange().ShowMessageById(id);
    return;
  }
  if (messagesTold_.contains(id)) return;
  messagesTold_.insert(id);
  AddLogLine(1, QStringLiteral("Получено сообщение казначейства (%1); окно сообщений не входит в эту сборку программы.").arg(id));
}

void TfrmMain::CloseMessageWindows() {
  if (!TWindowOpeners::Instance().Open(QStringLiteral("CloseAllMessageForms"))) MailExchange().CloseAllMessageForms();
}

bool TfrmMain::AutoUpdateDB() { return DM && DM->AutoUpdateDB; }

bool TfrmMain::HasPackages(const QString& folder) { return DmUpd && DmUpd->HasPackages(folder); }

void TfrmMain::ApplyPackages(const QString& folder) {
  if (DmUpd) DmUpd->ApplyPackages(folder);
}

// ------------------------------------------------------------------ closing

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (closeDone_ || (AppClosing && !closeWaiting_)) {
    event->accept();
    return;
  }
  event->ignore();
  if (closeWaiting_) return;  // a second request while the wait runs changes nothing
  closeWaiting_ = true;
  AppClosing = true;
  if (MainLog) MainLog->Stop();
  TimerClose->start();
}

void TfrmMain::TimerCloseTimer() {
  if (!closeWait_->Tick()) return;
  TimerClose->stop();
  for (auto& worker : looseWorkers_) worker->Stop();
  looseWorkers_.clear();
  closeDone_ = true;
  hide();
  close();
  // The main window's end is the program's, whatever other windows are still open.
  QCoreApplication::quit();
}

void TfrmMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshStatusBar();
  QMainWindow::changeEvent(event);
}

// ------------------------------------------------------------------ dropped files

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  if (!rect().contains(event->position().toPoint())) return;
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  event->acceptProposedAction();
  DropFiles(files);
}

void TfrmMain::DropFiles(const QStringList& files) {
  const MailListenerSettings* l = MailExchange().TreasuryListener();
  const QStringList in = l ? l->GetInFolders() : QStringList();
  if (in.isEmpty()) return;
  const QString target = AddBackslash(ResolveMailPath(in.first()));
  if (!QDir(target).exists()) {
    MsgBox(QStringLiteral("Путь не найден: ") + in.join(QStringLiteral("\r\n")), QString(), mb::ICONWARNING | mb::OK);
    return;
  }
  int copied = 0;
  for (const QString& source : files) {
    const QString to = target + QFileInfo(source).fileName();
    if (QFileInfo::exists(to)) continue;
    if (MainLog) MainLog->AddLine(QStringLiteral("Копирую файл из: ") + source + QStringLiteral("   в: ") + to, 0x009AA597, true, 0);
    FileOp->Operation = foCopy;
    FileOp->FilesFrom = source;
    FileOp->FilesTo = target;
    FileOp->Execute();
    ++copied;
  }
  if (copied > 0) ++DmEvents->MailInChanges;
}
