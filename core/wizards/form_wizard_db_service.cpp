#include "core/wizards/form_wizard_db_service.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/file_dialog.h"
#include "core/db_service_work.h"
#include "core/dm.h"
#include "core/wizards/button_edit.h"
#include "core/wizards/wizard_progress_adapter.h"

TfrmWizardDBService::TfrmWizardDBService(QWidget* owner) : TfrmWizard(owner) {
  setWindowTitle(QStringLiteral("Сервис БД"));

  tsSmallMode = new QWidget(pcSmall);
  tsSmallMode->setObjectName(QStringLiteral("tsSmallMode"));
  pcSmall->insertWidget(0, tsSmallMode);
  rbCopyDB = new QRadioButton(QStringLiteral("Режим архивирования БД"), tsSmallMode);
  rbCopyDB->setObjectName(QStringLiteral("rbCopyDB"));
  rbRestoreDB = new QRadioButton(QStringLiteral("Режим восстановления БД"), tsSmallMode);
  rbRestoreDB->setObjectName(QStringLiteral("rbRestoreDB"));
  auto* modes = new QVBoxLayout(tsSmallMode);
  modes->setContentsMargins(24, 16, 8, 8);
  modes->setSpacing(12);
  modes->addWidget(rbCopyDB);
  modes->addWidget(rbRestoreDB);
  modes->addStretch();

  gbPath = new QGroupBox(QStringLiteral("Путь:"), tsSmallPage1);
  gbPath->setObjectName(QStringLiteral("gbPath"));
  fedPath = new TButtonEdit(gbPath);
  fedPath->setObjectName(QStringLiteral("fedPath"));
  auto* path = new QVBoxLayout(gbPath);
  path->addWidget(fedPath);
  auto* page = new QVBoxLayout(tsSmallPage1);
  page->setContentsMargins(0, 8, 0, 0);
  page->addWidget(gbPath);
  page->addStretch();
  // The rule applies to names the program or a dialog puts in, and to a typed name once the
  // typing is done, so that it does not rewrite the name under the user's fingers.
  connect(fedPath, &QLineEdit::textChanged, this, [this] {
    if (!fedPath->isModified()) fedPathChange();
  });
  connect(fedPath, &QLineEdit::editingFinished, this, [this] {
    if (fedPath->isModified()) fedPathChange();
  });
  connect(fedPath, &TButtonEdit::ButtonClick, this, [this] { fedPathButtonClick(); });

  acCopy = new QAction(QStringLiteral("acCopy"), this);
  acCopy->setObjectName(QStringLiteral("acCopy"));
  addAction(acCopy);
}

TfrmWizardDBService::~TfrmWizardDBService() = default;

void TfrmWizardDBService::FormCreate() {
  TfrmWizard::FormCreate();
  const TDbServiceTexts texts = TDbServiceWork::StepTexts(DBServiceMode);
  AddStep(nullptr, tsSmallMode, tsSmallPage1, QStringLiteral("Выбор режима"),
          QStringLiteral("Выберите нужный режим, затем нажмите \"Далее\""));
  AddStep(tsSmallMode, tsSmallPage1, tsBigInfoPage, texts.PathCaption, texts.PathInfo);
  AddStep(nullptr, tsSmallProgress, nullptr, texts.ProgressCaption, texts.ProgressInfo);
  AddStep(tsSmallPage1, tsBigInfoPage, nullptr, QStringLiteral("Завершение работы"), QStringLiteral("Операция завершена."));
  // The mode page offers the operation the window was opened for.
  (DBServiceMode == 1 ? rbRestoreDB : rbCopyDB)->setChecked(true);
  GoToPage(tsSmallMode);
  acPrev->setVisible(false);
  Work = std::make_unique<TDbServiceWork>(DM);
  Work->OnServiceLine = [this](const QString& line) { lblProgressComment->setText(line); };
}

void TfrmWizardDBService::FormDestroy() {
  Work.reset();
  TfrmWizard::FormDestroy();
}

void TfrmWizardDBService::setStepTexts(int mode) {
  const TDbServiceTexts texts = TDbServiceWork::StepTexts(mode);
  const int path = Steps.IndexOfPage(tsSmallPage1);
  const int progress = Steps.IndexOfPage(tsSmallProgress);
  if (path >= 0) {
    Steps[path].Caption = texts.PathCaption;
    Steps[path].Info = texts.PathInfo;
  }
  if (progress >= 0) {
    Steps[progress].Caption = texts.ProgressCaption;
    Steps[progress].Info = texts.ProgressInfo;
  }
}

void TfrmWizardDBService::acNextClick() {
  if (GetCurrentPage() != tsSmallMode) {
    TfrmWizard::acNextClick();
    return;
  }
  DBServiceMode = rbRestoreDB->isChecked() ? 1 : 0;
  // The pages then speak of the operation that was chosen.
  setStepTexts(DBServiceMode);
  TfrmWizard::acNextClick();
  if (Work->ReadDbInfo()) fedPath->setText(Work->DbInfoValue(QStringLiteral("DBFileName")));
}

void TfrmWizardDBService::acNextUpdate() {
  TfrmWizard::acNextUpdate();
  QWidget* page = GetCurrentPage();
  if (page == tsSmallMode) acNext->setEnabled(true);
  else if (page == tsSmallPage1) acNext->setEnabled(TDbServiceWork::PathReady(fedPath->text()));
}

void TfrmWizardDBService::fedPathChange() {
  const QString text = fedPath->text();
  fedPath->setModified(false);
  if (text.isEmpty()) return;
  // A backup file chosen for a restore is taken as it is: on this system ".fbk" and ".FBK"
  // are two files, and a DATA folder in its path is where it lies, not a database folder.
  const QFileInfo chosen(text);
  if (DBServiceMode == 1 && chosen.isFile() && chosen.suffix().compare(QLatin1String("fbk"), Qt::CaseInsensitive) == 0) return;
  const QString name = TDbServiceWork::BackupName(text, Now().date());
  if (name == text) return;
  const QSignalBlocker block(fedPath);
  fedPath->setText(name);
  UpdateActions();
}

void TfrmWizardDBService::fedPathButtonClick() {
  FileDialogRequest request;
  request.mode = DBServiceMode == 1 ? FileDialogRequest::Open : FileDialogRequest::Save;
  request.filter = QStringLiteral("Все файлы (*.fbk)|*.fbk");
  request.fileName = fedPath->text();
  request.defaultExt = QStringLiteral("fbk");
  if (const auto chosen = ExecuteFileDialog(request)) fedPath->setText(chosen->fileName);
}

void TfrmWizardDBService::PageChanging(QWidget* currentPage, QWidget*& newPage) {
  TfrmWizard::PageChanging(currentPage, newPage);
  if (currentPage != tsSmallPage1 || newPage != tsBigInfoPage) return;
  const bool ran = RunProgress([this](QObject* sender) {
    if (DBServiceMode == 1) DoRestore(sender);
    else DoBackup(sender);
  });
  if (!ran) SetModalResult(mrCancel);
}

void TfrmWizardDBService::DoBackup(QObject*) {
  const QString file = fedPath->text();
  acCopy->setEnabled(false);
  struct Enable {
    QAction* action;
    ~Enable() { action->setEnabled(true); }
  } enable{acCopy};
  RunWizardWork(*this, [&](TWizardProgress& progress, QStringList& result) { Work->DoBackup(file, progress, result); });
}

void TfrmWizardDBService::DoRestore(QObject*) {
  const QString file = fedPath->text();
  RunWizardWork(*this, [&](TWizardProgress& progress, QStringList& result) { Work->DoRestore(file, progress, result); });
}

bool ExecuteDBService(int mode) {
  DBServiceMode = mode;
  return ShowDBServiceWizard();
}

bool ShowDBServiceWizard() { return ExecuteWizard<TfrmWizardDBService>(); }
