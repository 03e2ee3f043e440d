#include "edocs/ui/wizard_load_edoc.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "common/codec.h"
#include "common/file_dialog.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/wizards/button_edit.h"
#include "core/wizards/wizard_progress_adapter.h"
#include "framework/html_preview.h"

namespace {

TDM& dataModule(TDM* dm) {
  if (dm) return *dm;
  if (!DM) throw std::logic_error("Главный модуль данных не создан");
  return *DM;
}

}  // namespace

TfrmWizardLoadEDoc::TfrmWizardLoadEDoc(QWidget* owner, TDM* dm) : TfrmWizard(owner), loader_(dataModule(dm)) {
  setWindowTitle(QStringLiteral("Загрузить ЭД"));

  tsFile = new QWidget(pcSmall);
  tsFile->setObjectName(QStringLiteral("tsFile"));
  pcSmall->addWidget(tsFile);
  gbPath = new QGroupBox(QStringLiteral("Путь:"), tsFile);
  gbPath->setObjectName(QStringLiteral("gbPath"));
  fedPath = new TButtonEdit(gbPath);
  fedPath->setObjectName(QStringLiteral("fedPath"));
  auto* path = new QVBoxLayout(gbPath);
  path->addWidget(fedPath);
  auto* file = new QVBoxLayout(tsFile);
  file->addWidget(gbPath);
  file->addStretch(1);
  connect(fedPath, &TButtonEdit::ButtonClick, this, [this] { chooseFile(); });
  connect(fedPath, &QLineEdit::textChanged, this, [this] { UpdateActions(); });

  tsCheck = new QWidget(pcSmall);
  tsCheck->setObjectName(QStringLiteral("tsCheck"));
  pcSmall->addWidget(tsCheck);
  Panel1 = new QWidget(tsCheck);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panel = new QVBoxLayout(Panel1);
  panel->setContentsMargins(0, 0, 0, 0);
  cbCheckECP = new QCheckBox(QStringLiteral("Проверить ЭЦП"), tsCheck);
  cbCheckECP->setObjectName(QStringLiteral("cbCheckECP"));
  cbCheckECP->setChecked(true);
  auto* check = new QVBoxLayout(tsCheck);
  check->setContentsMargins(0, 0, 0, 0);
  check->addWidget(Panel1, 1);
  check->addWidget(cbCheckECP);
}

void TfrmWizardLoadEDoc::FormCreate() {
  TfrmWizard::FormCreate();
  AddStep(nullptr, tsFile, tsCheck, QStringLiteral("Выбор файла"), QStringLiteral("Выберите файл с ЭД, затем нажмите \"Далее\""));
  AddStep(tsFile, tsCheck, tsBigInfoPage, QStringLiteral("Информация о документе"), QStringLiteral("Карточка электронного документа"));
  AddStep(nullptr, tsSmallProgress, tsBigInfoPage, QString(), QString());
  AddStep(nullptr, tsBigInfoPage, nullptr, QStringLiteral("Завершение работы"), QStringLiteral("Операция завершена."));
  GoToPage(tsFile);
}

void TfrmWizardLoadEDoc::chooseFile() {
  FileDialogRequest request;
  request.filter = TEDocLoader::kFileFilter;
  request.fileName = fedPath->text();
  if (const auto chosen = ExecuteFileDialog(request)) fedPath->setText(chosen->fileName);
}

void TfrmWizardLoadEDoc::acNextUpdate() {
  TfrmWizard::acNextUpdate();
  if (GetCurrentPage() == tsFile) acNext->setEnabled(QFileInfo(fedPath->text()).isFile());
}

void TfrmWizardLoadEDoc::PageChanging(QWidget* currentPage, QWidget*& newPage) {
  TfrmWizard::PageChanging(currentPage, newPage);
  if (currentPage == tsFile && newPage == tsCheck) {
    showCard();
  } else if (currentPage == tsCheck && newPage == tsBigInfoPage) {
    if (!RunProgress([this](QObject* sender) { LoadEDocWork(sender); })) SetModalResult(mrCancel);
  }
}

// An error (another format, a refused contract, damaged data) goes on and keeps the file page.
void TfrmWizardLoadEDoc::showCard() {
  const QByteArray envelope = loader_.LoadEDocFile(fedPath->text());
  // The stylesheet's own bytes, as the file holds them, so that its declared encoding holds.
  const QByteArray stylesheet = win1251::fromUnicode(ReadAppFile(QStringLiteral("EDoc.xslt")));
  ShowHtmlPreview(envelope, stylesheet, Panel1);
}

void TfrmWizardLoadEDoc::LoadEDocWork(QObject*) {
  memBigInfo->setPlainText(QStringLiteral("Результат загрузки ЭД:\n"));
  SetProgress(0);
  SetStartTime(Now());
  QStringList result;
  storedId_ = loader_.LoadEDocWork(fedPath->text(), cbCheckECP->isChecked(), result);
  memBigInfo->setPlainText(result.join(QLatin1Char('\n')));
}

bool ShowLoadEDocWizard() { return ExecuteWizard<TfrmWizardLoadEDoc>(); }
