#include "framework/ui/form_shared_data.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/dm.h"
#include "core/form_storage.h"
#include "core/img_list.h"
#include "data/query.h"
#include "framework/ui/dataset_actions.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/form_sql_filter.h"
#include "framework/ui/frm_sel_list.h"

namespace {

// The pictures of the shared image list; a list of its own while the main data module does
// not exist (tools, tests).
const TImageList& images() {
  if (DM) return DM->ImgList;
  static const TImageList own;
  return own;
}

// The hourglass while the selection dialog is made, also when making it fails.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TfrmSharedData::TfrmSharedData(QWidget* owner) : TOrvaneForm(owner) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(820, 560);
  RunSelList = [](TFrmSelList& chooser) { return chooser.exec(); };

  acRefresh = newAction(QStringLiteral("acRefresh"), QStringLiteral("Обновить"), QStringLiteral("Обновить"), TImageList::kRefresh);
  acFilter = newAction(QStringLiteral("acFilter"), QStringLiteral("Фильтр"), QStringLiteral("Включить фильтр"), TImageList::kFilter);
  acFilter->setCheckable(true);
  acExit = newAction(QStringLiteral("acExit"), QStringLiteral("Выход"), QStringLiteral("Выход"), TImageList::kExit);
  acDSFirst = newDataSetAction(TDataSetAction::First, QStringLiteral("acDSFirst"), QStringLiteral("&Первая"),
                               QStringLiteral("Первая"), TImageList::kFirst);
  acDSLast = newDataSetAction(TDataSetAction::Last, QStringLiteral("acDSLast"), QStringLiteral("&Последняя"),
                              QStringLiteral("Последняя"), TImageList::kLast);
  acDSNext = newDataSetAction(TDataSetAction::Next, QStringLiteral("acDSNext"), QStringLiteral("&Следующая"),
                              QStringLiteral("Следующая"), TImageList::kNext);
  acDSPrior = newDataSetAction(TDataSetAction::Prior, QStringLiteral("acDSPrior"), QStringLiteral("&Предыдущая"),
                               QStringLiteral("Предыдущая"), TImageList::kPrior);
  acDSEdit = newDataSetAction(TDataSetAction::Edit, QStringLiteral("acDSEdit"), QStringLiteral("&Изменить"),
                              QStringLiteral("Изменить запись"), TImageList::kEdit);
  acDSInsert = newDataSetAction(TDataSetAction::Insert, QStringLiteral("acDSInsert"), QStringLiteral("&Вставить"),
                                QStringLiteral("Вставить запись"), TImageList::kInsert);
  acDSDelete = newDataSetAction(TDataSetAction::Delete, QStringLiteral("acDSDelete"), QStringLiteral("&Удалить"),
                                QStringLiteral("Удалить запись"), TImageList::kDelete);
  acDSCancel = newDataSetAction(TDataSetAction::Cancel, QStringLiteral("acDSCancel"), QStringLiteral("&Отменить"),
                                QStringLiteral("Отменить изменения"), TImageList::kCancel);
  acCancelFilter = newAction(QStringLiteral("acCancelFilter"), QStringLiteral("Отмена фильтра"),
                             QStringLiteral("Отменить последний фильтр"), TImageList::kCancelFilter);
  acDSPost = newDataSetAction(TDataSetAction::Post, QStringLiteral("acDSPost"), QStringLiteral("Сохранить"),
                              QStringLiteral("Сохранить изменения"), TImageList::kPost);
  acPrint = newAction(QStringLiteral("acPrint"), QStringLiteral("Печатать таблицу"), QStringLiteral("Печатать таблицу"),
                      TImageList::kPrint);
  acExport = newAction(QStringLiteral("acExport"), QStringLiteral("Сохранить таблицу"), QStringLiteral("Сохранить таблицу"),
                       TImageList::kSaveTable);
  acClearFilter = newAction(QStringLiteral("acClearFilter"), QStringLiteral("acClearFilter"), QString(), -1);
  acTotal = newAction(QStringLiteral("acTotal"), QStringLiteral("Итоговая  строка"), QStringLiteral("Итоговая  строка"),
                      TImageList::kTotal);
  acTotal->setCheckable(true);
  acTotal->setChecked(true);
  acFind = newAction(QStringLiteral("acFind"), QStringLiteral("Найти..."), QStringLiteral("Найти"), TImageList::kFind);
  acFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  acFindAgain = newAction(QStringLiteral("acFindAgain"), QStringLiteral("acFindAgain"), QString(), TImageList::kFindAgain);
  acAutoFitGrid = newAction(QStringLiteral("acAutoFitGrid"), QStringLiteral("Подбор ширины таблицы"),
                            QStringLiteral("Подбор ширины таблицы"), -1);
  acAutoFitGrid->setCheckable(true);
  acColumns = newAction(QStringLiteral("acColumns"), QStringLiteral("Поля таблицы"), QString(), -1);
  acPrintSetup = newAction(QStringLiteral("acPrintSetup"), QStringLiteral("Параметры печати"), QString(), -1);
  acSqlFilter = newAction(QStringLiteral("acSqlFilter"), QStringLiteral("Отбор..."), QStringLiteral("Отбор  данных"),
                          TImageList::kSelection);
  acNumRecord = newAction(QStringLiteral("acNumRecord"), QStringLiteral("Нумерация строк"), QStringLiteral("Нумерация строк"), -1);
  acNumRecord->setCheckable(true);
  for (QAction* hidden : {static_cast<QAction*>(acDSEdit), static_cast<QAction*>(acDSInsert), static_cast<QAction*>(acDSDelete),
                          static_cast<QAction*>(acDSCancel), static_cast<QAction*>(acDSPost)})
    hidden->setVisible(false);

  OnExecute(acRefresh, [this] { acRefreshExecute(); });
  OnExecute(acFilter, [this] { acFilterExecute(); });
  OnExecute(acExit, [this] { acExitExecute(); });
  OnExecute(acPrint, [this] { acPrintExecute(); });
  OnExecute(acExport, [this] { acExportExecute(); });
  OnExecute(acTotal, [this] { acTotalExecute(); });
  OnExecute(acFind, [this] { acFindExecute(); });
  OnExecute(acAutoFitGrid, [this] { acAutoFitGridExecute(); });
  OnExecute(acColumns, [this] { acColumnsExecute(); });
  OnExecute(acPrintSetup, [this] { acPrintSetupExecute(); });
  OnExecute(acSqlFilter, [this] { acSqlFilterExecute(); });
  OnExecute(acNumRecord, [this] { acNumRecordExecute(); });

  mMenuMain = new QMenuBar(this);
  mMenuMain->setObjectName(QStringLiteral("mMenuMain"));
  buildMenu();
  ControlBar1 = new QWidget(this);
  ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
  tbrNavigator = new QToolBar(ControlBar1);
  tbrNavigator->setObjectName(QStringLiteral("tbrNavigator"));
  buildToolBar();
  auto* bar = new QHBoxLayout(ControlBar1);
  bar->setContentsMargins(2, 2, 2, 2);
  bar->addWidget(tbrNavigator);
  bar->addStretch();

  tbcMain = new QTabBar(this);
  tbcMain->setObjectName(QStringLiteral("tbcMain"));
  tbcMain->setShape(QTabBar::RoundedNorth);
  tbcMain->setDrawBase(false);
  tbcMain->setExpanding(false);
  tbcMain->setVisible(false);
  connect(tbcMain, &QTabBar::currentChanged, this, [this](int) { tbcMainChange(); });

  dbgMain = new TDBGridEh(this);
  dbgMain->setObjectName(QStringLiteral("dbgMain"));
  dbgMain->SetDataSource(&dsMain);
  dbgMain->SetReadOnly(true);
  dbgMain->SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                      dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit);
  dbgMain->SetOptionsEh(dghFixed3D | dghHighlightFocus | dghClearSelection | dghAutoSortMarking | dghRowHighlight |
                        dghDialogFind | dghColumnResize | dghColumnMove);
  dbgMain->SetFooterRowCount(1);
  dbgMain->SumList.SetActive(true);
  dbgMain->OnApplyFilter = [this](TDBGridEh& grid) { dbgMainApplyFilter(grid); };

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(mMenuMain);
  layout->addWidget(ControlBar1);
  layout->addWidget(tbcMain);
  layout->addWidget(dbgMain, 1);
  layout->addWidget(StatusBar1);

  FS = new FormStorage(this);
  FS->setObjectName(QStringLiteral("FS"));
  connect(FS, &FormStorage::restored, this, [this] {
    acTotal->setChecked(FS->ReadBool(QStringLiteral("acTotal.Checked"), acTotal->isChecked()));
    acNumRecord->setChecked(FS->ReadBool(QStringLiteral("acNumRecord.Checked"), acNumRecord->isChecked()));
  });
  connect(FS, &FormStorage::saving, this, [this] {
    FS->WriteBool(QStringLiteral("acTotal.Checked"), acTotal->isChecked());
    FS->WriteBool(QStringLiteral("acNumRecord.Checked"), acNumRecord->isChecked());
  });
}

TfrmSharedData::~TfrmSharedData() {
  // What is bound to the data source goes before it: the grid and the dataset actions.
  gridList_.reset();
  delete dbgMain;
  for (TDataSetAction* a : findChildren<TDataSetAction*>(Qt::FindDirectChildrenOnly)) delete a;
  TOrvaneForm::Free(filterForm_);
}

QAction* TfrmSharedData::newAction(const QString& name, const QString& caption, const QString& hint, int image) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  if (!hint.isEmpty()) a->setToolTip(hint);
  if (image >= 0) a->setIcon(images().Icon(image));
  addAction(a);
  return a;
}

TDataSetAction* TfrmSharedData::newDataSetAction(int kind, const QString& name, const QString& caption, const QString& hint,
                                                 int image) {
  auto* a = new TDataSetAction(TDataSetAction::Kind(kind), &dsMain, this);
  a->setText(caption);
  a->setObjectName(name);
  a->setToolTip(hint);
  a->setIcon(images().Icon(image));
  addAction(a);
  return a;
}

void TfrmSharedData::buildMenu() {
  QMenu* file = mMenuMain->addMenu(QStringLiteral("Файл"));
  file->addAction(acExit);
  QMenu* view = mMenuMain->addMenu(QStringLiteral("Вид"));
  view->addActions({acColumns, acTotal, acAutoFitGrid, acNumRecord});
  QMenu* print = mMenuMain->addMenu(QStringLiteral("Печать"));
  print->addActions({acPrint, acExport, acPrintSetup});
  QMenu* table = mMenuMain->addMenu(QStringLiteral("Таблица"));
  table->addActions({acDSFirst, acDSPrior, acDSNext, acDSLast});
  table->addSeparator();
  table->addActions({acFind, acFilter, acRefresh});
}

void TfrmSharedData::buildToolBar() {
  tbrNavigator->setIconSize(QSize(TImageList::kWidth, TImageList::kHeight));
  tbrNavigator->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbrNavigator->addActions({acDSFirst, acDSPrior, acDSNext, acDSLast});
  tbrNavigator->addSeparator();
  tbrNavigator->addActions({acRefresh, acFind, acFilter});
  tbrNavigator->addSeparator();
  tbrNavigator->addActions({acTotal, acPrint, acExport});
  tbrNavigator->addSeparator();
  tbrNavigator->addAction(acExit);
}

// ---- creation, showing, closing

void TfrmSharedData::FormCreate() {
  ParamList.clear();
  gridList_ = std::make_unique<TDBGridEhList>();
  GridList = gridList_.get();
  if (DM) {
    GridList->BudgetCode = quint8(DM->Budget);
    GridList->CurrencyCode = DM->CurrencyCode;
  }
  GridList->AddGrid(dbgMain);
  PrintTitle = windowTitle();
  filterFormClass_ = nullptr;
}

void TfrmSharedData::FormShow() {
  acTotalExecute();
  acNumRecordExecute();
}

void TfrmSharedData::FormClose() {}

void TfrmSharedData::FormDestroy() {
  ParamList.clear();
  GridList = nullptr;
  gridList_.reset();
}

void TfrmSharedData::UpdateActions() {
  for (QAction* a : actions())
    if (auto* d = qobject_cast<TDataSetAction*>(a)) d->UpdateTarget();
  acSqlFilterUpdate();
}

// ---- the main dataset and the selection dialog

void TfrmSharedData::SetMainDataSet(data::DataSet* dataSet) {
  dbgMain->SumList.SetActive(false);
  struct SumsBack {
    TDBGridEh* grid;
    ~SumsBack() { grid->SumList.SetActive(true); }
  } back{dbgMain};
  dsMain.SetDataSet(dataSet);
}

data::Params* TfrmSharedData::GetParams() {
  if (auto* query = dynamic_cast<data::Query*>(GetMainDataSet())) return &query->GetParams();
  return nullptr;
}

data::DataSet* TfrmSharedData::ApplyFilter() {
  TfrmSqlFilter* filter = GetFilterForm();
  data::Params* params = GetParams();
  if (!filter || !params || params->Count() == 0) return nullptr;
  filter->AssignParams(params);
  data::DataSet* ds = GetMainDataSet();
  ds->Tag = filter->ChangeStamp;
  return ds;
}

data::DataSet* TfrmSharedData::GetTabDataSet() const {
  if (tbcMain->count() == 0 || tbcMain->currentIndex() < 0) return nullptr;
  return static_cast<data::DataSet*>(tbcMain->tabData(tbcMain->currentIndex()).value<void*>());
}

int TfrmSharedData::AddTab(const QString& text, data::DataSet* dataSet) {
  // Adding the first tab selects it; that is no change by the user.
  const QSignalBlocker block(tbcMain);
  const int index = tbcMain->addTab(text);
  tbcMain->setTabData(index, QVariant::fromValue<void*>(dataSet));
  tbcMain->setVisible(true);
  return index;
}

void TfrmSharedData::SetFilterFormClass(FilterFormFactory factory) {
  TOrvaneForm::Free(filterForm_);
  filterForm_ = nullptr;
  filterFormClass_ = std::move(factory);
}

TfrmSqlFilter* TfrmSharedData::GetFilterForm() {
  if (!filterForm_ && filterFormClass_) {
    WaitCursor wait;
    TfrmSqlFilter* form = filterFormClass_(this);
    form->Create();
    filterForm_ = form;
  }
  return filterForm_;
}

// ---- class-level entries

void TfrmSharedData::showModal(TfrmSharedData& window) { window.exec(); }

void TfrmSharedData::Execute(const Factory& make) {
  TFormPtr<TfrmSharedData> window(make());
  window->Create();
  showModal(*window);
}

void TfrmSharedData::ExecuteFiltered(const Factory& make) {
  TFormPtr<TfrmSharedData> window(make());
  window->Create();
  TfrmSqlFilter* filter = window->GetFilterForm();
  if (!filter) return;
  if (data::DataSet* ds = window->GetMainDataSet()) filter->LoadFromDataSet(ds);
  if (filter->Execute(window->GetParams())) showModal(*window);
}

void TfrmSharedData::ExecuteWithParams(const Factory& make, const QStringList& params) {
  TFormPtr<TfrmSharedData> window(make());
  window->Create();
  window->ParamList.append(params);
  showModal(*window);
}

// ---- handlers

void TfrmSharedData::tbcMainChange() {
  if (tbcMain->currentIndex() >= 0) PrintTitle = tbcMain->tabText(tbcMain->currentIndex());
}

void TfrmSharedData::dbgMainApplyFilter(TDBGridEh& grid) { TDMMnuGrdEh::ApplyGridFilter(grid); }

void TfrmSharedData::acRefreshExecute() {
  if (data::DataSet* ds = GetMainDataSet()) TDM::RefreshDataSetAt(ds, QStringLiteral("ID"));
}

void TfrmSharedData::acTotalExecute() { GridList->ShowFooter(acTotal->isChecked()); }

void TfrmSharedData::acFilterExecute() { GridList->ShowFilterRow(acFilter->isChecked()); }

void TfrmSharedData::acFindExecute() { GridList->Find(); }

void TfrmSharedData::acPrintExecute() { GridList->PreviewOriented(PrintTitle, 0); }

void TfrmSharedData::acExportExecute() { GridList->ExportToFile(PrintTitle); }

void TfrmSharedData::acPrintSetupExecute() { GridList->PrintSetup(); }

void TfrmSharedData::acAutoFitGridExecute() {
  if (TDBGridEh* grid = GridList->GetActiveGrid()) grid->SetAutoFitColWidths(acAutoFitGrid->isChecked());
}

void TfrmSharedData::acExitExecute() { close(); }

void TfrmSharedData::acColumnsExecute() {
  TDBGridEh* grid = GridList->GetActiveGrid();
  if (!grid) return;
  TFrmSelList chooser(this);
  chooser.ListIn->clear();
  chooser.ListOut->clear();
  for (const auto& c : grid->Columns)
    TFrmSelList::AddEntry(c->Visible() ? chooser.ListOut : chooser.ListIn, c->TitleCaption(), c.get());
  if (RunSelList(chooser) != QDialog::Accepted) return;
  grid->Columns.BeginUpdate();
  for (int i = 0; i < chooser.ListIn->count(); ++i)
    if (TColumnEh* c = TFrmSelList::EntryColumn(chooser.ListIn->item(i))) c->SetVisible(false);
  for (int i = 0; i < chooser.ListOut->count(); ++i) {
    if (TColumnEh* c = TFrmSelList::EntryColumn(chooser.ListOut->item(i))) {
      c->SetVisible(true);
      c->SetIndex(i);
    }
  }
  grid->Columns.EndUpdate();
}

void TfrmSharedData::acNumRecordExecute() {
  TDBGridEh* grid = GridList->GetActiveGrid();
  if (!grid) return;
  if (acNumRecord->isChecked()) {
    grid->SetOptionsEh(grid->OptionsEh() | dghShowRecNo);
    data::DataSet* ds = grid->DataSet();
    if (ds && ds->Active() && !ds->IsEmpty()) {
      // The last row once, so that the numbers run to the real count.
      const data::Bookmark mark = ds->GetBookmark();
      ds->DisableControls();
      struct Enable {
        data::DataSet* ds;
        ~Enable() { ds->EnableControls(); }
      } enable{ds};
      ds->Last();
      if (ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
    }
  } else {
    grid->SetOptionsEh(grid->OptionsEh() & ~dghShowRecNo);
  }
  if (grid->FooterRowCount() == 0) grid->SetFooterRowCount(1);
}

void TfrmSharedData::acSqlFilterUpdate() { acSqlFilter->setEnabled(GetFilterForm() != nullptr); }

void TfrmSharedData::acSqlFilterExecute() {
  TfrmSqlFilter* filter = GetFilterForm();
  if (!filter) return;
  if (!filter->Execute(GetParams())) return;
  FilterChanged = true;
  acRefresh->trigger();
}
