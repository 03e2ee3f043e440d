#include "core/wizards/form_wizard_cs_update.h"

#include <QAction>
#include <QGroupBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "common/file_dialog.h"
#include "core/cs_update_work.h"
#include "core/dm.h"
#include "core/wizards/button_edit.h"
#include "core/wizards/wizard_progress_adapter.h"

namespace {

QGroupBox* folderGroup(QWidget* parent, const char* name, const QString& caption, TButtonEdit*& field, const char* fieldName) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  field = new TButtonEdit(box);
  field->setObjectName(QLatin1String(fieldName));
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(field);
  return box;
}

}  // namespace

TfrmWizardCSUpdate::TfrmWizardCSUpdate(QWidget* owner) : TfrmWizard(owner) {
  setWindowTitle(QStringLiteral("Обновление СКЗИ"));
  gbPathCRL = folderGroup(tsSmallPage1, "gbPathCRL", QStringLiteral("Путь обновления списка СОС:"), cbePathCRL, "cbePathCRL");
  gbPathCER = folderGroup(tsSmallPage1, "gbPathCER", QStringLiteral("Путь обновления сертификатов:"), cbePathCER, "cbePathCER");
  auto* folders = new QVBoxLayout(tsSmallPage1);
  folders->setContentsMargins(0, 4, 0, 0);
  folders->addWidget(gbPathCRL);
  folders->addWidget(gbPathCER);
  folders->addStretch();
  for (TButtonEdit* field : {cbePathCRL, cbePathCER}) {
    connect(field, &TButtonEdit::ButtonClick, this, [this, field] { cbePathCRLButtonClick(field); });
    connect(field, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  }

  tsSmallFilesList = new QWidget(pcSmall);
  tsSmallFilesList->setObjectName(QStringLiteral("tsSmallFilesList"));
  pcSmall->addWidget(tsSmallFilesList);
  clbFiles = new QListWidget(tsSmallFilesList);
  clbFiles->setObjectName(QStringLiteral("clbFiles"));
  connect(clbFiles, &QListWidget::itemChanged, this, [this] { UpdateActions(); });
  auto* files = new QVBoxLayout(tsSmallFilesList);
  files->setContentsMargins(0, 0, 0, 0);
  files->addWidget(clbFiles);
}

TfrmWizardCSUpdate::~TfrmWizardCSUpdate() = default;

void TfrmWizardCSUpdate::FormCreate() {
  TfrmWizard::FormCreate();
  AddStep(nullptr, tsSmallPage1, tsSmallFilesList, QStringLiteral("Выбор каталогов"),
          QStringLiteral("Укажите нужные каталоги, затем нажмите \"Далее\""));
  AddStep(tsSmallPage1, tsSmallFilesList, tsBigInfoPage, QStringLiteral("Выбор файлов"),
          QStringLiteral("Укажите нужные файлы, затем нажмите \"Далее\""));
  AddStep(nullptr, tsSmallProgress, nullptr, QStringLiteral("Копирование файлов"), QStringLiteral("Идет импорт информации из БД."));
  AddStep(tsSmallFilesList, tsBigInfoPage, nullptr, QStringLiteral("Завершение работы"), QStringLiteral("Операция завершена."));
  GoToPage(tsSmallPage1);
  acPrev->setVisible(false);
  if (!DM) throw std::runtime_error("Нет соединения с базой данных.");
  Work = std::make_unique<TCSUpdateWork>(DM->IBDB, DM->IBTransactRead);
}

void TfrmWizardCSUpdate::FormDestroy() {
  Work.reset();
  TfrmWizard::FormDestroy();
}

void TfrmWizardCSUpdate::takeFields() {
  Work->PathCRL = cbePathCRL->text();
  Work->PathCER = cbePathCER->text();
  for (int i = 0; i < clbFiles->count() && i < Work->Files.size(); ++i)
    Work->Files[i].Checked = clbFiles->item(i)->checkState() == Qt::Checked;
}

void TfrmWizardCSUpdate::acNextUpdate() {
  TfrmWizard::acNextUpdate();
  if (!Work) return;
  QWidget* page = GetCurrentPage();
  if (page != tsSmallPage1 && page != tsSmallFilesList) return;
  takeFields();
  acNext->setEnabled(page == tsSmallPage1 ? Work->FoldersExist() : Work->AnyChecked());
}

void TfrmWizardCSUpdate::cbePathCRLButtonClick(TButtonEdit* field) {
  QString folder = field->text();
  if (BrowseForFolder(QStringLiteral("Укажите каталог"), QString(), folder, 0)) field->setText(folder);
}

void TfrmWizardCSUpdate::PageChanging(QWidget* currentPage, QWidget*& newPage) {
  TfrmWizard::PageChanging(currentPage, newPage);
  if (currentPage == tsSmallPage1 && newPage == tsSmallFilesList) {
    Work->LoadFiles();
    const QSignalBlocker block(clbFiles);
    clbFiles->clear();
    for (const TCSUpdateWork::TFileItem& f : Work->Files) {
      auto* item = new QListWidgetItem(f.Name, clbFiles);
      item->setData(Qt::UserRole, f.Id);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  } else if (currentPage == tsSmallFilesList && newPage == tsBigInfoPage) {
    takeFields();
    if (!RunProgress([this](QObject* sender) { CopyFiles(sender); })) SetModalResult(mrCancel);
  }
}

void TfrmWizardCSUpdate::CopyFiles(QObject*) {
  RunWizardWork(*this, [this](TWizardProgress& progress, QStringList& result) { Work->CopyFiles(progress, result); });
}

bool ExecuteCSUpdate(const QString& folder) {
  return ExecuteWizard<TfrmWizardCSUpdate>([&](TfrmWizardCSUpdate& wizard) {
    wizard.cbePathCRL->setText(TCSUpdateWork::CrlFolderOf(folder));
    wizard.cbePathCER->setText(TCSUpdateWork::CerFolderOf(folder));
  });
}
