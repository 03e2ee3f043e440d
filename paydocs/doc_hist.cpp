#include "paydocs/doc_hist.h"

#include <QAction>

#include "common/codec.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

// Titles of the columns until the user's own layout says otherwise; "" hides the column.
const struct {
  const char* field;
  const char* label;
} kFields[] = {{"MASTERID", ""},           {"DOCNUMBER", "Номер"}, {"STATEDOCCODENAME", "Состояние"},
               {"STATEDOCCODE", ""},       {"STATEDATE", "Дата"},  {"REQUESTCODE", "Номер пакета"},
               {"USERNAME", "Пользователь"}};

}  // namespace

int DocHistoryMasterId(const QStringList& params) {
  for (const QString& line : params) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || !AnsiSameText(line.left(eq).trimmed(), QStringLiteral("ID"))) continue;
    bool ok = false;
    const int id = line.mid(eq + 1).trimmed().toInt(&ok);
    return ok ? id : -1;
  }
  return -1;
}

std::optional<QColor> HistoryStateColour(int stateCode) {
  switch (stateCode) {
    case 1: case 7: case 10: return QColor(0x00, 0x80, 0x00);           // green
    case 2: case 3: case 9: case 12: return QColor(0x00, 0x00, 0xFF);   // blue
    case 4: case -1: return QColor(0xFF, 0x00, 0x00);                   // red
    case 6: return QColor(0xFF, 0x00, 0xFF);                            // fuchsia
    case 8: return QColor(0x80, 0x00, 0x80);                            // purple
    case 11: return QColor(0x00, 0x00, 0x80);                           // navy
    default: return std::nullopt;
  }
}

TfrmDocHist::TfrmDocHist(QWidget* owner) : TfrmSharedData(owner) {
  setWindowTitle(QStringLiteral("История документа"));
  resize(357, 260);
  setMinimumSize(357, 260);
  ibqMain.Name = QStringLiteral("ibqMain");
  ibqMain.SetSQL(QStringList{
      QStringLiteral("select distinct MASTERID, DOCNUMBER, STATEDOCCODENAME, STATEDOCCODE, STATEDATE,"),
      QStringLiteral("  PACKETNUMBER as RequestCode, USERNAME"),
      QStringLiteral("from V_DocHistory"),
      QStringLiteral("where MasterID = :MasterID and"),
      QStringLiteral("  /*Filter*/ 1=1"),
      QStringLiteral("order by 5"),
  });
  ibqMain.AfterOpen = [this](data::DataSet& ds) { prepareFields(ds); };
  acAutoFitGrid->setVisible(false);
  dbgMain->OnEnter = [this](TDBGridEh&) { dbgMainEnter(); };
  connect(FS, &FormStorage::saving, this, [this] { FSSavePlacement(); });
}

TfrmDocHist::~TfrmDocHist() { SetMainDataSet(nullptr); }

void TfrmDocHist::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  FormServices::Instance().InitFormStorage(*FS);
  if (DM) {
    ibqMain.Database = &DM->IBDB;
    ibqMain.Transaction = &DM->IBTransactRead;
  }
  SetMainDataSet(&ibqMain);
}

void TfrmDocHist::prepareFields(data::DataSet& ds) {
  for (const auto& f : kFields) {
    data::Field* field = ds.FindField(QLatin1String(f.field));
    if (!field) continue;
    const QString label = QString::fromUtf8(f.label);
    field->SetVisible(!label.isEmpty());
    if (!label.isEmpty()) field->SetDisplayLabel(label);
  }
}

void TfrmDocHist::FormShow() {
  MasterID = DocHistoryMasterId(ParamList);
  try {
    if (ibqMain.Active()) ibqMain.Close();
    ibqMain.ParamByName(QStringLiteral("MasterID")).SetAsInteger(MasterID);
    if (ibqMain.Database) {
      ibqMain.Open();
      ibqMain.FetchAll();
    }
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  // Columns of the grid's own, so that each row's colour and a kept layout stay with them.
  dbgMain->Columns.BeginUpdate();
  dbgMain->Columns.Clear();
  dbgMain->Columns.RebuildColumns();
  for (const auto& c : dbgMain->Columns) {
    if (const data::Field* f = c->Field()) c->Title.Caption = f->DisplayLabel();
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) { dbgMainGetCellParams(params); };
  }
  dbgMain->Columns.EndUpdate();
  if (TColumnEh* date = TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("STATEDATE"))) GridList->SetColumnSort(date, smDownEh);
  TfrmSharedData::FormShow();
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGridMerged(this, dbgMain, true, FS);
  applyGridFont();
}

void TfrmDocHist::applyGridFont() { FormServices::Instance().SetFontSize(this, dbgMain->font().pointSize(), false); }

void TfrmDocHist::dbgMainGetCellParams(TColCellParamsEh& params) {
  const data::DataSet* ds = dbgMain->DataSet();
  const data::Field* state = ds && ds->Active() ? ds->FindField(QStringLiteral("STATEDOCCODE")) : nullptr;
  if (!state || params.Row < 0) return;
  const QVariant code = ds->ViewValue(params.Row, *state);
  if (!code.isValid()) return;
  if (const auto colour = HistoryStateColour(code.toInt())) params.Foreground = *colour;
}

void TfrmDocHist::dbgMainEnter() {
  if (!DMMnuGrdEh) return;
  DMMnuGrdEh->AttachGrid(
      dbgMain, nullptr, nullptr, [this](QObject*) { SyncFilterAction(); }, [this](QObject* item) { SyncMenuChoice(item); },
      QString());
}

void TfrmDocHist::SyncMenuChoice(QObject* item) {
  if (!DMMnuGrdEh) return;
  acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked());
  if (item == DMMnuGrdEh->NFontSmall || item == DMMnuGrdEh->NFontMedium || item == DMMnuGrdEh->NFontLarge) applyGridFont();
}

void TfrmDocHist::SyncFilterAction() {
  if (DMMnuGrdEh) acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown());
}

void TfrmDocHist::FSSavePlacement() {
  if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
}

void ShowDocHistory(int docId) {
  TfrmSharedData::ExecuteWithParams<TfrmDocHist>(QStringList{QStringLiteral("ID=") + QString::number(docId)});
}
