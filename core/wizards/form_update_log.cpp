#include "core/wizards/form_update_log.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "core/app_settings.h"
#include "core/cs_update_work.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/img_list.h"
#include "core/ini_file.h"
#include "core/log_thread.h"
#include "core/wizards/form_wizard_cs_update.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

struct FieldLook {
  const char* field;
  const char* label;  // empty: hidden
};

// What the columns are called, and which ones stay hidden.
const FieldLook kPacketFields[] = {{"ID", ""}, {"PACKETNUMBER", "Номер"}, {"FILENAME", "Файл"},
                                   {"LOADDATE", "Дата загрузки"}, {"VERS_EXE", "Версия программы"}};
const FieldLook kDbLogFields[] = {{"ID", ""}, {"PACKETNUMBER", "Номер"}, {"FILENAME", "Файл"},
                                  {"LOADDATE", "Дата загрузки"}, {"HOST", "Компьютер"}};
const FieldLook kVarietyFields[] = {{"ID", "ID"},         {"OPERNAME", "Операция"}, {"FILENAME", "Файл"},
                                    {"STATECODE", ""},    {"DATELOAD", "Дата загрузки"}, {"FILESIZE", ""},
                                    {"FILEDATA", ""}};

template <size_t N>
void applyLook(data::DataSet& ds, const FieldLook (&looks)[N]) {
  for (const FieldLook& l : looks) {
    data::Field* f = ds.FindField(QLatin1String(l.field));
    if (!f) continue;
    const QString label = QString::fromUtf8(l.label);
    f->SetVisible(!label.isEmpty());
    if (!label.isEmpty()) f->SetDisplayLabel(label);
  }
}

}  // namespace

TfrmUpdateLog::TfrmUpdateLog(QWidget* owner) : TfrmSharedData(owner) {
  setWindowTitle(QStringLiteral("Протокол обновлений ПО"));
  data::Query* queries[] = {&ibqUpdPackets, &ibqUpdDbLog, &ibqVarietyFiles};
  for (int tab = 0; tab < 3; ++tab) {
    data::Query* q = queries[tab];
    q->Name = TUpdateLogLogic::TabQueryName(tab);
    q->SetSQL(TUpdateLogLogic::TabQuery(tab));
    q->AfterOpen = [this](data::DataSet& ds) { prepareFields(ds); };
  }
  ibqVarietyFiles.AddField(QStringLiteral("OPERNAME"), data::FieldType::String, 20, data::FieldKind::Calculated);
  ibqVarietyFiles.OnCalcFields = [this](data::DataSet& ds) { ibqVarietyFilesCalcFields(ds); };

  static const TImageList own;
  const TImageList& images = DM ? DM->ImgList : own;
  acDel = new QAction(QStringLiteral("Удалить..."), this);
  acDel->setObjectName(QStringLiteral("acDel"));
  acDel->setIcon(images.Icon(TImageList::kDelete));
  acUpdCS = new QAction(QStringLiteral("Обновить СКЗИ"), this);
  acUpdCS->setObjectName(QStringLiteral("acUpdCS"));
  addActions({acDel, acUpdCS});
  OnExecute(acDel, [this] { acDelExecute(); });
  OnExecute(acUpdCS, [this] { acUpdCSExecute(); });
  pmDBGrid = new QMenu(this);
  pmDBGrid->setObjectName(QStringLiteral("pmDBGrid"));
  pmDBGrid->addAction(acDel);
  connect(pmDBGrid, &QMenu::aboutToShow, this, [this] { acDelUpdate(); });
  dbgMain->SetPopupMenu(pmDBGrid);
  dbgMain->OnEnter = [this](TDBGridEh&) { dbgMainEnter(); };

  // The button names its command: there is no picture for it among the program's own.
  QAction* exit = tbrNavigator->actions().isEmpty() ? nullptr : tbrNavigator->actions().last();
  tbrNavigator->insertAction(exit, acUpdCS);
  tbrNavigator->insertSeparator(exit);
  if (auto* button = qobject_cast<QToolButton*>(tbrNavigator->widgetForAction(acUpdCS)))
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(FS, &FormStorage::saving, this, [this] { FSSavePlacement(); });
}

TfrmUpdateLog::~TfrmUpdateLog() {
  // The grid lets go of the queries before they go.
  SetMainDataSet(nullptr);
}

void TfrmUpdateLog::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  data::Query* queries[] = {&ibqUpdPackets, &ibqUpdDbLog, &ibqVarietyFiles};
  for (int tab = 0; tab < 3; ++tab) {
    if (DM) {
      queries[tab]->Database = &DM->IBDB;
      queries[tab]->Transaction = &DM->IBTransactRead;
    }
    AddTab(TUpdateLogLogic::TabCaptions()[tab], queries[tab]);
  }
  FormServices::Instance().InitFormStorage(*FS);
}

void TfrmUpdateLog::FormShow() {
  TfrmSharedData::FormShow();
  tbcMainChange();
}

data::Query* TfrmUpdateLog::TabQuery() const { return static_cast<data::Query*>(GetTabDataSet()); }

QString TfrmUpdateLog::layoutKey(const data::Query& query) const { return objectName() + u'_' + query.Name; }

void TfrmUpdateLog::prepareFields(data::DataSet& ds) {
  if (&ds == &ibqUpdPackets) applyLook(ds, kPacketFields);
  else if (&ds == &ibqUpdDbLog) applyLook(ds, kDbLogFields);
  else applyLook(ds, kVarietyFields);
}

void TfrmUpdateLog::defaultColumns(data::Query& query) {
  // Titles of their own, so that a kept layout keeps them; the operation after the ID.
  dbgMain->Columns.BeginUpdate();
  dbgMain->Columns.Clear();
  dbgMain->Columns.RebuildColumns();
  for (const auto& c : dbgMain->Columns)
    if (const data::Field* f = query.FindField(c->FieldName())) c->Title.Caption = f->DisplayLabel();
  int from = -1;
  if (&query == &ibqVarietyFiles && TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("OPERNAME"), &from)) dbgMain->Columns.Move(from, 1);
  dbgMain->Columns.EndUpdate();
}

void TfrmUpdateLog::saveLayout(data::Query* query) {
  if (!query || !DMMnuGrdEh || !query->Active() || GetMainDataSet() != query) return;
  try {
    DMMnuGrdEh->SaveColumns(layoutKey(*query), dbgMain);
  } catch (const IniFileError& e) {
    // Leaving a tab must not fail because its layout could not be kept.
    LogLine(e.message());
  }
  DMMnuGrdEh->SaveGridOptions(this, dbgMain, query->Name, FS);
}

void TfrmUpdateLog::tbcMainChanging() { saveLayout(shown_); }

void TfrmUpdateLog::FSSavePlacement() { saveLayout(shown_); }

void TfrmUpdateLog::tbcMainChange() {
  tbcMainChanging();
  TfrmSharedData::tbcMainChange();
  data::Query* query = TabQuery();
  if (!query) return;
  try {
    SetMainDataSet(query);
    shown_ = query;
    if (!query->Active()) {
      query->Open();
      query->FetchAll();
    }
    // The columns the user kept for this tab's query, else its own.
    const bool kept = QFileInfo::exists(ColumnsIniPath) &&
                      IniFile(ColumnsIniPath).SectionExists(layoutKey(*query) + u'_' + dbgMain->objectName());
    if (DMMnuGrdEh && kept) DMMnuGrdEh->LoadColumns(layoutKey(*query), dbgMain);
    else defaultColumns(*query);
    if (DMMnuGrdEh) DMMnuGrdEh->LoadGridOptions(this, dbgMain, query->Name, FS);
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  UpdateActions();
}

void TfrmUpdateLog::dbgMainEnter() {
  if (!DMMnuGrdEh) return;
  DMMnuGrdEh->AttachGrid(
      dbgMain, pmDBGrid, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QStringLiteral("ID"));
}

void TfrmUpdateLog::ibqVarietyFilesCalcFields(data::DataSet& ds) {
  ds.FieldByName(QStringLiteral("OPERNAME")).SetAsString(TUpdateLogLogic::OperName(ds.FieldByName(QStringLiteral("FILENAME")).AsString()));
}

void TfrmUpdateLog::acDelUpdate() { acDel->setEnabled(TUpdateLogLogic::CanDelete(tbcMain->currentIndex())); }

void TfrmUpdateLog::acDelExecute() {
  if (!TUpdateLogLogic::CanDelete(tbcMain->currentIndex()) || !DM) return;
  if (!ibqVarietyFiles.Active() || ibqVarietyFiles.IsEmpty()) return;
  const int recNo = ibqVarietyFiles.RecNo();
  TUpdateLogLogic::DeleteVarietyFile(DM->IBTransactWrite, ibqVarietyFiles.FieldByName(QStringLiteral("ID")).AsInteger());
  TDM::RefreshDataSetAt(&ibqVarietyFiles, QStringLiteral("ID"));
  // The deleted row is gone: the one that took its place becomes the current row.
  if (ibqVarietyFiles.Active() && !ibqVarietyFiles.IsEmpty())
    ibqVarietyFiles.SetRecNo(std::min(recNo, ibqVarietyFiles.RecordCount()));
}

void TfrmUpdateLog::acUpdCSUpdate() {
  const bool empty = !ibqVarietyFiles.Active() || ibqVarietyFiles.IsEmpty();
  acUpdCS->setEnabled(TUpdateLogLogic::CanUpdateCS(tbcMain->currentIndex(), empty));
}

void TfrmUpdateLog::acUpdCSExecute() {
  TUpdateLogLogic::UpdateCS([](const QString& folder) { return ExecuteCSUpdate(folder); });
}

void TfrmUpdateLog::UpdateActions() {
  TfrmSharedData::UpdateActions();
  acDelUpdate();
  acUpdCSUpdate();
}

void ShowUpdateLog() { TfrmSharedData::Execute<TfrmUpdateLog>(); }
