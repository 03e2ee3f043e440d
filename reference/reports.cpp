#include "reference/reports.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

#include "common/file_dialog.h"
#include "common/message_queue.h"
#include "common/msgbox.h"
#include "common/vossel.h"
#include "common/wait_cursor.h"
#include "common/xml_service.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/img_list.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/form_exp.h"
#include "reference/default_layouts.h"

namespace {

const QString kMainSQL = QStringLiteral(
    "select ID, SETID, FINID, REPORTCODE, DISPLAYNAME, ORGANIZATION, BDATE, EDATE, REQUESTNUMBER, FILENAME, LOADDATE,\n"
    "  SIGNNAME, REPORT from (\n"
    "  select R.ID, R.SETID, R.FINID, R.REPORTCODE, cast(R.DISPLAYNAME as varchar(255)) as DISPLAYNAME, R.ORGANIZATION,\n"
    "    cast(R.BDATE as date) as BDATE, cast(R.EDATE as date) as EDATE, R.REQUESTNUMBER,\n"
    "    cast(R.FILENAME as varchar(255)) as FILENAME, R.LOADDATE, substring(ED.SIGNNAME from 1 for 14) as SIGNNAME,\n"
    "    ED.ECP as REPORT\n"
    "  from REPORTS R join V_ECPDOCS ED on ED.DOCID = R.ID and ED.DOCTYPE = 'REP'\n"
    "  where R.SETID = :SETID and R.FINID = :FINID and R.OWNERID = :OWNERID\n"
    "    and R.REPORTCODE in (:REPORTCODE1, :REPORTCODE2)\n"
    "  order by R.ID)\n"
    "where /*Filter*/ 1=1");
const QString kDeleteSQL = QStringLiteral("-- удаление отчета\nDELETE FROM REPORTS WHERE ID = :ID");

// The tabs in their order; the two of the village councils' accounts only for budget 6.
struct ReportTab {
  const char* caption;
  int code;
  bool budget6Only;
};
const ReportTab kTabs[] = {{"Выписка с л/с БО", 5, false},
                           {"Выписка с л/с БО (Внебюджет)", 39, false},
                           {"Выписка с р/с сельсовета", 9, true},
                           {"Выписка с р/с сельсовета - небанк", 10, true},
                           {"Отчет о фин. и остатках", 6, false},
                           {"Карточка учета ассигн. и фин.", 7, false},
                           {"Ассигн. свободные от договоров", 8, false},
                           {"Дог. обяз-ва по ИТИ объектам", 11, false},
                           {"Дог. обяз-ва по ИНВЕСТ объектам", 12, false}};

QIcon icon(int index) {
  static const TImageList own;
  return (DM ? DM->ImgList : own).Icon(index);
}

}  // namespace

int TfrmReports::SecondCode(int code) {
  switch (code) {
    case 8: return 13;
    case 9: return 20;
    case 39: return 40;
    default: return -1;
  }
}

TfrmReports::TfrmReports(QWidget* owner) : TfrmSharedData(owner) {
  setObjectName(QStringLiteral("frmReports"));
  setWindowTitle(QStringLiteral("Реестр отчетов"));
  resize(980, 480);
  EnsureReferenceLayouts();
  ibqMain.Name = QStringLiteral("ibqMain");
  ibqMain.SetSQL(kMainSQL);
  ibqMain.AddField(QStringLiteral("BUDGET"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
  ibqMain.OnCalcFields = [](data::DataSet& d) { TDM::CalcBudgetFields(d); };
  ibqMain.AfterOpen = [this](data::DataSet& d) { LabelFieldsByLayout(d, layoutKey() + QStringLiteral("_dbgMain")); };
  IBSQL.Name = QStringLiteral("IBSQL");
  IBSQL.SetSQL(kDeleteSQL);

  // The export grid of the table reports is never shown.
  GrdExp = new TDBGridEh(this);
  GrdExp->setObjectName(QStringLiteral("GrdExp"));
  GrdExp->SetDataSource(&DSExp);
  GrdExp->SetReadOnly(true);
  GrdExp->SetFooterRowCount(1);
  GrdExp->setVisible(false);

  acOpenRep = new QAction(QStringLiteral("Просмотр"), this);
  acOpenRep->setObjectName(QStringLiteral("acOpenRep"));
  acOpenRep->setToolTip(QStringLiteral("Открыть отчет"));
  acOpenRep->setIcon(icon(TImageList::kEdit));
  acRepDel = new QAction(QStringLiteral("Удалить"), this);
  acRepDel->setObjectName(QStringLiteral("acRepDel"));
  acRepDel->setToolTip(QStringLiteral("Удалить отчет"));
  acRepDel->setIcon(icon(TImageList::kDelete));
  addActions({acOpenRep, acRepDel});
  tbrNavigator->addSeparator();
  tbrNavigator->addActions({acOpenRep, acRepDel});
  if (QMenu* file = mMenuMain->actions().value(0) ? mMenuMain->actions().value(0)->menu() : nullptr) {
    QAction* first = file->actions().value(0);
    file->insertActions(first, {acOpenRep, acRepDel});
    if (first) file->insertSeparator(first);
  }
  // "Вид" has no "Подбор ширины таблицы" here.
  for (QAction* top : mMenuMain->actions())
    if (QMenu* menu = top->menu()) menu->removeAction(acAutoFitGrid);
  OnExecute(acOpenRep, [this] { acOpenRepExecute(); });
  OnExecute(acRepDel, [this] { acRepDelExecute(); });

  dbgMain->OnDblClick = [this](TDBGridEh&) {
    if (acOpenRep->isEnabled()) acOpenRep->trigger();
  };
  GrdExp->OnDblClick = dbgMain->OnDblClick;
  dbgMain->OnEnter = [this](TDBGridEh&) { gridEntered(dbgMain); };
  GrdExp->OnEnter = [this](TDBGridEh&) { gridEntered(GrdExp); };
  connect(FS, &FormStorage::saving, this, [this] { saveMainLayout(); });
}

TfrmReports::~TfrmReports() {
  DSExp.SetDataSet(nullptr);
  SetMainDataSet(nullptr);
  ibqMain.Close();
}

QString TfrmReports::layoutKey() const { return objectName() + u'_' + ibqMain.Name; }

int TfrmReports::ReportCode1() const {
  const int tab = tbcMain->currentIndex();
  return tab >= 0 && size_t(tab) < tabCodes_.size() ? tabCodes_[size_t(tab)] : -1;
}

int TfrmReports::ReportCode2() const { return SecondCode(ReportCode1()); }

void TfrmReports::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  if (DM) {
    IBTransacReport = std::make_unique<db::Transaction>(
        DM->IBDB, QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    for (data::Query* q : {&ibqMain, &IBSQL}) {
      q->Database = &DM->IBDB;
      q->Transaction = IBTransacReport.get();
    }
  }
  SetMainDataSet(&ibqMain);
  if (DMMnuGrdEh) DMMnuGrdEh->LoadColumnsOrdered(layoutKey(), dbgMain);
  prepareColumns();
  dbgMain->SetOptionsEh(dbgMain->OptionsEh() | dghAutoSortMarking);
  const bool village = DM && DM->Budget == 6;
  for (const ReportTab& t : kTabs) {
    if (t.budget6Only && !village) continue;
    AddTab(QString::fromUtf8(t.caption), &ibqMain);
    tabCodes_.push_back(t.code);
  }
  FormServices::Instance().InitFormStorage(*FS);
  DSExp.SetDataSet(&scratch());
}

data::MemTable& TfrmReports::scratch() {
  if (DMContractsAddInfo) return DMContractsAddInfo->MtTemp;
  if (!ownScratch_) ownScratch_ = std::make_unique<data::MemTable>();
  return *ownScratch_;
}

void TfrmReports::FormShow() {
  showing_ = true;
  tbcMainChange();
  TfrmSharedData::FormShow();
  StatusBar1->setVisible(true);
  if (DMMnuGrdEh) DMMnuGrdEh->LoadGridOptions(this, dbgMain, QString(), FS);
  applyGridFont(dbgMain);
  UpdateActions();
}

void TfrmReports::prepareColumns() {
  for (const auto& c : dbgMain->Columns) {
    if (c->FieldName().compare(QLatin1String("BUDGET"), Qt::CaseInsensitive) == 0) c->HideDuplicates = true;
    if (const data::Field* f = c->Field(); f && c->Title.Caption.isEmpty()) c->Title.Caption = f->DisplayLabel();
  }
}

void TfrmReports::saveMainLayout() {
  if (!DMMnuGrdEh || !ibqMain.Active()) return;
  try {
    DMMnuGrdEh->SaveColumns(layoutKey(), dbgMain);
  } catch (const std::exception&) {
    // A layout that cannot be kept does not stop the window.
  }
  DMMnuGrdEh->SaveGridOptions(this, dbgMain, QString(), FS);
}

void TfrmReports::tbcMainChange() {
  if (!showing_) return;
  saveMainLayout();
  TfrmSharedData::tbcMainChange();
  openList();
}

void TfrmReports::openList() {
  if (IBTransacReport && IBTransacReport->active()) IBTransacReport->commit();
  ibqMain.Close();
  if (!ibqMain.Database || !DM) {
    UpdateActions();
    return;
  }
  try {
    WaitCursor wait;
    ibqMain.ParamByName(QStringLiteral("SETID")).SetAsInteger(DM->SetId);
    ibqMain.ParamByName(QStringLiteral("FINID")).SetAsInteger(DM->FinId);
    ibqMain.ParamByName(QStringLiteral("OWNERID")).SetAsInteger(DM->GetOwnerId());
    ibqMain.ParamByName(QStringLiteral("REPORTCODE1")).SetAsInteger(ReportCode1());
    ibqMain.ParamByName(QStringLiteral("REPORTCODE2")).SetAsInteger(ReportCode2());
    ibqMain.Open();
    ibqMain.FetchAll();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  prepareColumns();
  UpdateActions();
}

bool TfrmReports::hasRows() const { return ibqMain.Active() && !ibqMain.IsEmpty(); }

void TfrmReports::UpdateActions() {
  TfrmSharedData::UpdateActions();
  const bool rows = hasRows();
  acRepDel->setEnabled(rows);
  acOpenRep->setEnabled(rows && !opening_);
}

void TfrmReports::gridEntered(TDBGridEh* grid) {
  GridList->SetActiveGrid(grid);
  if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == grid) return;
  DMMnuGrdEh->AttachGrid(
      grid, nullptr, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this, grid](QObject* sender) {
        acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked());
        if (sender == DMMnuGrdEh->NFontSmall || sender == DMMnuGrdEh->NFontMedium || sender == DMMnuGrdEh->NFontLarge)
          applyGridFont(grid);
      },
      QString());
}

void TfrmReports::applyGridFont(TDBGridEh* grid) {
  FormServices::Instance().SetFontSize(this, grid->font().pointSize(), true);
}

QByteArray TfrmReports::currentEDoc() const {
  const QByteArray stored = ibqMain.FieldByName(QStringLiteral("REPORT")).AsBytes();
  if (IsXMLWithElem(stored, QStringLiteral("TEDoc"))) return stored;
  QBuffer source;
  source.setData(stored);
  source.open(QIODevice::ReadOnly);
  QBuffer inflated;
  inflated.open(QIODevice::WriteOnly);
  ZDecompressStream(source, inflated);
  return inflated.data();
}

void TfrmReports::dataError(const std::optional<QString>& message) {
  QString text = ibqMain.FieldByName(QStringLiteral("DISPLAYNAME")).AsString() + QStringLiteral("\r\nОшибка данных. ");
  if (message) text += QStringLiteral("\r\n") + *message;
  MessageQueue.Add(text, 1);
  MsgBox(text, QString(), mb::OK | mb::ICONERROR);
}

void TfrmReports::loadScratch(const QByteArray& edoc) {
  QBuffer source;
  source.setData(edoc);
  source.open(QIODevice::ReadOnly);
  QBuffer part;
  part.open(QIODevice::WriteOnly);
  CSExtractDataFromXMLEDoc(source, part);
  data::MemTable& table = scratch();
  table.Close();
  table.FieldDefs().clear();
  table.ClearFields();
  table.LoadFromCsvStream(part.data());
}

void TfrmReports::openTable(const QByteArray& edoc) {
  data::MemTable& table = scratch();
  table.DisableControls();
  struct Enable {
    data::MemTable& t;
    ~Enable() { t.EnableControls(); }
  } enable{table};
  loadScratch(edoc);
  DSExp.SetDataSet(&table);
  GrdExp->Columns.Clear();
  if (DMMnuGrdEh) DMMnuGrdEh->ApplyColumnLayout(objectName() + QStringLiteral("_REP_13"), GrdExp);
  if (GrdExp->Columns.Count() == 0) GrdExp->Columns.RebuildColumns();
  if (!FormExp) FormExp = new TFormExp();
  FormExp->ExportGrid(GrdExp, 0);
}

void TfrmReports::openStatement(const QByteArray& edoc) {
  loadScratch(edoc);
  data::MemTable& table = scratch();
  if (!table.Active()) table.Open();
  if (!StatementXml.LoadItems(table)) {
    dataError(std::nullopt);
    return;
  }
  if (!StatementXml.Build()) return;
  FileDialogRequest request;
  request.mode = FileDialogRequest::Save;
  request.filter = QStringLiteral("*.xml|*.xml");
  request.defaultExt = QStringLiteral("xml");
  request.initialDir = SvDlgInitialDir;
  request.fileName = TStatementXml::ProposedFileName(SvDlgInitialDir, ibqMain.FieldByName(QStringLiteral("REQUESTNUMBER")).AsInteger(),
                                                     DM ? DM->OwnerUnp : QStringLiteral("0"));
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  const QFileInfo file(chosen->fileName);
  if (!file.absoluteDir().exists()) return;
  SvDlgInitialDir = file.absolutePath();
  if (!StatementXml.XMLDoc.SaveToFile(chosen->fileName))
    MsgBox(QStringLiteral("Не удалось записать файл ") + chosen->fileName, QString(), mb::OK | mb::ICONERROR);
}

void TfrmReports::acOpenRepExecute() {
  if (!hasRows()) return;
  ResetFormatSettings();
  const int code = ibqMain.FieldByName(QStringLiteral("REPORTCODE")).AsInteger();
  opening_ = true;
  acOpenRep->setEnabled(false);
  // "Просмотр" comes back on every path.
  struct Enable {
    TfrmReports* w;
    ~Enable() {
      w->opening_ = false;
      w->UpdateActions();
    }
  } enable{this};
  QCoreApplication::processEvents();
  try {
    const QByteArray edoc = currentEDoc();
    if (code == 13) {
      openTable(edoc);
    } else if (code == 20) {
      openStatement(edoc);
    } else if (DM) {
      QBuffer stream;
      stream.setData(edoc);
      stream.open(QIODevice::ReadOnly);
      DM->ShowEDocCopy(&stream);
    }
  } catch (const data::DataError& e) {
    dataError(e.message());
  } catch (const std::exception& e) {
    dataError(QString::fromUtf8(e.what()));
  }
}

void TfrmReports::acRepDelExecute() {
  if (!hasRows()) return;
  if (MsgBox(QStringLiteral("Вы хотите удалить отчет?"), QStringLiteral("Подтверждение"), mb::YESNO | mb::ICONQUESTION) ==
      mb::IDYES) {
    const QVariant id = ibqMain.FieldByName(QStringLiteral("ID")).Value();
    if (!IBTransacReport) return;
    if (!IBTransacReport->active()) IBTransacReport->start();
    try {
      IBSQL.ParamByName(QStringLiteral("ID")).SetValue(id);
      IBSQL.ExecSQL();
      IBTransacReport->commit();
    } catch (...) {
      // A refused delete leaves the report; the list is read again all the same.
      if (IBTransacReport->active()) IBTransacReport->rollback();
      if (DM) DM->RefreshDataSet(&ibqMain);
      throw;
    }
  }
  if (DM) DM->RefreshDataSet(&ibqMain);
  UpdateActions();
}
