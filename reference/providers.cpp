#include "reference/providers.h"

#include <QAction>
#include <QLayout>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>

#include "common/msgbox.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/shared_sql.h"
#include "framework/edit_mask.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/default_layouts.h"
#include "reference/provider_editor.h"
#include "reference/provider_search.h"

namespace {

const QString kUpperPaneKey = QStringLiteral("UpperPaneHeight");

}  // namespace

TfrmProviders::TfrmProviders(QWidget* owner) : TfrmSharedData(owner) {
  setObjectName(QStringLiteral("frmProviders"));
  setWindowTitle(QStringLiteral("Реестр поставщиков"));
  setMinimumSize(552, 445);
  resize(640, 480);
  EnsureReferenceLayouts();
  ibqProviders.Name = QStringLiteral("ibqProviders");
  // Sorted by number in the statement too, so that a refreshed list ends on the newest provider.
  ibqProviders.SetSQL(QStringLiteral("select PROVIDERCODE, NAME, UNNCODE, STATE, ISCHECKOSTREL from V_PROVIDERS where\n"
                                     "/*Filter*/ 1=1\n"
                                     "order by PROVIDERCODE"));
  ibqAccounts.Name = QStringLiteral("ibqAccounts");
  ibqAccounts.SetSQL(QStringLiteral(
      "select PA.BANKCODEPROVIDER, PA.ACCOUNTPROVIDER, PA.ACCOUNTSTATE, PA.ASSIGNMENT NOTE, PA.ID, PA.PROVIDERCODE "
      "from ProvidersAccount PA where PA.ProviderCode = :ProviderCode and /*FILTER*/ 1=1"));
  ibqProviders.AfterOpen = [this](data::DataSet& ds) {
    LabelFieldsByLayout(ds, TDMMnuGrdEh::GetFormKey(this) + QStringLiteral("_dbgMain"));
    openAccounts();
  };
  ibqProviders.AfterScroll = [this](data::DataSet&) { openAccounts(); };
  ibqAccounts.AfterOpen = [this](data::DataSet& ds) {
    LabelFieldsByLayout(ds, TDMMnuGrdEh::GetFormKey(this) + QStringLiteral("_dbgAccounts"));
    if (data::Field* f = ds.FindField(QStringLiteral("BANKCODEPROVIDER"))) f->SetEditMask(QStringLiteral("999 999 999 99"));
  };

  // The providers above, the current provider's accounts below.
  splProviders = new QSplitter(Qt::Vertical, this);
  splProviders->setObjectName(QStringLiteral("splProviders"));
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
    const int at = box->indexOf(dbgMain);
    box->removeWidget(dbgMain);
    box->insertWidget(at, splProviders, 1);
  }
  splProviders->addWidget(dbgMain);
  dbgAccounts = new TDBGridEh(splProviders);
  dbgAccounts->setObjectName(QStringLiteral("dbgAccounts"));
  dbgAccounts->SetDataSource(&dsAccounts);
  dbgAccounts->SetReadOnly(true);
  splProviders->addWidget(dbgAccounts);
  // The upper pane keeps its height when the window is resized; the accounts take the rest.
  splProviders->setStretchFactor(0, 0);
  splProviders->setStretchFactor(1, 1);

  acNew = new QAction(QStringLiteral("Новый"), this);
  acNew->setObjectName(QStringLiteral("acNew"));
  acNew->setToolTip(QStringLiteral("Новый поставщик"));
  acOpen = new QAction(QStringLiteral("Открыть"), this);
  acOpen->setObjectName(QStringLiteral("acOpen"));
  acOpen->setToolTip(QStringLiteral("редактировать поставщика"));
  acDelete = new QAction(QStringLiteral("Удалить"), this);
  acDelete->setObjectName(QStringLiteral("acDelete"));
  acDelete->setToolTip(QStringLiteral("Удалить поставщика"));
  acSearch = new QAction(QStringLiteral("Поиск поставщика"), this);
  acSearch->setObjectName(QStringLiteral("acSearch"));
  // The base window's first menu is "Файл".
  if (QMenu* file = mMenuMain->actions().isEmpty() ? nullptr : mMenuMain->actions().first()->menu()) {
    QAction* find = file->addAction(QStringLiteral("Найти"));
    connect(find, &QAction::triggered, acSearch, &QAction::trigger);
  }
  OnExecute(acSearch, [this] { acSearchExecute(); });
  for (QAction* a : {acNew, acOpen, acDelete, acSearch}) {
    addAction(a);
    tbrNavigator->addAction(a);
  }
  OnExecute(acNew, [this] { acNewExecute(); });
  OnExecute(acOpen, [this] { acOpenExecute(); });
  OnExecute(acDelete, [this] { acDeleteExecute(); });
  dbgMain->OnDblClick = [this](TDBGridEh&) { acOpenExecute(); };
  dbgMain->OnEnter = [this](TDBGridEh&) { gridEntered(dbgMain); };
  dbgAccounts->OnEnter = [this](TDBGridEh&) { gridEntered(dbgAccounts); };
  dbgAccounts->OnApplyFilter = [this](TDBGridEh& grid) { dbgMainApplyFilter(grid); };
  RunEditor = [](int providerCode) { return TfrmProvider::Execute(providerCode); };
  connect(FS, &FormStorage::saving, this, [this] { savePlacement(); });
}

TfrmProviders::~TfrmProviders() {
  dsAccounts.SetDataSet(nullptr);
  SetMainDataSet(nullptr);
}

void TfrmProviders::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  GridList->AddGrid(dbgAccounts);
  if (DM) {
    for (data::Query* q : {&ibqProviders, &ibqAccounts}) {
      q->Database = &DM->IBDB;
      q->Transaction = &DM->IBTransactRead;
    }
  }
  SetMainDataSet(&ibqProviders);
  FormServices::Instance().InitFormStorage(*FS);
}

void TfrmProviders::openAccounts() {
  if (ibqAccounts.Active()) ibqAccounts.Close();
  if (!ibqProviders.Active() || ibqProviders.IsEmpty() || !ibqAccounts.Database) return;
  ibqAccounts.ParamByName(QStringLiteral("ProviderCode")).SetAsInteger(ibqProviders.FieldByName(QStringLiteral("PROVIDERCODE")).AsInteger());
  ibqAccounts.Open();
  ibqAccounts.FetchAll();
  prepareColumns(dbgAccounts);
}

void TfrmProviders::prepareColumns(TDBGridEh* grid) {
  const bool accounts = grid == dbgAccounts;
  if (grid->Columns.DefaultColumns() || grid->Columns.Count() == 0) {
    grid->Columns.BeginUpdate();
    grid->Columns.Clear();
    grid->Columns.RebuildColumns();
    grid->Columns.EndUpdate();
  }
  for (const auto& c : grid->Columns) {
    if (const data::Field* f = c->Field(); f && c->Title.Caption.isEmpty()) c->Title.Caption = f->DisplayLabel();
    if (accounts && c->FieldName().toUpper() == QLatin1String("ACCOUNTSTATE")) {
      c->Checkboxes = true;
      c->KeyList = QStringList{QStringLiteral("1"), QStringLiteral("0")};
      c->Title.Caption = QStringLiteral("Закрыт");
    }
    if (accounts && c->FieldName().toUpper() == QLatin1String("BANKCODEPROVIDER"))
      c->OnGetText = [](TColumnEh&, int, QString& text) {
        if (!text.contains(u' ')) text = FormatMaskText(QStringLiteral("999 999 999 99;0;_"), text.trimmed()).trimmed();
      };
    c->OnGetCellParams = [this, accounts](TColumnEh&, bool, TColCellParamsEh& params) {
      if (accounts) accountsCellParams(params);
      else providersCellParams(params);
    };
  }
}

void TfrmProviders::providersCellParams(TColCellParamsEh& params) {
  const data::Field* state = ibqProviders.Active() ? ibqProviders.FindField(QStringLiteral("STATE")) : nullptr;
  if (!state || params.Row < 0) return;
  if (ibqProviders.ViewValue(params.Row, *state).toInt() == 2) params.Foreground = QColor(0, 0, 255);
}

void TfrmProviders::accountsCellParams(TColCellParamsEh& params) {
  const data::Field* state = ibqAccounts.Active() ? ibqAccounts.FindField(QStringLiteral("ACCOUNTSTATE")) : nullptr;
  if (!state || params.Row < 0) return;
  const QColor back = AccountRowBackground(params.Row + 1, dbgAccounts->palette().base().color());
  if (back.isValid()) params.Background = back;
  params.Foreground = ibqAccounts.ViewValue(params.Row, *state).toInt() == 0 ? QColor(0, 128, 0) : QColor(Qt::black);
}

void TfrmProviders::FormShow() {
  try {
    if (ibqProviders.Database) {
      if (ibqProviders.Active()) ibqProviders.Close();
      ibqProviders.Open();
      ibqProviders.FetchAll();
    }
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  prepareColumns(dbgMain);
  if (TColumnEh* number = TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("PROVIDERCODE"))) GridList->SetColumnSort(number, smDownEh);
  ibqProviders.First();
  TfrmSharedData::FormShow();
  StatusBar1->setVisible(true);
  if (DMMnuGrdEh) {
    DMMnuGrdEh->RestoreGridMerged(this, dbgMain, true, FS);
    DMMnuGrdEh->RestoreGridMerged(this, dbgAccounts, true, FS);
  }
  // The row colours and the check box stay with the columns a kept layout gave.
  prepareColumns(dbgMain);
  prepareColumns(dbgAccounts);
  if (FS) {
    acTotal->setChecked(FS->ReadBool(QStringLiteral("Totals"), acTotal->isChecked()));
    acNumRecord->setChecked(FS->ReadBool(QStringLiteral("Numbers"), acNumRecord->isChecked()));
    if (const int upper = FS->ReadInteger(kUpperPaneKey, 0); upper > 0) {
      // The splitter at its final size first, so that the height is not scaled afterwards.
      if (layout()) layout()->activate();
      SetUpperPaneHeight(upper);
    }
  }
}

void TfrmProviders::savePlacement() {
  FS->WriteBool(QStringLiteral("Totals"), acTotal->isChecked());
  FS->WriteBool(QStringLiteral("Numbers"), acNumRecord->isChecked());
  FS->WriteInteger(kUpperPaneKey, UpperPaneHeight());
  if (DMMnuGrdEh) {
    DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
    DMMnuGrdEh->SaveGrid(this, dbgAccounts, true, FS);
  }
}

void TfrmProviders::gridEntered(TDBGridEh* grid) {
  GridList->SetActiveGrid(grid);
  if (!DMMnuGrdEh) return;
  if (grid == dbgMain)
    DMMnuGrdEh->AttachGrid(
        grid, nullptr, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
        [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString());
  else
    DMMnuGrdEh->AttachGrid(grid, nullptr, nullptr, nullptr, nullptr, QString());
}

int TfrmProviders::UpperPaneHeight() const { return splProviders->sizes().value(0); }

void TfrmProviders::SetUpperPaneHeight(int height) {
  // The panes share the splitter's height without its handle.
  const QList<int> sizes = splProviders->sizes();
  int total = 0;
  for (int size : sizes) total += size;
  if (total <= 0) total = splProviders->height() - splProviders->handleWidth();
  splProviders->setSizes({height, std::max(total - height, 1)});
}

void TfrmProviders::fitPanes() {
  const int bar = ControlBar1 ? ControlBar1->height() : 0;
  if (height() - bar - 180 < UpperPaneHeight()) SetUpperPaneHeight((height() - bar) / 2);
}

void TfrmProviders::resizeEvent(QResizeEvent* event) {
  TfrmSharedData::resizeEvent(event);
  fitPanes();
}

void TfrmProviders::UpdateActions() {
  TfrmSharedData::UpdateActions();
  const bool rows = ibqProviders.Active() && !ibqProviders.IsEmpty();
  acOpen->setEnabled(rows);
  acDelete->setEnabled(rows);
}

void TfrmProviders::acNewExecute() {
  if (!RunEditor(-1)) return;
  acRefreshExecute();
  ibqProviders.Last();
}

void TfrmProviders::acOpenExecute() {
  if (!ibqProviders.Active() || ibqProviders.IsEmpty()) return;
  const int code = ibqProviders.FieldByName(QStringLiteral("PROVIDERCODE")).AsInteger();
  if (!RunEditor(code)) return;
  acRefreshExecute();
  ibqProviders.Locate(QStringLiteral("PROVIDERCODE"), code);
}

void TfrmProviders::acDeleteExecute() {
  if (!ibqProviders.Active() || ibqProviders.IsEmpty()) return;
  if (MsgBox(QStringLiteral("Вы действительно желаете полностью удалить поставщика?"), QStringLiteral("Удаление"),
             mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != mb::IDYES)
    return;
  try {
    DeleteProvider(ibqProviders.FieldByName(QStringLiteral("PROVIDERCODE")).AsInteger());
  } catch (const std::exception& e) {
    MsgBox(QString::fromUtf8(e.what()), QString(), mb::OK | mb::ICONERROR);
    return;
  }
  acRefreshExecute();
}

void TfrmProviders::acSearchExecute() { ProviderSearchWindow()->exec(); }
