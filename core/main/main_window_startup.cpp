// The main window's creation (the start-up dialogue), the program update it may start, and its
// first showing.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QShowEvent>

#include "common/colour.h"
#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/process.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/dm_upd.h"
#include "core/fileutils.h"
#include "core/form_services.h"
#include "core/log_thread.h"
#include "core/mail_services.h"
#include "core/main/folder_watcher.h"
#include "core/main/main_window.h"
#include "core/main/startup_dialogue.h"
#include "core/ini_file.h"
#include "core/secret.h"
#include "core/security.h"
#include "core/update_db_window.h"
#include "core/user_registry.h"
#include "framework/qr_printer.h"
#include "framework/ui/frm_mess.h"
#include "orvane_version.h"

namespace {

const QString kUnkWarning = QStringLiteral(
    " ВНИМАНИЕ !!!\r\nОбнаружена критическая ошибка !!!\r\nУНК по внебюджету не совпадает с УНК по республиканскому "
    "бюджету.\r\n Срочно свяжитесь с казначейством для устранения данной ситуации. \r\nДо устранения данной ошибки "
    "дальнейшая работа не рекомендуется !");

// The probe of creation step 7 runs for a database of this computer: a plain path (embedded)
// or a host that names this computer.
bool IsLocalDatabase(const QString& database) {
  const qsizetype colon = database.indexOf(u':');
  if (colon < 0) return true;
  QString host = database.left(colon).toUpper();
  const qsizetype slash = host.indexOf(u'/');
  if (slash >= 0) host.truncate(slash);
  return host == QLatin1String("LOCALHOST") || host == QLatin1String("127.0.0.1") ||
         host == LocalComputerName().toUpper();
}

}  // namespace

QString ProgramVersionText() {
  const int release = ORVANE_VERSION_RELEASE, build = ORVANE_VERSION_BUILD;
  return release == 0 ? QString::number(build) : QStringLiteral("%1.%2").arg(release).arg(build);
}

QString UnkWarningText() { return kUnkWarning; }

void TfrmMain::FormCreate() {
  if (created_) return;
  created_ = true;
  TDmEvents& events = *DmEvents;
  events.FtpGetInterval = 30 * TDmEvents::kSecond;
  MainLog = TSRxRTFLogThread::StartMainLog(reMainLog, DM ? &DM->SlogFile : nullptr);
  showMainForm_ = false;
  StartupMessages.clear();
  events.MailInChanges = 0;
  events.NextFtpGet = clock_.now().addMSecs(events.FtpGetInterval);
  HideWaitMessage();
  QApplication::restoreOverrideCursor();

  // Service modes.
  QString value;
  if (ParamValue(QStringLiteral("-Conf"), value)) {
    ShowConfigWizard();
    StopStartup = true;
    return;
  }
  if (ParamValue(QStringLiteral("-DBService"), value)) {
    ShowDBServiceWizard();
    StopStartup = true;
    return;
  }

  // The database file, before anything logs in to it.
  StartDbString = IniFile(AppIniPath).ReadString(QStringLiteral("DB Settings"), QStringLiteral("database"), QString());
  if (DM && !StartDbString.isEmpty() && IsLocalDatabase(StartDbString)) {
    QString info;
    if (DM->ProbeDatabaseFile(StartDbString, info) == -2) {
      MsgBox(info, QString(), mb::ICONERROR | mb::OK);
      StopStartup = true;
      return;
    }
  }

  // The database administrator's password: three refused tries end the start-up; a server
  // that does not answer is named and costs no try.
  if (CheckAdminAccess(false) != AdminAccess::Granted) {
    for (int refused = 0;;) {
      QString password;
      if (!AskAdminPassword(password)) {
        StopStartup = true;
        return;
      }
      DbPassword = password;
      const AdminAccess access = CheckAdminAccess(true);
      if (access == AdminAccess::Granted) {
        try {
          IniFile(AppIniPath).WriteString(QStringLiteral("DataStamp"), QStringLiteral("Cat"),
                                          SecEncode(LocalComputerName() + DbPassword));
        } catch (const IniFileError& e) {
          LogError(QStringLiteral("Пароль администратора базы данных не сохранён. ") + e.message());
        }
        break;
      }
      if (access == AdminAccess::Refused && ++refused >= 3) {
        StopStartup = true;
        return;
      }
    }
  }

  try {
    EnsureMainAccount();
  } catch (const std::exception&) {
    // The built-in account is made when it can be; start-up does not depend on it.
  }

  // Lines that must not be lost go to the start-up messages until the log pane takes them.
  if (DmUpd && !DmUpd->OnStartupLog) DmUpd->OnStartupLog = [this](const QString& line) { StartupMessages << line; };
  try {
    TfrmUpdateDB::RunPending();
  } catch (const std::exception& e) {
    StartupMessages << QString::fromUtf8(e.what());
  }

  ProgramUpdateStarted = CheckProgramUpdate();
  if (ProgramUpdateStarted) return;

  if (!DM || !ShowLoginWindow(&DM->IBDB)) {
    StopStartup = true;
    return;
  }

  // Owner.
  if (DM->OwnerUnp == QLatin1String("0") && !DM->UnpList.isEmpty()) {
    DM->OwnerUnp = DM->UnpList.first().section(u'=', 0, 0);
    const QString defUnp = IniFile(AppIniPath).ReadString(QStringLiteral("DOP"), QStringLiteral("DefUnp"), QString());
    for (const QString& line : DM->UnpList)
      if (!defUnp.isEmpty() && line.section(u'=', 0, 0) == defUnp) DM->OwnerUnp = defUnp;
  }

  FillBudgets();
  QApplication::processEvents();
  TfrmUpdateDB::CheckDbUser();
  QApplication::processEvents();

  showMainForm_ = true;
  LayoutToolBar();
  QDir::setCurrent(AppDir.isEmpty() ? ExeDir : AppDir);
  acRegContrStat->setVisible(true);

  FS->SetIniFileName(FormsIniPath);
  FS->SetActive(true);
  FS->RestoreFormPlacement();
  QFont font = reMainLog->font();
  const QString storedFont = FS->ReadString(QStringLiteral("reMainLog.Font"));
  if (!storedFont.isEmpty()) font.fromString(storedFont);
  ApplyLogFont(font);
  SetItemVisible(MnuReconnect, DM->ShowMnuReconnect());
  ApplyWindowFont(font);

  if (!DM->CheckUnk(DM->OwnerUnp)) {
    WriteTimedError(kUnkWarning);
    MsgBox(kUnkWarning, QString(), mb::ICONERROR | mb::OK);
  }
  setAcceptDrops(true);
}

bool TfrmMain::CheckProgramUpdate() {
  if (!DmUpd) return false;
  QStringList list;
  bool found = false;
  try {
    found = DmUpd->GetProgramUpdate(list);
  } catch (const std::exception&) {
    found = false;
  }
  const auto value = [&list](const QString& name) {
    for (const QString& line : list)
      if (line.section(u'=', 0, 0) == name) return line.section(u'=', 1);
    return QString();
  };
  const QString fileName = value(QStringLiteral("FileName"));
  if (!found || fileName.isEmpty()) {
    const QString prev = value(QStringLiteral("PrevVersion"));
    if (!prev.isEmpty())
      StartupMessages << QStringLiteral("Автоматическое обновление текущей версии %1 невозможно! Пакет обновления "
                                        "предназначен для версии %2 !!!")
                             .arg(InstalledUpdateNumber)
                             .arg(prev);
    return false;
  }
  const int number = QFileInfo(fileName).fileName().mid(5, 8).toInt();
  if (!TfrmUpdateDB::IsUpdateLogged(number) && TfrmUpdateDB::ActiveProcessCount() > 1) return false;

  // The uninstall entry of the installation; this system keeps no machine-wide values.
  UserRegistry machine(UserRegistry::LocalMachine);
  const QString key = QStringLiteral("\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane_is1\\");
  if (machine.OpenKey(key, false)) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("DisplayIcon"), program},
        {QStringLiteral("Inno Setup: App Path"), AppDir},
        {QStringLiteral("InstallLocation"), AppDir},
        {QStringLiteral("QuietUninstallString"), u'"' + AppDir + QStringLiteral("unins000.exe\" /SILENT")},
        {QStringLiteral("UninstallString"), u'"' + AppDir + QStringLiteral("unins000.exe\"")}};
    try {
      for (const auto& v : values)
        if (machine.ValueExists(v.first)) machine.WriteString(v.first, v.second);
    } catch (const std::exception& e) {
      WriteTimedError(QString::fromUtf8(e.what()));
    }
  } else {
    LogLine(QStringLiteral("Запись об установке программы не обновлена: общие для компьютера параметры на этой "
                           "системе не ведутся"));
  }

  // The setup starts only once the administrator has confirmed the package.
  if (!DmUpd->StartProgramUpdate(fileName, number)) return false;
  QCoreApplication::quit();
  return true;
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) FormShow();
}

void TfrmMain::FormShow() {
  if (shown_) return;
  shown_ = true;
  TDmEvents& events = *DmEvents;
  if (DM) {
    try {
      DM->SetCurrency(TCurrencyChoice{933, 0, false});
    } catch (const std::exception& e) {
      AddLogLine(2, QString::fromUtf8(e.what()));
    }
  }
  const QString user = DM ? DM->CurrentUserName() : QString();
  const QString version = DM ? DM->VersionInfo.Text : QStringLiteral(ORVANE_VERSION_TEXT);
  setWindowTitle(QStringLiteral("%1 %2 [пользователь:  %3]").arg(AppTitle.isEmpty() ? QStringLiteral("Orvane") : AppTitle, version, user));
  if (DM) DM->MainCaption = windowTitle();
  if (DM && DM->LogDirName().isEmpty()) DM->SetLogDirName(QFileInfo(DayLogName()).absolutePath());
  if (MainLog) MainLog->SetFont(reMainLog->font());
  MailExchange().SetListenerProgress([this](int kind, const QString& text) { ListenerProgress(kind, text); });

  if (MainLog) {
    MainLog->AddLine(QStringLiteral("Работа начата."), 0, true, 3);
    MainLog->AddLine(FormatDateTime(QStringLiteral("dddddd"), clock_.now(), AppFormatSettings) + QStringLiteral("   ***"), 0,
                     true, 0);
  }

  // The default printer.
  TQRSystemPrinter& printers = TQRSystemPrinter::Instance();
  printers.Refresh();
  const QString defaultPrinter = printers.DefaultPrinterName().section(u',', 0, 0).trimmed();
  if (!defaultPrinter.isEmpty() && printers.Printers().contains(defaultPrinter)) {
    RememberedPrinterName = defaultPrinter;
  } else if (defaultPrinter.isEmpty()) {
    if (MainLog) MainLog->AddNotice(QStringLiteral("Предупреждениe: не указан принтер по умолчанию."), false);
  } else if (printers.Printers().isEmpty()) {
    if (MainLog) MainLog->AddError(QStringLiteral("В системе отсутствуют принтеры."), false);
  } else {
    const QString first = printers.Printers().first();
    // The user's own default; the machine's stays as the administrator set it.
    Processes().runAndWait(QStringLiteral("lpoptions"), {QStringLiteral("-d"), first}, 100, {});
    RememberedPrinterName = first;
    if (MainLog)
      MainLog->AddError(QStringLiteral("Проверьте правильность установки принтера по умолчанию.(") + first + u')', false);
  }

  for (const QString& line : StartupMessages) AddLogLine(2, line);
  if (DmUpd && DmUpd->OnStartupLog) DmUpd->OnStartupLog = nullptr;

  // Budget and year.
  SelectRememberedBudget();
  BudgetChange();
  if (DM) {
    for (const QString& line : DM->UnpList)
      if (line.section(u'=', 0, 0) == DM->OwnerUnp) DM->OwnerName = line.section(u'=', 1);
    DM->DataSetName = cbYear->currentText();
    if (MainLog) MainLog->AddLine(QStringLiteral("Организация: ") + DM->OwnerName, 0, true, 0);
  }
  acAutoCheckMail->setChecked(AutoCheckOn());
  LayoutToolBar();

  // Mail folders and their watchers.
  const MailListenerSettings* listener = MailExchange().TreasuryListener();
  const QStringList in = listener ? listener->GetInFolders() : QStringList();
  if (!in.isEmpty()) {
    FoldInMon->SetFolder(ResolveMailPath(in.first()));
    if (QDir(FoldInMon->Folder()).exists() && AutoCheckOn()) FoldInMon->SetActive(true);
  }
  if (AutoCheckOn()) ++events.MailInChanges;

  // The FTP transport.
  MailServices& mail = MailExchange();
  if (!mail.FtpWindowExists()) mail.InitFtpClient(this, false);
  if (mail.GetUseFtp()) {
    ShowWaitMessage(this, QStringLiteral("Проверка соединения с FTP сервером..."), Qt::black);
    try {
      mail.SetUseFtp(mail.ConnectFtp(true));
    } catch (const std::exception& e) {
      mail.SetUseFtp(false);
      AddLogLine(2, QStringLiteral("Ftp: ") + QString::fromUtf8(e.what()));
    }
    if (mail.GetUseFtp())
      ShowWaitMessage(this, QStringLiteral("Cоединение с FTP сервером\n установлено..."), ColorFromBGR(0x008000));
    else
      ShowWaitMessage(this, QStringLiteral("Ошибка соединения с FTP сервером..."), ColorFromBGR(0x0000FF));
    WaitMs(800);
    HideWaitMessage();
    mail.DisconnectFtp();
    events.FtpGetInterval = qint64(mail.FtpGetPeriodSeconds()) * TDmEvents::kSecond;
    events.NextFtpGet = clock_.now().addMSecs(events.FtpGetInterval);
  }
  const QStringList out = listener ? listener->GetOutFolders() : QStringList();
  if (!out.isEmpty()) {
    FoldOutMon->SetFolder(ResolveMailPath(out.first()));
    if (QDir(FoldOutMon->Folder()).exists() && mail.GetUseFtp()) {
      FoldOutMon->SetActive(true);
      events.MailOutChanges = 1;
    }
  }
  events.NextMailCheck =
      clock_.now().addMSecs(qint64(listener ? listener->GetAutoCheckInterval() : 0) * TDmEvents::kMinute);
  mail.CreateFolderMonitor();
  mail.StartMonitors();

  // The schedule; the timer's first tick comes a minute later.
  events.NextUpdateCheck = clock_.now().addMSecs(3 * TDmEvents::kMinute);
  events.NextMessagePoll = clock_.now().addMSecs(events.MessagePollInterval);
  Timer().SetEnabled(true);

  if (DmUpd && !DmUpd->OnLog) {
    DmUpd->OnLog = [this](int kind, const QString& text) { AddLogLine(kind, text); };
    DmUpd->MainWindow = [this] { ChangeDatabase(); };
  }
  NMnuUpdateDB->setVisible(DM && DM->AutoUpdateDB);
  UpdateActions();

  if (DM) {
    const QString base = DM->VersionBase();
    if (ProgramVersionText() != base && MainLog) {
      MainLog->AddLine(QStringLiteral("  ВНИМАНИЕ !!! "), 0x0000FF, true, 2);
      MainLog->AddLine(QStringLiteral("   Версия базы(") + base + QStringLiteral(") не соответствует версии \"Orvane\"(") +
                           ProgramVersionText() + u')',
                       0x0000FF, false, 0);
    }
    QApplication::processEvents();
    if (MainLog) {
      MainLog->AddLine(QStringLiteral("Версия FireBird: ") + DM->VersionEngine(), 0, false, 0);
      MainLog->AddLine(QString(), 0, false, 0);
    }
  }
  cbYear->setFixedWidth(cbYear->fontMetrics().horizontalAdvance(cbYear->currentText()) + 35);

  OwnerRefresh();
  if (DM) {
    try {
      DM->ForgetDBGUID();
      DM->RegisterWorkstation();
    } catch (const std::exception& e) {
      AddLogLine(2, QString::fromUtf8(e.what()));
    }
  }
  ActionUpdateTimer->start();
}

void TfrmMain::OwnerRefresh() {
  CloseMessageWindows();
  QApplication::processEvents();
  if (!DM) return;
  DM->SetUseLocks(false);
  DM->SetUseRMess(false);
  if (DM->UseLocks()) DM->DeleteStaleLocks();
  const bool messages = DM->UseRMess();
  ActShowRMess->setVisible(messages);
  N78->setVisible(messages);
}
