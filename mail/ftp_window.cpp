#include "mail/ftp_window.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include <QApplication>
#include <QTimer>

#include "common/message_queue.h"
#include "common/process.h"
#include "common/program_folder.h"
#include "common/wait_cursor.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/ftp_state.h"
#include "core/secret.h"
#include "mail/ftp_worker.h"
#include "mail/orvane_mail_listener.h"

TFrmFtp* FrmFtp = nullptr;

namespace {

QSlider* periodBar(QWidget* parent, const char* name) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(QLatin1String(name));
  bar->setRange(15, 3559);
  bar->setTickInterval(30);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setValue(1200);
  return bar;
}
}  // namespace

TFrmFtp::TFrmFtp(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("FrmFtp"));
  setWindowTitle(QStringLiteral("Настройки ftp"));
  auto* panel = new QGroupBox(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* form = new QFormLayout(panel);
  auto edit = [&](const char* name, const QString& label) {
    auto* e = new QLineEdit(panel);
    e->setObjectName(QLatin1String(name));
    form->addRow(label, e);
    return e;
  };
  EdHost = edit("EdHost", QStringLiteral("Сервер FTP: "));
  EdUserName = edit("EdUserName", QStringLiteral("Пользователь: "));
  EdPort = edit("EdPort", QStringLiteral("Порт: "));
  EdPort->setValidator(new QIntValidator(0, 65535, EdPort));
  EdPassword = edit("EdPassword", QStringLiteral("Пароль: "));
  EdPassword->setEchoMode(QLineEdit::Password);
  EdPathIn = edit("EdPathIn", QStringLiteral("Каталог входящих сообщений (FTP):"));
  EdPathOut = edit("EdPathOut", QStringLiteral("Каталог исходящих сообщений (FTP):"));
  LbFolderInClient = new QLabel(panel);
  LbFolderInClient->setObjectName(QStringLiteral("LbFolderInClient"));
  form->addRow(QStringLiteral("Каталог входящих сообщений \"Orvane\":"), LbFolderInClient);
  LbFolderOutClient = new QLabel(panel);
  LbFolderOutClient->setObjectName(QStringLiteral("LbFolderOutClient"));
  form->addRow(QStringLiteral("Каталог исходящих сообщений \"Orvane\":"), LbFolderOutClient);
  auto period = [&](QSlider*& bar, QLabel*& label, const char* barName, const char* labelName, const QString& caption) {
    bar = periodBar(panel, barName);
    label = new QLabel(PeriodText(bar->value()), panel);
    label->setObjectName(QLatin1String(labelName));
    connect(bar, &QSlider::valueChanged, label, [label](int v) { label->setText(PeriodText(v)); });
    auto* row = new QHBoxLayout;
    row->addWidget(bar, 1);
    row->addWidget(label);
    form->addRow(caption, row);
  };
  period(TrBrGet, LbFtpGet, "TrBrGet", "LbFtpGet", QStringLiteral("Период сканирования на входящую почту: "));
  period(TrBrPut, LbFtpPut, "TrBrPut", "LbFtpPut",
         QStringLiteral("Период сканирования на отправку почтовых сообщений: "));
  ChBUseFTP = new QCheckBox(QStringLiteral("Используется"), panel);
  ChBUseFTP->setObjectName(QStringLiteral("ChBUseFTP"));
  ChBSubFolders = new QCheckBox(QStringLiteral("Учитывать подпапки"), panel);
  ChBSubFolders->setObjectName(QStringLiteral("ChBSubFolders"));
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(ChBUseFTP);
  boxes->addWidget(ChBSubFolders);
  form->addRow(boxes);
  BtnTestConnect = new QPushButton(QStringLiteral("Тест соединения"), panel);
  BtnTestConnect->setObjectName(QStringLiteral("ActTestConnect"));
  BtnSaveOpt = new QPushButton(QStringLiteral("Сохранить настройки"), panel);
  BtnSaveOpt->setObjectName(QStringLiteral("ActSaveOpt"));
  BtnShowLog = new QPushButton(QStringLiteral("Log"), panel);
  BtnShowLog->setObjectName(QStringLiteral("BtnShowLog"));
  auto hidden = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(QLatin1String(name));
    b->setVisible(false);
    return b;
  };
  BtnPut = hidden("ActPut", QStringLiteral("Отправить"));
  BtnGet = hidden("ActGet", QStringLiteral("Принять"));
  BtnScan = hidden("ActScan", QStringLiteral("Сканировать"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnTestConnect);
  buttons->addWidget(BtnSaveOpt);
  buttons->addStretch();
  buttons->addWidget(BtnShowLog);
  form->addRow(buttons);
  LogPane = new QTextEdit(this);
  LogPane->setObjectName(QStringLiteral("RichEditFtpLog"));
  LogPane->setReadOnly(true);
  LogPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addWidget(LogPane, 1);

  connect(ChBUseFTP, &QCheckBox::clicked, this, [this] { ChBUseFTPClick(); });
  connect(ChBSubFolders, &QCheckBox::toggled, this, [this](bool on) { SubFolders = on; });
  connect(BtnTestConnect, &QPushButton::clicked, this, [this] { TestConnection(); });
  connect(BtnSaveOpt, &QPushButton::clicked, this, [this] { SaveOptions(); });
  connect(BtnShowLog, &QPushButton::clicked, this, [this] { Processes().openWithDefault(LogFileName()); });
  connect(BtnPut, &QPushButton::clicked, this, [this] { ActPutExecute(); });
  connect(BtnGet, &QPushButton::clicked, this, [this] { ActGetExecute(); });
  connect(BtnScan, &QPushButton::clicked, this, [this] { ActScanExecute(); });
  // The actions follow the transport's state while the window is shown.
  auto* actions = new QTimer(this);
  actions->setInterval(250);
  connect(actions, &QTimer::timeout, this, [this] {
    if (isVisible()) UpdateActions();
  });
  actions->start();
  // The window's own transfers run on the user-interface thread: it keeps painting meanwhile.
  IdFTP.OnIdle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };

  // The log's file keeps the date of the window's creation for the whole run.
  QDir folder(ProgramFolder());
  folder.mkpath(QStringLiteral("Logs_ftp"));
  logFileName_ =
      folder.filePath(QStringLiteral("Logs_ftp/%1_%2_ftp.log")
                          .arg(ProgramBaseName(), QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
  SlogFtp.SetLogName(logFileName_);
  SlogFtp.LogSize = 0;
  SlogFtp.UseTime = false;
  SlogFtp.MaskDateTime = QStringLiteral("hh:mm:ss");
  LogPane->append(QString());
  log_ = TSRxRTFLogThread::StartRTFLog(LogPane, &SlogFtp);
  LoadSettings(QStringLiteral("FTPClient"));
  ChBUseFTPClick();
}

TFrmFtp::~TFrmFtp() {
  // No worker may outlive the logs it writes to.
  TFtpWorker::AbortAndJoinAll();
  MessageQueue.Stop();
  if (useFtp_ && log_) log_->AddNotice(QStringLiteral("Ftp stop"));
  if (log_) log_->Stop();
  if (FrmFtp == this) FrmFtp = nullptr;
}

QString TFrmFtp::PeriodText(int seconds) {
  return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void TFrmFtp::LoadSettings(const QString& section) {
  if (!AppIni) return;
  const IniFile& ini = *AppIni;
  HasFtpSection = ini.SectionExists(section);
  Host = ini.ReadString(section, QStringLiteral("host"), QStringLiteral("localhost"));
  Port = ini.ReadInteger(section, QStringLiteral("port"), 21);
  UserName = ini.ReadString(section, QStringLiteral("username"), QString());
  Password.clear();
  const QString stored = ini.ReadString(section, QStringLiteral("dog"), QString());
  if (!stored.isEmpty()) {
    try {
      if (!SecDecode(stored, Password)) Password.clear();
    } catch (const std::exception&) {
      Password.clear();  // a damaged value reads as no password
    }
  }
  FolderInFTP = ini.ReadString(section, QStringLiteral("FolderInFTP"), QString());
  FolderOutFTP = ini.ReadString(section, QStringLiteral("FolderOutFTP"), QString());
  SetUseFtp(ini.ReadBool(section, QStringLiteral("useftp"), false));
  SubFolders = ini.ReadBool(section, QStringLiteral("subf"), false);
  TrBrGet->setValue(ini.ReadInteger(section, QStringLiteral("SecGet"), 300));
  TrBrPut->setValue(ini.ReadInteger(section, QStringLiteral("SecPut"), 300));
  FillEdits();
}

void TFrmFtp::SaveSettings(const QString& section) {
  if (!AppIni) return;
  IniFile& ini = *AppIni;
  ini.WriteString(section, QStringLiteral("host"), Host);
  ini.WriteInteger(section, QStringLiteral("port"), Port);
  ini.WriteString(section, QStringLiteral("username"), UserName);
  ini.WriteString(section, QStringLiteral("dog"), SecEncode(Password));
  ini.WriteString(section, QStringLiteral("FolderInFTP"), FolderInFTP);
  ini.WriteString(section, QStringLiteral("FolderOutFTP"), FolderOutFTP);
  ini.WriteBool(section, QStringLiteral("useftp"), ChBUseFTP->isChecked());
  ini.WriteBool(section, QStringLiteral("subf"), ChBSubFolders->isChecked());
  ini.WriteInteger(section, QStringLiteral("SecGet"), TrBrGet->value());
  ini.WriteInteger(section, QStringLiteral("SecPut"), TrBrPut->value());
  HasFtpSection = true;
  if (MainForm && DmEvents) DmEvents->NextFtpGet = clock_->now().addSecs(TrBrGet->value());
}

void TFrmFtp::SaveOptions() {
  Host = EdHost->text();
  Port = EdPort->text().toInt();
  UserName = EdUserName->text();
  Password = EdPassword->text();
  FolderInFTP = EdPathIn->text();
  FolderOutFTP = EdPathOut->text();
  SetUseFtp(ChBUseFTP->isChecked());
  SaveSettings(QStringLiteral("FTPClient"));
}

void TFrmFtp::FillEdits() {
  EdHost->setText(Host);
  EdPort->setText(QString::number(Port));
  EdUserName->setText(UserName);
  EdPassword->setText(Password);
  EdPathIn->setText(FolderInFTP);
  EdPathOut->setText(FolderOutFTP);
  ChBUseFTP->setChecked(useFtp_);
  ChBSubFolders->setChecked(SubFolders);
}

void TFrmFtp::showEvent(QShowEvent* event) {
  FillEdits();
  ChBUseFTPClick();
  QWidget::showEvent(event);
}

void TFrmFtp::SetUseFtpBox(bool checked) {
  ChBUseFTP->setChecked(checked);
  ChBUseFTPClick();
}

void TFrmFtp::ChBUseFTPClick() {
  const bool on = ChBUseFTP->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(EdHost), static_cast<QWidget*>(EdPort), static_cast<QWidget*>(EdUserName),
                     static_cast<QWidget*>(EdPassword), static_cast<QWidget*>(EdPathIn),
                     static_cast<QWidget*>(EdPathOut), static_cast<QWidget*>(BtnTestConnect)})
    w->setEnabled(on);
  UpdateActions();
}

void TFrmFtp::UpdateActions() {
  const bool on = ChBUseFTP->isChecked() && !FtpBusy;
  for (QPushButton* b : {BtnTestConnect, BtnPut, BtnGet, BtnScan}) b->setEnabled(on);
}

bool TFrmFtp::SetUseFtp(bool value) {
  if (value != useFtp_ && log_) log_->AddNotice(value ? QStringLiteral("Ftp start") : QStringLiteral("Ftp stop"));
  useFtp_ = value;
  return value;
}

QString TFrmFtp::TempFileName() {
  if (tempName_.isEmpty()) tempName_ = MakeTempFileName();
  return tempName_;
}

void TFrmFtp::refreshSubFolderNames() {
  if (!DM) return;
  if (!DM->UnpListChanged && !DM->UnpList.isEmpty()) return;
  if (DM->UnpList.isEmpty()) {
    try {
      DM->LoadUnpList();
    } catch (const std::exception& e) {
      if (MainLog) MainLog->AddError(QStringLiteral("Ftp: ") + QString::fromUtf8(e.what()));
      return;
    }
  }
  SubFolderNames.clear();
  for (const QString& line : DM->UnpList) SubFolderNames << line.section(u'=', 0, 0);
  DM->UnpListChanged = false;
}

TFtpOptions TFrmFtp::Options(bool forDownload) {
  if (forDownload) refreshSubFolderNames();
  TFtpOptions o;
  o.Host = Host;
  o.Port = Port;
  o.UserName = UserName;
  o.Password = Password;
  o.FolderInFTP = FolderInFTP;
  o.FolderOutFTP = FolderOutFTP;
  o.SubFolders = SubFolders;
  o.SubFolderNames = SubFolderNames;
  o.TempName = TempFileName();
  return o;
}

bool TFrmFtp::ConnectFtp(bool dropFirst) {
  TFtpTransfer transfer(IdFTP, FtpLogTo(log_), FtpLogTo(MainLog));
  transfer.Options = Options(false);
  return transfer.ConnectFtp(dropFirst);
}

bool TFrmFtp::PutFiles(const QString& localFolder) {
  TFtpTransfer transfer(IdFTP, FtpLogTo(log_), FtpLogTo(MainLog));
  transfer.Options = Options(false);
  SentCount = 0;
  const bool ok = transfer.PutFiles(localFolder);
  SentCount = transfer.SentCount;
  UpdateActions();
  return ok;
}

bool TFrmFtp::GetFiles(const QString& localFolder) {
  TFtpTransfer transfer(IdFTP, FtpLogTo(log_), FtpLogTo(MainLog));
  transfer.Options = Options(true);
  ReceivedCount = 0;
  const bool ok = transfer.GetFiles(localFolder);
  ReceivedCount = transfer.ReceivedCount;
  UpdateActions();
  return ok;
}

void TFrmFtp::ActPutExecute() {
  if (ChBUseFTP->isChecked() && !FtpBusy) PutFiles(LocalOutFolder);
}

void TFrmFtp::ActGetExecute() {
  if (ChBUseFTP->isChecked() && !FtpBusy) GetFiles(LocalInFolder);
}

void TFrmFtp::ActScanExecute() {
  if (!ChBUseFTP->isChecked() || FtpBusy) return;
  PutFiles(LocalOutFolder);
  GetFiles(LocalInFolder);
}

void TFrmFtp::TestConnection() {
  // The test holds the transport: no transfer may pick its file up or use the client meanwhile.
  bool idle = false;
  if (!FtpBusy.compare_exchange_strong(idle, true)) return;
  UpdateActions();
  WaitCursor wait;
  Host = EdHost->text();
  Port = EdPort->text().toInt();
  UserName = EdUserName->text();
  Password = EdPassword->text();
  TFtpTransfer transfer(IdFTP, FtpLogTo(log_), FtpLogTo(MainLog));
  transfer.Options = Options(false);
  transfer.OnStep = [] {
    QThread::msleep(1);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  transfer.TestConnection(LocalOutFolder, EdPathIn->text(), EdPathOut->text());
  FtpBusy = false;
  UpdateActions();
}

std::unique_ptr<TFtpWorker> TFrmFtp::startWorker(bool download) {
  if (FtpTransferRunning() || AppClosing) return nullptr;
  QPointer<TFrmFtp> self(this);
  auto worker = std::make_unique<TFtpWorker>(download ? TFtpWorker::Get : TFtpWorker::Put, [self, download] {
    TFtpWorker::Snapshot s;
    if (self) {
      s.Options = self->Options(download);
      s.LocalFolder = download ? self->LocalInFolder : self->LocalOutFolder;
      s.FtpLog = FtpLogTo(self->FtpLog());
    }
    s.MainLog = FtpLogTo(MainLog);
    return s;
  });
  if (download) ReceivedCount = 0; else SentCount = 0;
  connect(worker.get(), &TFtpWorker::Finished, this, [this, download](bool, int count) {
    (download ? ReceivedCount : SentCount) = count;
    UpdateActions();
  });
  worker->Start();
  UpdateActions();
  return worker;
}

std::unique_ptr<TFtpWorker> TFrmFtp::StartGetThread() { return startWorker(true); }

std::unique_ptr<TFtpWorker> TFrmFtp::StartPutThread() { return startWorker(false); }

void TFrmFtp::LoadLocalFolders() {
  if (!DM || !DM->cdsMailPath.Active()) return;
  const QVariant in = DM->cdsMailPath.Lookup(QStringLiteral("DOMENCODE"), {DomenTreasury}, QStringLiteral("MAILIN"));
  const QVariant out = DM->cdsMailPath.Lookup(QStringLiteral("DOMENCODE"), {DomenTreasury}, QStringLiteral("MAILOUT"));
  const bool found =
      DM->cdsMailPath.Lookup(QStringLiteral("DOMENCODE"), {DomenTreasury}, QStringLiteral("DOMENCODE")).isValid();
  if (!found) {
    LbFolderInClient->clear();
    LbFolderOutClient->clear();
    return;
  }
  LocalInFolder = ResolveMailPath(in.toString());
  LocalOutFolder = ResolveMailPath(out.toString());
  LbFolderInClient->setText(LocalInFolder);
  LbFolderOutClient->setText(LocalOutFolder);
}

TFrmFtp* InitFtpClient(QWidget* mainWindow, bool show) {
  if (!FrmFtp) FrmFtp = new TFrmFtp(nullptr);
  FrmFtp->MainForm = mainWindow;
  MessageQueue.Start();
  MessageQueueEvent.SetEvent();
  if (mainWindow)
    if (auto* item = mainWindow->findChild<QAction*>(QStringLiteral("MnuFtp")))
      item->setVisible(AppIni && AppIni->SectionExists(QStringLiteral("FTPClient")));
  FrmFtp->LoadLocalFolders();
  if (show) FrmFtp->show();
  return FrmFtp;
}
