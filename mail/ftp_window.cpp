#include "mail/ftp_window.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include "common/process.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/secret.h"
#include "mail/orvane_mail_listener.h"

TFrmFtp* FrmFtp = nullptr;

namespace {
// The FTP client is not part of this build.
const QString kNoClient = QStringLiteral("FTP-клиент не входит в эту сборку программы");
constexpr std::uint32_t kPurple = 9961575;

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
}

bool TFrmFtp::SetUseFtp(bool value) {
  if (value != useFtp_ && log_) log_->AddNotice(value ? QStringLiteral("Ftp start") : QStringLiteral("Ftp stop"));
  useFtp_ = value;
  return value;
}

bool TFrmFtp::ConnectFtp(bool /*dropFirst*/) {
  if (log_) log_->AddError(kNoClient);
  if (MainLog) MainLog->AddError(QStringLiteral("Ftp: ") + kNoClient);
  return false;
}

void TFrmFtp::TestConnection() {
  const QString frame = QStringLiteral("------------------");
  if (log_) log_->AddLine(frame, kPurple, true, 0);
  Host = EdHost->text();
  Port = EdPort->text().toInt();
  UserName = EdUserName->text();
  Password = EdPassword->text();
  ConnectFtp(true);
  if (log_) {
    log_->AddLine(frame, kPurple, true, 0);
    log_->AddLine(QString(), kPurple, false, 0);
  }
}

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
  if (mainWindow)
    if (auto* item = mainWindow->findChild<QAction*>(QStringLiteral("MnuFtp")))
      item->setVisible(AppIni && AppIni->SectionExists(QStringLiteral("FTPClient")));
  FrmFtp->LoadLocalFolders();
  if (show) FrmFtp->show();
  return FrmFtp;
}
