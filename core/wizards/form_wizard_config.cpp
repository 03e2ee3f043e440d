#include "core/wizards/form_wizard_config.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/db_config_work.h"
#include "core/wizards/wizard_progress_adapter.h"

namespace {

// A radio button that stands for a checkable action of an exclusive group.
void bindRadio(QRadioButton* radio, QAction* action) {
  BindButtonToAction(radio, action);
  QObject::connect(action, &QAction::toggled, radio, &QRadioButton::setChecked);
}

}  // namespace

bool SelectServerName(QWidget* owner, const QString& title, const QStringList& servers, QString& name) {
  QInputDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("dlgSelServer"));
  dialog.setWindowTitle(title);
  dialog.setLabelText(QStringLiteral("Имя компьютера:"));
  dialog.setComboBoxItems(servers);
  dialog.setComboBoxEditable(true);
  dialog.setTextValue(name);
  dialog.setOkButtonText(QStringLiteral("ОК"));
  dialog.setCancelButtonText(QStringLiteral("Отмена"));
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.textValue().trimmed();
  return !name.isEmpty();
}

TfrmWizardConfig::TfrmWizardConfig(QWidget* owner) : TfrmWizard(owner) {
  setWindowTitle(QStringLiteral("Настройка СУБД"));

  acLocalPC = new QAction(QStringLiteral("На данном компьютере"), this);
  acLocalPC->setObjectName(QStringLiteral("acLocalPC"));
  acNetPC = new QAction(QStringLiteral("На компьютере в сети"), this);
  acNetPC->setObjectName(QStringLiteral("acNetPC"));
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  for (QAction* a : {acLocalPC, acNetPC}) {
    a->setCheckable(true);
    group->addAction(a);
  }
  acLocalPC->setChecked(true);
  acSelServer = new QAction(QStringLiteral("..."), this);
  acSelServer->setObjectName(QStringLiteral("acSelServer"));
  addActions({acLocalPC, acNetPC, acSelServer});
  OnExecute(acLocalPC, [this] { acLocalPCExecute(); });
  OnExecute(acNetPC, [this] { acNetPCExecute(); });
  OnExecute(acSelServer, [this] { acSelServerExecute(); });

  gbServer = new QGroupBox(QStringLiteral("Сервер СУБД:"), tsSmallPage1);
  gbServer->setObjectName(QStringLiteral("gbServer"));
  rbLocalPC = new QRadioButton(gbServer);
  rbLocalPC->setObjectName(QStringLiteral("rbLocalPC"));
  rbNetPC = new QRadioButton(gbServer);
  rbNetPC->setObjectName(QStringLiteral("rbNetPC"));
  bindRadio(rbLocalPC, acLocalPC);
  bindRadio(rbNetPC, acNetPC);
  rbLocalPC->setChecked(true);
  edPCName = new QLineEdit(gbServer);
  edPCName->setObjectName(QStringLiteral("edPCName"));
  btFindPC = new QPushButton(gbServer);
  btFindPC->setObjectName(QStringLiteral("btFindPC"));
  btFindPC->setFixedWidth(28);
  btFindPC->setAutoDefault(false);
  BindButtonToAction(btFindPC, acSelServer);
  auto* slash = new QLabel(QStringLiteral("/"), gbServer);
  edPort = new QLineEdit(gbServer);
  edPort->setObjectName(QStringLiteral("edPort"));
  // Ports run to 65535, so five characters; the program's own 3050 fits in four.
  edPort->setMaxLength(5);
  edPort->setFixedWidth(52);
  edPort->installEventFilter(this);
  auto* grid = new QGridLayout(gbServer);
  grid->addWidget(rbLocalPC, 0, 0, 1, 4);
  grid->addWidget(rbNetPC, 1, 0, 1, 4);
  grid->addWidget(edPCName, 2, 0);
  grid->addWidget(btFindPC, 2, 1);
  grid->addWidget(slash, 2, 2);
  grid->addWidget(edPort, 2, 3);
  grid->setColumnStretch(0, 1);
  chbCheckDBConnect = new QCheckBox(QStringLiteral("Проверить соединение с базой данных"), tsSmallPage1);
  chbCheckDBConnect->setObjectName(QStringLiteral("chbCheckDBConnect"));
  auto* page = new QVBoxLayout(tsSmallPage1);
  page->setContentsMargins(0, 4, 0, 0);
  page->addWidget(gbServer);
  page->addWidget(chbCheckDBConnect);
  page->addStretch();
}

void TfrmWizardConfig::FormCreate() {
  TfrmWizard::FormCreate();
  AddStep(nullptr, tsSmallPage1, tsBigInfoPage, QStringLiteral("Настройка параметров БД"), QStringLiteral("Выберите сервер СУБД."));
  AddStep(nullptr, tsSmallProgress, nullptr, QStringLiteral("Проверка соединения"), QStringLiteral("Идет проверка соединения с БД."));
  AddStep(tsSmallPage1, tsBigInfoPage, nullptr, QStringLiteral("Завершение настройки"), QStringLiteral("Операция завершена."));
  GoToPage(tsSmallPage1);
  acPrev->setVisible(false);
  edPort->setText(TDbConfigWork::InitialPortText());
}

QString TfrmWizardConfig::GetServerName() const {
  return TDbConfigWork::GetServerName(acNetPC->isChecked(), edPCName->text());
}

void TfrmWizardConfig::UpdateActions() {
  TfrmWizard::UpdateActions();
  acNetPCUpdate();
}

void TfrmWizardConfig::acNextUpdate() {
  TfrmWizard::acNextUpdate();
  if (GetCurrentPage() == tsSmallPage1) acNext->setEnabled(TDbConfigWork::NextEnabled(acNetPC->isChecked(), edPCName->text()));
}

void TfrmWizardConfig::acLocalPCExecute() { edPCName->setText(GetServerName()); }

void TfrmWizardConfig::acNetPCExecute() { edPCName->clear(); }

void TfrmWizardConfig::acNetPCUpdate() {
  const bool network = acNetPC->isChecked();
  edPCName->setEnabled(network);
  acSelServer->setEnabled(network);
}

void TfrmWizardConfig::acSelServerExecute() {
  QString name = edPCName->text().trimmed();
  if (!SelectServerName(this, QStringLiteral("Выберите сервер"), TDbConfigWork::KnownServers(), name)) name.clear();
  edPCName->setText(name);
}

bool TfrmWizardConfig::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edPort && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys that move about the window are not typing.
    const bool moves = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape;
    if (!moves && !key->text().isEmpty() && !TDbConfigWork::PortKeyAccepted(key->text().at(0))) return true;
  }
  return TfrmWizard::eventFilter(watched, event);
}

void TfrmWizardConfig::PageChanging(QWidget* currentPage, QWidget*& newPage) {
  TfrmWizard::PageChanging(currentPage, newPage);
  if (currentPage != tsSmallPage1 || newPage != tsBigInfoPage) return;
  if (!RunProgress([this](QObject* sender) { SaveAndTest(sender); })) SetModalResult(mrCancel);
}

void TfrmWizardConfig::SaveAndTest(QObject*) {
  TDbConfigWork work;
  RunWizardWork(*this, [&](TWizardProgress& progress, QStringList& result) {
    work.SaveAndTest(GetServerName(), edPort->text(), chbCheckDBConnect->isChecked(), progress, result);
  });
}

bool ShowConfigWizard() { return ExecuteWizard<TfrmWizardConfig>(); }
