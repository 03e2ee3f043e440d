// The main window's actions: the enabling rules, and what each command opens or does.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>

#include "common/codec.h"
#include "common/file_dialog.h"
#include "common/msgbox.h"
#include "common/process.h"
#include "common/strutils.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/dm_upd.h"
#include "core/fileutils.h"
#include "core/form_services.h"
#include "core/ini_file.h"
#include "core/log_thread.h"
#include "core/mail_services.h"
#include "core/main/main_window.h"
#include "core/main/startup_dialogue.h"
#include "core/network_state.h"
#include "core/security.h"
#include "core/shared_sql.h"
#include "core/window_openers.h"
#include "contracts/dm_contracts_add_info.h"
#include "paydocs/classif_directories.h"
#include "paydocs/identif_number.h"
#include "paydocs/ui/form_select_classif.h"
#include "framework/ui/file_operation.h"

namespace {

bool hasRight(int right) { return right >= 0 && SecurityMgr.HasRight(quint8(right)); }

// The deployment file's texts: "Contacts" (a line break written as "\n") and "MakerSite".
QString deploymentText(const QString& key) {
  return IniFile(DeploymentFilePath()).ReadString(QStringLiteral("Deployment"), key, QString());
}

}  // namespace

void TfrmMain::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    MsgBox(QString::fromUtf8(e.what()), QString(), mb::ICONERROR);
  }
}

bool TfrmMain::OpenWindow(const QString& name, const QVariantList& args, QVariant* result) {
  if (TWindowOpeners::Instance().Open(name, args, result)) return true;
  LogNotBuilt(name);
  return false;
}

QString TfrmMain::ListenerFolder(int which) const {
  const MailListenerSettings* l = MailExchange().TreasuryListener();
  if (!l) return {};
  switch (which) {
    case 0: return l->GetInFolders().value(0);
    case 1: return l->GetOutFolders().value(0);
    case 2: return l->GetArchivePath();
    default: return l->GetErrorPath();
  }
}

QString TfrmMain::FirstFolder(bool incoming) const {
  const QString f = ListenerFolder(incoming ? 0 : 1);
  return f.isEmpty() ? QString() : AddBackslash(ResolveMailPath(f));
}

// ------------------------------------------------------------------ enabling rules

void TfrmMain::UpdateActions() {
  const int budget = DM ? DM->Budget : 0;
  const bool right1 = hasRight(urDocEdit);
  AcContrInfoView->setEnabled(budget != 7);
  acReservGIAS->setEnabled(budget != 7);
  acRegContrStat->setEnabled(true);
  const bool budgetChosen = cbBudget->currentIndex() >= 0;
  acShowDoc->setEnabled(budgetChosen);
  acECPArchive->setEnabled(budgetChosen);
  acNSI->setEnabled(budgetChosen);
  acRegDoc99->setVisible(budget == 6);
  acRegDoc99->setEnabled(budget == 6 && right1);
  acRegDocLoan->setEnabled(budget != 7 && right1);
  // Not for budget 7 either, whose off-budget documents go through the "ВБС ГО" submenu.
  NRegDocBO->menuAction()->setEnabled(budget != 1 && budget != 5 && budget != 6 && budget != 7 && right1);
  NRegDocGO->menuAction()->setEnabled(budget == 7 && right1);
  NRegDoc->menuAction()->setEnabled(budget != 7 && right1);
  NVBS2Hlp->setEnabled(budget == 2 || budget == 3 || budget == 4);
  const bool listenersIdle = !MailExchange().AnyListenerBusy();
  NConvert->setEnabled(listenersIdle);
  // The shared update handler of the actions that carry a right.
  for (QAction* a : {acLoadMail, acSendMail, acSendDlgQData, acSendDlgQReport, acSendDlgQProvider, acSendDlgQEDoc, acUsers,
                     acDbServCopy, acDbServRestore, acClearAll, acOptions, ActChLogin})
    a->setEnabled(hasRight(ActionTag(a)));
  acClearAll->setEnabled(acClearAll->isEnabled() && listenersIdle);
  acExecCmdMail->setEnabled(UseMailCommand && !execCmdRunning_);
  acAutoCheckMail->setChecked(AutoCheckOn());
}

// ------------------------------------------------------------------ bindings

void TfrmMain::BindActions() {
  const auto on = [this](QAction* a, std::function<void()> handler) {
    connect(a, &QAction::triggered, this, [this, handler] { Guarded(handler); });
  };
  const auto opens = [this, on](QAction* a, const QString& name, QVariantList args = {}) {
    on(a, [this, name, args] { OpenWindow(name, args); });
  };
  opens(acShowDoc, QStringLiteral("TfrmAllDocs"));
  opens(acECPArchive, QStringLiteral("TfrmArchiveECP"));
  opens(acNSI, QStringLiteral("TfrmNSI"));
  on(acRegDoc99, [this] { RegisterPayDoc(acRegDoc99, int(TTypePayDoc::tpdVsys)); });
  on(acRegDocLoan, [this] { RegisterPayDoc(acRegDocLoan, int(TTypePayDoc::tpdfin)); });
  opens(acRegNotice, QStringLiteral("TfrmRegNotice"), {-1});
  opens(acRegContrStat, QStringLiteral("ShowContrStat"), {-1});
  on(acExit, [this] { close(); });
  opens(acContracts, QStringLiteral("TfrmContracts"));
  opens(acContractsClass, QStringLiteral("TfrmContractClass"));
  on(AcContrInfoView, [this] { ShowContractTerms(); });
  opens(acBO, QStringLiteral("TfrmBookBO"));
  opens(acProviders, QStringLiteral("TfrmProviders"));
  opens(acPlan, QStringLiteral("TfrmPlan"));
  opens(acReservGIAS, QStringLiteral("TfrmReserv"));
  on(acRepReestr, [this] {
    QApplication::processEvents();
    OpenWindow(QStringLiteral("TfrmReports"));
  });
  opens(acRepBOFS0, QStringLiteral("TfrmCertFromAccBo"), {1});
  opens(acRepFin, QStringLiteral("TfrmCertFromAccBo"), {2});
  opens(acRepKart, QStringLiteral("TfrmCertFromAccBo"), {3});
  opens(acRepBO2, QStringLiteral("TfrmCertFromAccBo"), {4});
  opens(AcRepFinT, QStringLiteral("TfrmCertFromAccBo"), {7});
  opens(acRepBOFS1, QStringLiteral("ExecuteVbsStatement"), {5});
  opens(acRepBOFS2, QStringLiteral("ExecuteVbsStatement"), {6});
  opens(acRepBOStat, QStringLiteral("TfrmRepAccBOStat"));
  opens(acRepDocStat, QStringLiteral("TfrmRepDocStat"));

  on(acLoadMail, [this] { LoadMailNow(); });
  on(acSendMail, [this] { SendMail(); });
  on(acExecCmdMail, [this] { ExecCmdMail(); });
  on(acLoadMailOtherPath, [this] { LoadMailOtherPath(); });
  on(acMailECP, [this] { LoadThirdPartyDocs(); });
  opens(acSendDlgQData, QStringLiteral("ShowMailSendWizard"), {0});
  opens(acSendDlgQReport, QStringLiteral("ShowMailSendWizardOfClass"), {QStringLiteral("TfrmMailSendWizard"), 1});
  opens(acSendDlgQProvider, QStringLiteral("ShowMailSendWizardOfClass"), {QStringLiteral("TfrmMailSendWizard"), 2});
  opens(acSendDlgQEDoc, QStringLiteral("ShowMailSendWizardOfClass"), {QStringLiteral("TfrmMailSendWizard"), 3});
  const auto messageList = [this] { OpenWindow(QStringLiteral("ShowMessageList"), {DM ? DM->OwnerUnp : QString()}); };
  on(ActShowRMess, messageList);
  on(N110, messageList);
  on(acDirList, [this] {
    if (!ChordPending) OpenWindow(QStringLiteral("ShowMailFolders"), {QStringLiteral("TfrmDirList")});
  });
  opens(acMailInLog, QStringLiteral("TfrmMailLog"));
  on(ActShowLog, [this] { ShowLogFile(); });
  on(acAutoCheckMail, [this] { ToggleAutoCheck(); });

  on(acUsers, [] { ShowUsersWindow(); });
  on(acDbServCopy, [this] { RunDBService(0); });
  on(acDbServRestore, [this] { RunDBService(1); });
  on(acClearAll, [] { ShowClearDbWizard(); });
  on(acUpdate, [] { ShowUpdateLog(); });

  on(acOptions, [this] { ShowSettings(); });
  on(acCurrency, [this] { ChooseCurrency(); });
  on(acPasword, [] { ShowUserDialog(DM ? DM->CurrentUserName() : QString()); });
  opens(acEDocToMask, QStringLiteral("ShowEDocMaskEditor"), {QStringLiteral("TfrmEDocMask")});
  on(ActChLogin, [this] { ChangeOwner(); });
  on(ActReconnect, [this] { ChangeDatabase(); });
  on(ActRestart, [this] { Restart(); });
  on(ActEnableUpdates, [this] { SwitchAutomaticUpdates(); });
  on(ActShowFormOptDop, [this] { ShowAdditionalOptions(this); });
  on(ActRunSqlMon, [this] { SwitchSqlMonitor(); });
  on(ActComm, [this] { ChordPending = true; });
  on(ActShowDirInput, [this] { ShowFolder(0); });
  on(ActShowDirOutput, [this] { ShowFolder(1); });
  on(ActShowDirArch, [this] { ShowFolder(2); });
  on(ActShowErr, [this] { ShowFolder(3); });
  on(Act_temp_checkIdentif, [] {
    int code = 0;
    QString text;
    if (!CheckIdentifNumber(QStringLiteral("3810103A001PB1"), code, text)) MsgBox(text, QString(), mb::ICONERROR);
  });
  on(acAbout, [] { ShowAboutBox(); });
  on(acHelp, [this] { ShowHelp(); });
  on(acINET, [this] { OpenMakerSite(); });

  const struct {
    QAction* entry;
    const char* window;
  } registers[] = {{N71, "TfrmRegDocVBS0"},          {N72, "TfrmRegDocVBS0"}, {N73, "TfrmRegDocVBS0"},
                   {NRegDocVbs1Other, "TfrmRegDocVBS1"}, {N9, "TfrmRegDocVBS1"},  {N74, "TfrmRegDocVBS1"},
                   {NRegDocVbs2Other, "TfrmRegDocVBS2"}, {N76, "TfrmRegDocVBS2"}, {N77, "TfrmRegDocVBS2"},
                   {NVBS2Hlp, "TfrmRegDocVBS2"}};
  for (const auto& r : registers) {
    static const TTypePayDoc byTag[] = {TTypePayDoc::tpdPayOther, TTypePayDoc::tpdNalog, TTypePayDoc::tpdPers,
                                        TTypePayDoc::tpdVbs2Hlp};
    QAction* entry = r.entry;
    on(entry, [this, entry] { RegisterPayDoc(entry, int(byTag[std::clamp(ActionTag(entry), 0, 3)])); });
  }
  on(NConvert, [this] { ConvertTaxFlags(); });
  on(NMnuUpdateDB, [this] { ManualDbUpdate(); });
  on(MnuFtp, [this] { MailExchange().InitFtpClient(this, true); });
  on(NFontLog, [this] { ChooseLogFont(); });
  on(N69, [this] { LoadDefaultSettings(); });
  on(N66, [this] { ShowContacts(); });
}

// ------------------------------------------------------------------ payment documents

void TfrmMain::RegisterPayDoc(QAction* entry, int kind) {
  if (!DM) return;
  DM->CheckFinBody(DM->FinId);
  // The window, its view operation and source, the payment kind, and whether the window is
  // kept for the next use (the budget submenus' windows are).
  QString window = QStringLiteral("TfrmRegDocVBS0");
  QString viewOperation = QStringLiteral("01");
  int source = 0;
  bool kept = true;
  if (entry == acRegDoc99) {
    viewOperation = QStringLiteral("99");
    kept = false;
  } else if (entry == acRegDocLoan) {
    source = 1;
    kept = false;
  } else if (NRegDocGO->actions().contains(entry)) {
    window = QStringLiteral("TfrmRegDocVBS1");
  } else if (NRegDocBO->actions().contains(entry)) {
    window = QStringLiteral("TfrmRegDocVBS2");
  }
  OpenWindow(window, {viewOperation, source, kind, kept});
}

void TfrmMain::ShowContractTerms() {
  ResetFormatSettings();
  OpenWindow(QStringLiteral("TfrmContractsAddInfo"), {QVariant::fromValue<QObject*>(this)});
}

// ------------------------------------------------------------------ mail

void TfrmMain::LoadMailNow() {
  TDmEvents& events = *DmEvents;
  events.NextFtpGet = clock_.now();
  MailExchange().CountFolderChanges();
  if (events.MailInChanges == 0) events.MailInChanges = 1;
  Timer().SetInterval(TMainTimer::kTickInterval);
  events.NextMailCheck = clock_.now();
  events.NextMessagePoll = clock_.now();
  if (!MailExchange().MailExchangeBuilt()) MailNotBuilt();
}

void TfrmMain::SendMail() {
  OpenWindow(QStringLiteral("TfrmMailSend"));
  MailServices& mail = MailExchange();
  // The upload of what the window formed; the worker is not kept.
  if (mail.GetUseFtp() && !FtpTransferRunning())
    if (auto worker = mail.StartPutThread()) looseWorkers_.push_back(std::move(worker));
}

void TfrmMain::ReportListedFiles(const QStringList& files) {
  QString previousFolder;
  for (const QString& file : files) {
    const QFileInfo info(file);
    if (info.exists()) {
      if (info.absolutePath() != previousFolder)
        AddLogLine(1, QStringLiteral("Проверка выходного каталога - %1:").arg(info.absolutePath()));
      previousFolder = info.absolutePath();
      AddLogLine(1, QStringLiteral("  >> ") + info.fileName());
    } else if (DM) {
      CheckOutFile(DM->SetId, DM->GetOwnerId(), info.fileName());
    }
  }
}

void TfrmMain::ExecCmdMail() {
  execCmdRunning_ = true;
  acExecCmdMail->setEnabled(false);
  struct Done {
    TfrmMain* w;
    ~Done() {
      w->execCmdRunning_ = false;
      w->UpdateActions();
    }
  } done{this};
  MailServices& mail = MailExchange();
  TDmEvents& events = *DmEvents;
  if (mail.GetUseFtp()) {
    Timer().SetInterval(TMainTimer::kTickInterval);
    events.NextFtpGet = clock_.now();
    if (events.MailOutChanges == 0) events.MailOutChanges = 1;
    if (MainLog) MainLog->AddLine(QStringLiteral("Проверка внешней почты"), 0x008B7400, true, 0);
    return;
  }
  if (UseMailCommand) {
    const bool dial = AppIni && AppIni->ReadBool(QStringLiteral("Transport"), QStringLiteral("DialUpConnect"), false);
    if (dial && !dialUpTold_) {
      dialUpTold_ = true;
      AddLogLine(0, NetworkIsUp() ? QStringLiteral("Соединение с сетью не набирается: компьютер уже подключён к сети.")
                                  : QStringLiteral("Соединение с сетью не набирается: на этой системе набор номера не поддерживается."));
    }
    QStringList files;
    mail.ListOutgoingFiles(files);
    RunMailCommand();
    ReportListedFiles(files);
  }
  if (!mail.MailExchangeBuilt()) {
    MailNotBuilt();
    return;
  }
  mail.CheckMail(true);
}

void TfrmMain::LoadMailOtherPath() {
  struct BackHome {
    ~BackHome() { QDir::setCurrent(AppDir.isEmpty() ? ExeDir : AppDir); }
  } home;
  const QString target = FirstFolder(true);
  QString start = FS->ReadString(QStringLiteral("OutDir"));
  if (!QDir(start).exists()) start.clear();
  const QString mask = u'*' + (DM ? DM->OwnerUnp : QString()) + QStringLiteral("*.*");
  QString chosen = start;
  if (!BrowseForFolder(QStringLiteral("Укажите каталог"), QString(), chosen, 0)) return;
  AddLogLine(0, QStringLiteral("Загрузка почты из каталога: ") + chosen);
  chosen = AddBackslash(chosen);
  if (target.isEmpty()) {
    MailNotBuilt();
    return;
  }
  CopyFolderFiles(chosen, target, mask);
  FS->WriteString(QStringLiteral("OutDir"), chosen);
  MailServices& mail = MailExchange();
  if (!mail.MailExchangeBuilt()) {
    MailNotBuilt();
    return;
  }
  mail.CheckMail(true);
  for (const QString& processed : mail.TreasuryProcessedFiles()) {
    const QString source = chosen + QFileInfo(processed).fileName();
    if (QFileInfo::exists(source) && DeleteFileForce(source) != 0)
      AddLogLine(0, QStringLiteral("Не удалось удалить исходный файл - ") + source);
  }
}

void TfrmMain::LoadThirdPartyDocs() {
  MailServices& mail = MailExchange();
  bool hasDomain = false;
  if (DM && DM->cdsMailPath.Active()) hasDomain = DM->cdsMailPath.Locate(QStringLiteral("DOMENCODE"), 25000);
  if (!hasDomain)
    AddLogLine(1, QStringLiteral("Не настроены почтовые каталоги для загрузки сторонних документов!"));
  else if (mail.MailExchangeBuilt())
    mail.CheckThirdPartyMail();
  else
    MailNotBuilt();

  // The contract-terms files of the owner in the incoming folders.
  const MailListenerSettings* l = mail.TreasuryListener();
  const QStringList in = l ? l->GetInFolders() : QStringList();
  if (in.isEmpty() || !DM) return;
  const QString unp = DM->OwnerUnp;
  const QString treasury = QString::number(DM->TreasuryCode);
  const QStringList masks = {QStringLiteral("KI_") + unp + QStringLiteral("????.") + treasury,
                             QStringLiteral("KI_") + unp + QStringLiteral("?????.") + treasury};
  QStringList found;
  for (const QString& folder : in) {
    FndFile->Recurse = false;
    FndFile->Filter = QStringLiteral("KI_") + unp + QStringLiteral("*.*");
    FndFile->SetDirectory(ResolveMailPath(folder));
    FndFile->Execute();
    found << FndFile->Files();
  }
  const QString archive = l->GetArchivePath().isEmpty() ? QString() : AddBackslash(ResolveMailPath(l->GetArchivePath()));
  const QString errors = l->GetErrorPath().isEmpty() ? QString() : AddBackslash(ResolveMailPath(l->GetErrorPath()));
  bool toldMissing = false;
  for (const QString& file : found) {
    const QString name = QFileInfo(file).fileName();
    if (!MatchWildcard(name.toUpper(), masks[0].toUpper()) && !MatchWildcard(name.toUpper(), masks[1].toUpper())) continue;
    QVariant answer;
    if (!TWindowOpeners::Instance().Open(QStringLiteral("LoadContractFromFile"), {file}, &answer)) {
      if (!toldMissing) LogNotBuilt(QStringLiteral("LoadContractFromFile"));
      toldMissing = true;
      continue;
    }
    const int code = answer.toInt();
    if (code == -3) {
      AddLogLine(2, QStringLiteral("Файл: ") + file + QStringLiteral(" не загружен."));
      AddLogLine(2, QStringLiteral("Предназначен для другой организации."));
    } else if (code == -2) {
      AddLogLine(2, QStringLiteral("Файл: ") + file + QStringLiteral(" не загружен."));
      AddLogLine(2, QStringLiteral("Неверный формат загружаемого документа."));
      if (!errors.isEmpty() && QDir(errors).exists()) {
        FileOp->Operation = foMove;
        FileOp->FilesFrom = file;
        FileOp->FilesTo = errors;
        FileOp->Execute();
        continue;
      }
      AddLogLine(2, QStringLiteral("Невозможно перенести в архив: ") + archive);
    } else if (code != 0) {
      AddLogLine(2, QStringLiteral("Ошибка загрузки документа."));
    } else {
      AddLogLine(0, QStringLiteral("Файл: ") + file + QStringLiteral(" загружен успешно."));
    }
    if (!archive.isEmpty() && QDir(archive).exists()) {
      FileOp->Operation = foMove;
      FileOp->FilesFrom = file;
      FileOp->FilesTo = archive;
      FileOp->Execute();
    } else {
      AddLogLine(2, QStringLiteral("Невозможно перенести в архив: ") + archive);
    }
  }
}

void TfrmMain::ShowLogFile() { Processes().openWithDefault(DayLogName()); }

void TfrmMain::ToggleAutoCheck() {
  MailListenerSettings* l = MailExchange().TreasuryListener();
  if (!l) {
    MailNotBuilt();
    acAutoCheckMail->setChecked(false);
    return;
  }
  acAutoCheckMail->setChecked(l->SetAutoCheck(!l->GetAutoCheck()));
  RefreshStatusBar();
}

// ------------------------------------------------------------------ settings

void TfrmMain::ShowSettings() {
  if (!::ShowOptions()) return;
  acAutoCheckMail->setChecked(AutoCheckOn());
  MailServices& mail = MailExchange();
  mail.StartMonitors();
  mail.LoadLocalFolders();
  // The next check comes no later than the new period from now.
  if (AutoCheckOn()) {
    const QDateTime next = clock_.now().addMSecs(qint64(mail.TreasuryListener()->GetAutoCheckInterval()) * TDmEvents::kMinute);
    if (next < DmEvents->NextMailCheck) DmEvents->NextMailCheck = next;
  }
}

void TfrmMain::ChooseCurrency() {
  if (::SelectCurrency()) RefreshStatusBar();
}

void TfrmMain::ConvertTaxFlags() {
  if (MsgBox(QStringLiteral("Начать проверку?"), QString(), mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != mb::IDYES)
    return;
  if (DM) DM->CheckTaxFlags();
}

void TfrmMain::ManualDbUpdate() {
  DmEvents->UpdateWaiting = true;
  Timer().SetInterval(TMainTimer::kTickInterval);
}

void TfrmMain::ChooseLogFont() {
  bool ok = false;
  QFont font = QFontDialog::getFont(&ok, reMainLog->font(), this);
  if (!ok) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (font.pointSize() > 16) font.setPointSize(16);
  ApplyWindowFont(font);
  FS->WriteString(QStringLiteral("reMainLog.Font"), font.toString());
  const Qt::WindowStates state = windowState();
  showMinimized();
  setWindowState(state);
  RefreshStatusBar();
  QApplication::restoreOverrideCursor();
}

void TfrmMain::LoadDefaultSettings() {
  const QString question = QStringLiteral(
      "Загрузка настроек \"по умолчанию\" возможно изменит установленные шрифты и первоначальное положение форм на "
      "экране. \r\nПродолжить?");
  if (MsgBox(question, QString(), mb::OKCANCEL | mb::ICONQUESTION) != mb::IDOK) return;
  FS->SetActive(false);
  // The defaults are lists of the contracts module; without them the files stay as they are.
  const auto listText = [](const QString& name) {
    TStringsItem* item = DMContractsAddInfo ? DMContractsAddInfo->ListCol.FindList(name) : nullptr;
    return item ? QVariant(item->List.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")) : QVariant();
  };
  try {
    QByteArray columns;
    for (int i = 1;; ++i) {
      const QVariant text = listText(QStringLiteral("DefColumns%1").arg(i));
      if (!text.isValid()) break;
      columns += win1251::fromUnicode(text.toString());
    }
    if (!columns.isEmpty())
      WriteFileAtomically(ColumnsIniPath, columns);
    else
      AddLogLine(0, QStringLiteral("Настройки колонок по умолчанию не входят в эту сборку программы; файл колонок оставлен "
                                   "как есть."));
    const QVariant forms = listText(QStringLiteral("DefForms"));
    if (forms.isValid()) WriteFileAtomically(FormsIniPath, win1251::fromUnicode(forms.toString()));
  } catch (const std::exception& e) {
    AddLogLine(2, QString::fromUtf8(e.what()));
  }
  FS->SetActive(true);
  FS->RestoreFormPlacement();
  QFont font = reMainLog->font();
  const QString storedFont = FS->ReadString(QStringLiteral("reMainLog.Font"));
  if (!storedFont.isEmpty()) font.fromString(storedFont);
  ApplyLogFont(font);
  ApplyWindowFont(font);
}

// ------------------------------------------------------------------ owner, database, restart

void TfrmMain::ChangeOwner() {
  if (!DM) return;
  bool ok = false;
  int unp = DM->OwnerUnp.toInt(&ok);
  if (!ok) unp = 0;
  int defUnp = -1;
  QString name;
  if (!SelectOwnerUnp(unp, defUnp, name)) return;
  DM->OwnerUnp = QString::number(unp);
  OwnerRefresh();
  DM->ibqBudget.Close();
  FillBudgets();
  pmFinId->clear();
  SelectRememberedBudget();
  BudgetChange();
  DM->OwnerName = name;
  MailExchange().LoadBudgetOptions();
  if (MainLog) MainLog->AddLine(QStringLiteral("Организация: ") + name, 0, true, 3);
  if (!DM->CheckUnk(DM->OwnerUnp)) {
    WriteTimedError(UnkWarningText());
    MsgBox(UnkWarningText(), QString(), mb::ICONERROR | mb::OK);
  }
  DM->UpdateWorkstation();
  if (AutoCheckOn()) ++DmEvents->MailInChanges;
}

void TfrmMain::ChangeDatabase() {
  if (!DM) return;
  AppClosing = true;
  Timer().SetEnabled(false);
  Timer().SetInterval(500);
  hide();
  WaitMs(20);
  MailServices& mail = MailExchange();
  try {
    mail.CloseFolderMonitorData();
    CloseMessageWindows();
    DM->SetVersionEngine(QString());
    if (ReconnectLogin(&DM->IBDB)) {
      DM->SetUseRMess(false);
      DM->SetUseWorkSt(false);
      DM->SetUseLocks(false);
      DM->ForgetDBGUID();
      DM->UpdateWorkstation();
      if (DMContractsAddInfo) DMContractsAddInfo->InitLists();
      // The classification directories belong to the old database: read them again on use.
      FreeSelectClassifForm();
      ForgetClassifDirectories();
      DM->ReloadMailPaths();
      DM->ReadVersionBase();
      mail.ResetListenerDomains();
      mail.SetYearToFile(false);
      if (DM->OwnerUnp == QLatin1String("0") && !DM->UnpList.isEmpty())
        DM->OwnerUnp = DM->UnpList.first().section(u'=', 0, 0);
      DM->ibqBudget.Close();
      FillBudgets();
      mail.LoadBudgetOptions();
    }
  } catch (const std::exception& e) {
    Timer().SetInterval(TMainTimer::kStoredInterval);
    show();
    AppClosing = false;
    Timer().SetEnabled(true);
    QApplication::processEvents();
    throw;
  }
  Timer().SetInterval(TMainTimer::kStoredInterval);
  show();
  AppClosing = false;
  Timer().SetEnabled(true);
  QApplication::processEvents();
}

void TfrmMain::RunDBService(int mode) {
  ExecuteDBService(mode);
  // The wizard closes the main connection to read the database's facts; the program gets it
  // back as after an update run, and keeps the old login when the user declines a new one.
  if (!DM || DM->IBDB.connected()) return;
  ChangeDatabase();
  if (DM->IBDB.connected()) return;
  try {
    DM->IBDB.open();
  } catch (const std::exception& e) {
    WriteTimedError(QString::fromUtf8(e.what()));
  }
}

void TfrmMain::Restart() {
  if (MsgBox(QStringLiteral("Перезапустить программу?"), QString(), mb::OKCANCEL | mb::ICONQUESTION) != mb::IDOK) return;
  SetApplicationTitle(QStringLiteral("3115"));
  Processes().startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("DELAY")},
                            AppDir.isEmpty() ? ExeDir : AppDir, nullptr);
  close();
}

void TfrmMain::SwitchAutomaticUpdates() {
  if (!DmUpd || !DM) return;
  const QString script = NMnuUpdateDB->isVisible() ? DmUpd->DisableUpdatesScript() : DmUpd->EnableUpdatesScript();
  if (script.isEmpty()) return;
  QBuffer stream;
  stream.setData(win1251::fromUnicode(script));
  stream.open(QIODevice::ReadOnly);
  DmUpd->RunScriptStream(stream);
  DM->AutoUpdateDB = DM->ReadAutoUpdate();
  NMnuUpdateDB->setVisible(DM->AutoUpdateDB);
}

void TfrmMain::SwitchSqlMonitor() {
  if (!DM) return;
  TSIBSqlList* contracts = FormServices::Instance().IBList;
  if (DM->SqlMonitorEnabled()) {
    DM->SlogFile.AddTimed(QStringLiteral("Sql monitor выключен."));
    DM->SetSqlMonitorEnabled(false);
    if (contracts) contracts->SetUseDebug(false);
    sbMain->setContextMenuPolicy(Qt::PreventContextMenu);
    reMainLog->setStyleSheet(QStringLiteral("QTextEdit { background: #FFFFFF; }"));
  } else {
    DM->SlogFile.AddTimed(QStringLiteral("Sql monitor включён."));
    DM->SetSqlMonitorEnabled(true);
    if (contracts) contracts->SetUseDebug(true);
    sbMain->setContextMenuPolicy(Qt::CustomContextMenu);
    reMainLog->setStyleSheet(QStringLiteral("QTextEdit { background: #FFFFE8; }"));
  }
  RefreshStatusBar();
}

void TfrmMain::ShowFolder(int which) {
  if (ChordPending) {
    QString folder = ListenerFolder(which);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    folder = AddBackslash(ResolveMailPath(folder));
    if (!folder.isEmpty() && QDir(folder).exists()) Processes().openWithDefault(folder);
    QApplication::restoreOverrideCursor();
  }
  ChordPending = false;
}

// ------------------------------------------------------------------ help

void TfrmMain::ShowHelp() {
  const QString base = AddBackslash(AppDir.isEmpty() ? ExeDir : AppDir) + QStringLiteral("Help/Справка");
  const QString doc = base + QStringLiteral(".doc");
  Processes().openWithDefault(QFileInfo::exists(doc) ? doc : base + QStringLiteral(".html"));
}

void TfrmMain::ShowContacts() {
  QString text = deploymentText(QStringLiteral("Contacts"));
  text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
  if (text.isEmpty()) text = QStringLiteral("Контакты службы поддержки не указаны в файле установки программы.");
  MsgBox(text, QStringLiteral("Контакты"), mb::OK | mb::ICONINFORMATION);
}

void TfrmMain::OpenMakerSite() {
  const QString site = deploymentText(QStringLiteral("MakerSite"));
  if (site.isEmpty()) {
    AddLogLine(0, QStringLiteral("Адрес страницы обновлений не указан в файле установки программы."));
    return;
  }
  Processes().openWithDefault(site);
}
