#include "core/wizards/form_wizard_clear_db.h"

#include <QAction>
#include <QHeaderView>
#include <QVBoxLayout>

#include "core/clear_db_work.h"
#include "core/wizards/wizard_progress_adapter.h"
#include "framework/ui/check_tree_view.h"

TfrmWizardClearDB::TfrmWizardClearDB(QWidget* owner) : TfrmWizard(owner) {
  setWindowTitle(QStringLiteral("Очистка БД"));
  ctvDataList = new TCheckTreeView(tsSmallPage1);
  ctvDataList->setObjectName(QStringLiteral("ctvDataList"));
  ctvDataList->setHeaderHidden(true);
  ctvDataList->ExtendedCheck = true;
  auto* page = new QVBoxLayout(tsSmallPage1);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(ctvDataList);
}

void TfrmWizardClearDB::FormCreate() {
  TfrmWizard::FormCreate();
  AddStep(nullptr, tsSmallPage1, tsBigInfoPage, QStringLiteral("Выбор данных"), QStringLiteral("Выберите данные, которые будут удалены."));
  AddStep(nullptr, tsSmallProgress, nullptr, QStringLiteral("Импорт файла"), QStringLiteral("Идет импорт информации из файла."));
  AddStep(tsSmallPage1, tsBigInfoPage, nullptr, QStringLiteral("Завершение работы"), QStringLiteral("Операция завершена."));
  // The nodes in the work's order, which is the tree's order: each node before its subtree.
  QList<QTreeWidgetItem*> nodes;
  for (const TClearDataNode& n : TClearDbWork::Tree()) {
    auto* item = n.Parent < 0 ? new QTreeWidgetItem(ctvDataList) : new QTreeWidgetItem(nodes[n.Parent]);
    item->setText(0, n.Text);
    item->setData(0, kCodeRole, n.Code);
    nodes << item;
  }
  ctvDataList->SetAllowCollapse(false);
  ctvDataList->Loaded();
  GoToPage(tsSmallPage1);
  acPrev->setVisible(false);
}

void TfrmWizardClearDB::acNextUpdate() {
  TfrmWizard::acNextUpdate();
  if (GetCurrentPage() == tsSmallPage1) acNext->setEnabled(true);
}

void TfrmWizardClearDB::PageChanging(QWidget* currentPage, QWidget*& newPage) {
  TfrmWizard::PageChanging(currentPage, newPage);
  if (currentPage != tsSmallPage1 || newPage != tsBigInfoPage) return;
  if (!RunProgress([this](QObject* sender) { DoWork(sender); })) SetModalResult(mrCancel);
}

void TfrmWizardClearDB::DoWork(QObject*) {
  TClearDbWork work;
  RunWizardWork(*this, [&](TWizardProgress& progress, QStringList& result) {
    work.DoWork([this](int index) { return ctvDataList->GetCheckedByIndex(index); }, progress, result);
  });
}

bool ShowClearDbWizard() { return ExecuteWizard<TfrmWizardClearDB>(); }
