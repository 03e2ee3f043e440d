#include "core/ui/opt_dop.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/program_folder.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/ibdatabase_ini.h"
#include "core/mail_services.h"

TFormOptDop* FormOptDop = nullptr;

namespace {
const QString kListBases = QStringLiteral("ListBases");
const QString kListBasesIndex = QStringLiteral("ListBasesIndex");
const QString kFtp = QStringLiteral("FTPClient");
const QString kDb = QStringLiteral("DB Settings");

QGroupBox* Group(const QString& caption, QWidget* parent) {
  auto* g = new QGroupBox(caption, parent);
  return g;
}
}  // namespace

TFormOptDop::TFormOptDop(QWidget* mainWindow, QWidget* parent) : QDialog(parent), MainWindow(mainWindow) {
  setObjectName(QStringLiteral("FormOptDop"));
  setWindowTitle(QStringLiteral("Дополнительные опции"));
  auto* title = Group(QStringLiteral(" Наименование главного окна"), this);
  EdAppTitle = new QLineEdit(title);
  EdAppTitle->setObjectName(QStringLiteral("EdAppTitle"));
  (new QVBoxLayout(title))->addWidget(EdAppTitle);
  auto* bases = Group(QStringLiteral("Переключение баз при запуске программы "), this);
  ChBListBases = new QCheckBox(QStringLiteral("Использовать"), bases);
  ChBListBases->setObjectName(QStringLiteral("ChBListBases"));
  (new QVBoxLayout(bases))->addWidget(ChBListBases);
  auto* ftp = Group(QStringLiteral(" Внутренний FTP "), this);
  ChBFtp = new QCheckBox(QStringLiteral("Использовать"), ftp);
  ChBFtp->setObjectName(QStringLiteral("ChBFtp"));
  (new QVBoxLayout(ftp))->addWidget(ChBFtp);
  auto* login = Group(QStringLiteral(" Подключение к базе по умолчанию "), this);
  auto edit = [&](const char* name) {
    auto* e = new QLineEdit(login);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  EdDataBaseName = edit("EdDataBaseName");
  EdUserName = edit("EdUserName");
  EdPassword = edit("EdPassword");
  EdPassword->setEchoMode(QLineEdit::Password);
  EdDefUNP = edit("EdDefUNP");
  EdDefUNP->setMaxLength(9);
  EdDefUNP->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), EdDefUNP));
  auto* form = new QFormLayout(login);
  form->addRow(QStringLiteral("База(Host:Alias):"), EdDataBaseName);
  form->addRow(QStringLiteral("Имя пользователя:"), EdUserName);
  form->addRow(QStringLiteral("Пароль:"), EdPassword);
  form->addRow(QStringLiteral("УНП по умолчанию:"), EdDefUNP);
  BtnSave = new QPushButton(QStringLiteral("Сохранить"), this);
  BtnSave->setObjectName(QStringLiteral("BtnSave"));
  BtnExit = new QPushButton(QStringLiteral("Выход"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  BtnSaveAndRestart = new QPushButton(QStringLiteral("Сохранить и рестарт "), this);
  BtnSaveAndRestart->setObjectName(QStringLiteral("BtnSaveAndRestart"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnSaveAndRestart);
  buttons->addStretch();
  buttons->addWidget(BtnSave);
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* g : {static_cast<QWidget*>(title), static_cast<QWidget*>(bases), static_cast<QWidget*>(ftp),
                     static_cast<QWidget*>(login)})
    layout->addWidget(g);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(BtnSave, &QPushButton::clicked, this, [this] {
    SaveOptions();
    accept();
  });
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnSaveAndRestart, &QPushButton::clicked, this, [this] { SaveAndRestart(); });
}

void TFormOptDop::showEvent(QShowEvent* event) {
  LoadOptions();
  QDialog::showEvent(event);
}

void TFormOptDop::LoadOptions() {
  const IniFile& ini = *AppIni;
  EdAppTitle->setText(ini.ReadString(QStringLiteral("Titles"), QStringLiteral("App"), QStringLiteral("Orvane")));
  ChBListBases->setChecked(ini.SectionExists(kListBases));
  ChBFtp->setChecked(ini.SectionExists(kFtp) &&
                     ini.ReadString(kFtp, QStringLiteral("useftp"), QStringLiteral("0")) == QLatin1String("1"));
  EdDataBaseName->setText(ini.ReadString(kDb, QStringLiteral("database"), QStringLiteral("LOCALHOST:Ostrel")));
  EdUserName->setText(ini.ReadString(kDb, QStringLiteral("user_name"), QStringLiteral("MAIN")));
  EdPassword->setText(TIBDatabaseINI::DecodePassword(ini.ReadString(kDb, QStringLiteral("Hash21"), QString())));
  EdDefUNP->setText(ini.ReadString(QStringLiteral("DOP"), QStringLiteral("DefUnp"), QString()));
}

void TFormOptDop::RenameSection(const QString& from, const QString& to) {
  if (!AppIni->SectionExists(from)) return;
  AppIni->EraseSection(to);
  AppIni->RenameSection(from, to);
}

void TFormOptDop::SaveOptions() {
  IniFile& ini = *AppIni;
  const QString title = EdAppTitle->text().trimmed();
  ini.WriteString(QStringLiteral("Titles"), QStringLiteral("App"), title.isEmpty() ? QStringLiteral("Orvane") : title);
  const QString database = ini.ReadString(kDb, QStringLiteral("database"), QStringLiteral("LOCALHOST:Ostrel"));

  if (!ChBListBases->isChecked()) {
    RenameSection(kListBases, u'_' + kListBases);
    RenameSection(kListBasesIndex, u'_' + kListBasesIndex);
  } else if (ini.SectionExists(u'_' + kListBases)) {
    RenameSection(u'_' + kListBases, kListBases);
    if (ini.SectionExists(u'_' + kListBasesIndex))
      RenameSection(u'_' + kListBasesIndex, kListBasesIndex);
    else
      ini.WriteString(kListBasesIndex, QStringLiteral("Index"), QStringLiteral("0"));
  } else if (!ini.SectionExists(kListBases)) {
    ini.WriteString(kListBases, database, QStringLiteral("Ostrel"));
    ini.WriteString(kListBasesIndex, QStringLiteral("Index"), QStringLiteral("0"));
  }

  FtpSettingsBox* ftp = FtpSettingsWindow();
  auto reloadSwitchedOff = [&] {
    if (!ftp) return;
    ftp->LoadSettings(kFtp);
    ftp->SetUseFtpBox(false);
  };
  if (!ChBFtp->isChecked()) {
    if (ini.SectionExists(kFtp)) {
      ini.WriteBool(kFtp, QStringLiteral("useftp"), false);
      RenameSection(kFtp, u'_' + kFtp);
    }
    reloadSwitchedOff();
  } else if (ini.SectionExists(u'_' + kFtp)) {
    RenameSection(u'_' + kFtp, kFtp);
    reloadSwitchedOff();
  } else if (!ini.SectionExists(kFtp)) {
    ini.WriteBool(kFtp, QStringLiteral("useftp"), false);
    ini.WriteString(kFtp, QStringLiteral("SecGet"), QStringLiteral("300"));
    ini.WriteString(kFtp, QStringLiteral("SecPut"), QStringLiteral("300"));
    if (ftp) ftp->SetUseFtpBox(false);
  }
  if (MainWindow)
    if (auto* item = MainWindow->findChild<QAction*>(QStringLiteral("MnuFtp"))) item->setVisible(ChBFtp->isChecked());

  ini.WriteString(kDb, QStringLiteral("database"), EdDataBaseName->text().trimmed());
  ini.WriteString(kDb, QStringLiteral("user_name"), EdUserName->text().trimmed());
  ini.WriteString(kDb, QStringLiteral("Hash21"), TIBDatabaseINI::EncodePassword(EdPassword->text()));
  ini.WriteString(QStringLiteral("DOP"), QStringLiteral("DefUnp"), EdDefUNP->text());
}

void TFormOptDop::SaveAndRestart() {
  SaveOptions();
  SetApplicationTitle(QStringLiteral("3115"));
  const QString program = QCoreApplication::applicationFilePath();
  if (DM ? DM->IsAdminMode() : IsUserAdmin())
    RunElevated(program, QStringLiteral("DELAY"));
  else
    ShellExecuteFile(program, QStringLiteral("DELAY"), QFileInfo(program).absolutePath(), 1);
  accept();
  if (MainWindow) MainWindow->close();
}

void ShowAdditionalOptions(QWidget* mainWindow) {
  if (!FormOptDop) {
    FormOptDop = new TFormOptDop(mainWindow);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
      delete FormOptDop;
      FormOptDop = nullptr;
    });
  }
  FormOptDop->MainWindow = mainWindow;
  FormOptDop->exec();
}
