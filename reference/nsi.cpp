#include "reference/nsi.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

#include "common/logsink.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/default_layouts.h"

namespace {

const QString kFontSizeKey = QStringLiteral("FontSizeNSI");
const QString kTabIndexKey = QStringLiteral("tbcMain.TabIndex");

QMenu* viewMenu(QMenuBar* bar) {
  for (QAction* a : bar->actions())
    if (a->menu() && a->text() == QStringLiteral("Вид")) return a->menu();
  return bar->addMenu(QStringLiteral("Вид"));
}

}  // namespace

TfrmNSI::TfrmNSI(QWidget* owner)
    : TfrmSharedData(owner),
      IBTransactNSI(DM->IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait"),
                               QStringLiteral("read")}) {
  setWindowTitle(QStringLiteral("Нормативно-справочная информация"));
  setMinimumSize(310, 223);
  EnsureReferenceLayouts();

  QMenu* view = viewMenu(mMenuMain);
  miFont = view->addMenu(QStringLiteral("Шрифт"));
  miFont->setObjectName(QStringLiteral("miFont"));
  agFont = new QActionGroup(this);
  QAction** items[] = {&miFontSmall, &miFontMedium, &miFontLarge};
  const char* names[] = {"miFontSmall", "miFontMedium", "miFontLarge"};
  for (int i = 0; i < 3; ++i) {
    QAction* a = miFont->addAction(QString::fromUtf8(kNsiFontSizes[i].caption));
    a->setObjectName(QLatin1String(names[i]));
    a->setCheckable(true);
    a->setData(kNsiFontSizes[i].size);
    agFont->addAction(a);
    *items[i] = a;
  }
  connect(agFont, &QActionGroup::triggered, this, [this](QAction* a) { FontItemClick(a); });
  miTabs = view->addMenu(QStringLiteral("Закладки"));
  miTabs->setObjectName(QStringLiteral("miTabs"));
  agTabs = new QActionGroup(this);
  connect(agTabs, &QActionGroup::triggered, this, [this](QAction* a) { TabItemClick(a); });

  dbgMain->OnEnter = [this](TDBGridEh&) { gridEntered(); };
  connect(FS, &FormStorage::restored, this, [this] { placementRestored(); });
  connect(FS, &FormStorage::saving, this, [this] { placementSaving(); });
}

TfrmNSI::~TfrmNSI() {
  // The grid lets go of the data sets before they go.
  SetMainDataSet(nullptr);
}

void TfrmNSI::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  buildTabs();
  FormServices::Instance().InitFormStorage(*FS);
  FS->SetActive(true);
}

void TfrmNSI::buildTabs() {
  {
    const QSignalBlocker block(tbcMain);
    while (tbcMain->count() > 0) tbcMain->removeTab(0);
  }
  for (QAction* a : agTabs->actions()) delete a;
  Directories = NsiDirectories(DM && DM->IsSocialFundBudget());
  Queries.clear();
  for (int i = 0; i < int(Directories.size()); ++i) {
    const NsiDirectory& d = Directories[size_t(i)];
    data::DataSet* ds = nullptr;
    if (d.sql.isEmpty()) {
      Queries.push_back(nullptr);
      ds = &DM->QrBookFS;
    } else {
      auto q = std::make_unique<data::Query>();
      q->Name = d.dataSetName;
      q->Database = &DM->IBDB;
      q->Transaction = &IBTransactNSI;
      q->SetSQL(d.sql);
      if (d.dataSetName == QLatin1String("ibqPayCodes")) {
        q->AddField(QStringLiteral("ASSIGNMENTSYMBOL"), data::FieldType::String, 5, data::FieldKind::Calculated);
        q->OnCalcFields = [](data::DataSet& set) {
          set.FieldByName(QStringLiteral("ASSIGNMENTSYMBOL"))
              .SetAsString(NsiAssignmentSymbol(set.FieldByName(QStringLiteral("SECTION")).Value(),
                                               set.FieldByName(QStringLiteral("SUBSECTION")).Value()));
        };
      }
      q->BeforeOpen = [](data::DataSet& set) {
        auto& query = static_cast<data::Query&>(set);
        if (data::Param* budget = query.GetParams().FindParam(QStringLiteral("Budget"))) budget->SetAsInteger(DM->Budget);
      };
      // The fields take the titles of the tab's default layout.
      q->AfterOpen = [this, i](data::DataSet& set) { LabelFieldsByLayout(set, LayoutSection(i)); };
      ds = q.get();
      Queries.push_back(std::move(q));
    }
    AddTab(d.caption, ds);
    QAction* item = miTabs->addAction(d.caption);
    item->setCheckable(true);
    item->setData(i);
    agTabs->addAction(item);
  }
}

data::DataSet* TfrmNSI::TabDataSet(int index) const {
  if (index < 0 || index >= tbcMain->count()) return nullptr;
  return static_cast<data::DataSet*>(tbcMain->tabData(index).value<void*>());
}

QString TfrmNSI::LayoutKey(int index) const {
  if (index < 0 || index >= int(Directories.size())) return {};
  return objectName() + u'_' + Directories[size_t(index)].dataSetName;
}

QString TfrmNSI::LayoutSection(int index) const { return LayoutKey(index) + u'_' + dbgMain->objectName(); }

void TfrmNSI::FormShow() {
  tbcMainChange();
  TfrmSharedData::FormShow();
}

void TfrmNSI::FormClose() {
  TfrmSharedData::FormClose();
  saveLayout(shown_, QString());
}

void TfrmNSI::saveLayout(int index, const QString& optionsSuffix) {
  data::DataSet* ds = TabDataSet(index);
  if (!ds || !DMMnuGrdEh || !ds->Active() || GetMainDataSet() != ds) return;
  try {
    DMMnuGrdEh->SaveColumns(LayoutKey(index), dbgMain);
  } catch (const IniFileError& e) {
    // Leaving a tab or the window must not fail because its layout could not be kept.
    LogLine(e.message());
  }
  DMMnuGrdEh->SaveGridOptions(this, dbgMain, optionsSuffix, FS);
}

void TfrmNSI::leaveTab() {
  if (acFilter->isChecked() || dbgMain->STFilter.Visible()) {
    acFilter->setChecked(false);
    GridList->ShowFilterRow(false);
  }
  if (shown_ >= 0 && shown_ < int(Directories.size())) saveLayout(shown_, Directories[size_t(shown_)].dataSetName);
}

void TfrmNSI::tbcMainChange() {
  leaveTab();
  TfrmSharedData::tbcMainChange();
  const int index = tbcMain->currentIndex();
  data::DataSet* ds = TabDataSet(index);
  if (!ds) return;
  const NsiDirectory& d = Directories[size_t(index)];
  PrintTitle = NsiPrintTitle(tbcMain->tabText(index));
  SetMainDataSet(ds);
  shown_ = index;
  try {
    if (!ds->Active()) ds->Open();
  } catch (const std::exception& e) {
    // The tab stays empty with the server's message.
    HandleFormException(this, e);
  }
  if (ds->Active()) {
    try {
      // The columns of the tab's fields, then the tab's own layout when one is kept.
      dbgMain->Columns.RebuildColumns();
      const bool kept = (QFileInfo::exists(ColumnsIniPath) && IniFile(ColumnsIniPath).SectionExists(LayoutSection(index))) ||
                        !TDMMnuGrdEh::DefaultSection(LayoutSection(index)).isEmpty();
      if (DMMnuGrdEh && kept) {
        DMMnuGrdEh->LoadColumnsOrdered(LayoutKey(index), dbgMain);
      } else {
        // Without a layout every column shows its whole title.
        const QFontMetrics metrics(dbgMain->TitleFont());
        for (const auto& c : dbgMain->Columns)
          if (const data::Field* f = c->Field())
            c->SetWidth(std::max(c->Width(), metrics.horizontalAdvance(f->DisplayLabel()) + 8));
      }
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  }
  prepareColumns(index);
  if (DMMnuGrdEh) DMMnuGrdEh->LoadGridOptions(this, dbgMain, d.dataSetName, FS);
  acNumRecordExecute();
  for (QAction* item : agTabs->actions()) item->setChecked(item->text() == tbcMain->tabText(index));
  if (isVisible()) dbgMain->setFocus();
  UpdateActions();
}

void TfrmNSI::prepareColumns(int index) {
  const NsiDirectory& d = Directories[size_t(index)];
  if (!GetMainDataSet() || !GetMainDataSet()->Active()) {
    dbgMain->Columns.Clear();
    return;
  }
  if (dbgMain->Columns.Count() == 0) dbgMain->Columns.RebuildColumns();
  for (const auto& c : dbgMain->Columns) {
    if (const data::Field* f = c->Field(); f && c->Title.Caption.isEmpty()) c->Title.Caption = f->DisplayLabel();
    c->Title.TitleButton = true;
    if (!d.levels) {
      c->OnGetCellParams = nullptr;
      continue;
    }
    // The classification's upper levels stand out: level 2 blue, level 3 red.
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) {
      data::DataSet* shown = GetMainDataSet();
      const data::Field* level = shown && shown->Active() ? shown->FindField(QStringLiteral("GROUPINGLEVEL")) : nullptr;
      if (!level || params.Row < 0) return;
      if (const QColor colour = NsiLevelColour(shown->ViewValue(params.Row, *level)); colour.isValid())
        params.Foreground = colour;
    };
  }
}

void TfrmNSI::dbgMainApplyFilter(TDBGridEh& grid) {
  // The fund kinds' query has no filter marker: its filter row filters nothing.
  if (GetMainDataSet() == TabDataSet(kNsiFundKindsTab)) return;
  TfrmSharedData::dbgMainApplyFilter(grid);
}

void TfrmNSI::TabItemClick(QAction* item) {
  const int index = item->data().toInt();
  if (index < 0 || index >= tbcMain->count()) return;
  if (index == tbcMain->currentIndex()) {
    item->setChecked(true);
    return;
  }
  {
    // The tab change runs once, after the messages the selection left.
    const QSignalBlocker block(tbcMain);
    tbcMain->setCurrentIndex(index);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  tbcMainChange();
}

void TfrmNSI::FontItemClick(QAction* item) {
  setWindowFontSize(item->data().toInt());
}

void TfrmNSI::setWindowFontSize(int size) {
  fontSize_ = size;
  FormServices::Instance().SetFontSize(this, size, true);
  for (QAction* a : agFont->actions()) a->setChecked(a->data().toInt() == size);
}

void TfrmNSI::placementRestored() {
  if (DMMnuGrdEh) DMMnuGrdEh->LoadGridOptions(this, dbgMain, QString(), FS);
  setWindowFontSize(FS->ReadInteger(kFontSizeKey, kNsiDefaultFontSize));
  const int tab = FS->ReadInteger(kTabIndexKey, 0);
  if (tab >= 0 && tab < tbcMain->count()) {
    // The tab change runs when the window is shown.
    const QSignalBlocker block(tbcMain);
    tbcMain->setCurrentIndex(tab);
  }
}

void TfrmNSI::placementSaving() {
  FS->WriteInteger(kFontSizeKey, fontSize_);
  FS->WriteInteger(kTabIndexKey, tbcMain->currentIndex());
}

void TfrmNSI::gridEntered() {
  if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == dbgMain) return;
  DMMnuGrdEh->AttachGrid(
      dbgMain, nullptr, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString());
}
