#include "mail/ui/mail_log.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>

#include "common/codec.h"
#include "common/logsink.h"
#include "common/wait_cursor.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/img_list.h"
#include "core/ini_file.h"
#include "core/security.h"
#include "core/shared_sql.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/frm_mess.h"
#include "mail/ui/mail_log_clear.h"

namespace {

const QString kFilterLine = QStringLiteral("/*Filter*/ 1=1");

QStringList logInSql() {
  return {QStringLiteral("select SETID, BUDGET, PACKETNUMBER, KINDNAME, DATELOAD, STATE, STNAME, RCOUNT, FILENAME"),
          QStringLiteral("from v_mailinlogdata"),
          QStringLiteral("where (FinID = :FinId) and (OwnerId = 0 or OwnerId = :OwnerId) and"), kFilterLine};
}

QStringList logOutSql() {
  return {QStringLiteral("select SETID, BUDGET, PACKETNUMBER, KINDNAME, DATELOAD, STATE, STNAME, RCOUNT, FILENAME, DATEWORKING"),
          QStringLiteral("from v_mailinlogdataout"), QStringLiteral("where (FinId = :FinId) and (OwnerId = :OwnerId) and"),
          kFilterLine};
}

QStringList queryLogSql() {
  return {QStringLiteral("select Q.BUDGET, Q.PACKETNUMBER, Q.ASKNUMBER, Q.DATACODE, Q.KINDNAME, Q.STATE, Q.STNAME, Q.BDATE, "
                         "Q.EDATE,"),
          QStringLiteral("  O.FILENAME, O.INSERTDATE DATELOAD, I.FILENAME ASKFILENAME, O.DATEWORKING, Q.OWNERID"),
          QStringLiteral("from V_MAILQUERYLOG Q"),
          QStringLiteral("left join MAILOUTLOG O on (O.FINID = Q.BUDGET) and (O.PACKETNUMBER = Q.PACKETNUMBER) and "
                         "(O.OWNERID = Q.OWNERID)"),
          QStringLiteral("left join MAILINLOGDATA I on (I.FINID = Q.BUDGET) and (I.ASKNUMBER = Q.ASKNUMBER) and "
                         "(I.ASKNUMBER <> 0) and (I.OWNERID = Q.OWNERID)"),
          QStringLiteral("where (Q.BUDGET = :FinId) and (Q.OwnerId = 0 or Q.OwnerId = :OwnerId) and"), kFilterLine};
}

QStringList rawTextSql() {
  return {QStringLiteral("select ID, SETID, FINID BUDGET, PACKETNUMBER, TEXT, INSERTDATE DATELOAD"),
          QStringLiteral("from MailRawText"), QStringLiteral("where (FINID = :FinId) and (OWNERID = :OwnerId)")};
}

QStringList periodSql() {
  return {QStringLiteral("select min(INSERTDATE) BDATE, max(INSERTDATE) EDATE from ("),
          QStringLiteral("  select INSERTDATE from mailoutlog where (FINID = :FinId) and (OWNERID = :OwnerId)"),
          QStringLiteral("  union all select INSERTDATE from mailinlogdata where (FINID = :FinId) and (OWNERID = :OwnerId)"),
          QStringLiteral("  union all select INSERTDATE from mailrawtext where (FINID = :FinId) and (OWNERID = :OwnerId))")};
}

struct FieldLook {
  const char* field;
  const char* label;  // empty: hidden
  int width;          // characters; 0: the field's own
};

const FieldLook kLooks[] = {
    {"ID", "", 0},
    {"SETID", "Набор данных", 12},
    {"BUDGET", "Бюджет", 8},
    {"PACKETNUMBER", "№ пакета", 10},
    {"ASKNUMBER", "№ запроса", 8},
    {"DATACODE", "", 0},
    {"KINDNAME", "Вид данных", 40},
    {"DATELOAD", "Дата", 24},
    {"STATE", "", 0},
    {"STNAME", "Состояние", 24},
    {"RCOUNT", "Кол-во", 6},
    {"FILENAME", "Файл", 20},
    {"DATEWORKING", "Дата обработки", 24},
    {"BDATE", "С даты", 10},
    {"EDATE", "По дату", 10},
    {"ASKFILENAME", "Файл ответа", 20},
    {"OWNERID", "Владелец", 10},
    {"TEXT", "Текст", 115},
};

// Columns whose repeated values are left out, so that a packet's items read as a group.
bool hidesRepeats(const QString& fieldName) {
  return fieldName.compare(QLatin1String("BUDGET"), Qt::CaseInsensitive) == 0 ||
         fieldName.compare(QLatin1String("PACKETNUMBER"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TfrmMailLog::TfrmMailLog(QWidget* owner, const Clock& clock)
    : TfrmSharedData(owner),
      IBTransactLog(DM->IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait"),
                               QStringLiteral("read")}),
      clock_(clock) {
  setWindowTitle(QStringLiteral("Протокол"));
  const std::pair<data::Query*, QStringList> queries[] = {{&ibqMailLogIn, logInSql()},
                                                          {&ibqMailLogOut, logOutSql()},
                                                          {&ibqMailQueryLog, queryLogSql()},
                                                          {&ibqMailRawText, rawTextSql()},
                                                          {&ibqPeriodClear, periodSql()}};
  const char* names[] = {"ibqMailLogIn", "ibqMailLogOut", "ibqMailQueryLog", "ibqMailRawText", "ibqPeriodClear"};
  int i = 0;
  for (const auto& [q, sql] : queries) {
    q->Name = QLatin1String(names[i++]);
    q->Database = &DM->IBDB;
    q->Transaction = &IBTransactLog;
    q->SetSQL(sql);
    q->BeforeOpen = [this](data::DataSet& ds) { ibqMailLogInBeforeOpen(ds); };
    if (q != &ibqPeriodClear) q->AfterOpen = [this](data::DataSet& ds) { prepareFields(ds); };
  }

  acDel = new QAction(QStringLiteral("Очистить протоколы"), this);
  acDel->setObjectName(QStringLiteral("acDel"));
  acDel->setToolTip(QStringLiteral("Очистить протоколы"));
  acDel->setIcon(DM->ImgList.Icon(TImageList::kDelete));
  addAction(acDel);
  OnExecute(acDel, [this] { acDelExecute(); });
  QAction* exit = tbrNavigator->actions().isEmpty() ? nullptr : tbrNavigator->actions().last();
  tbrNavigator->insertAction(exit, acDel);
  tbrNavigator->insertSeparator(exit);
  if (QMenu* file = mMenuMain->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
    file->insertAction(acExit, acDel);
    file->insertSeparator(acExit);
  }
  acAutoFitGrid->setVisible(false);

  dbgMain->OnEnter = [this](TDBGridEh&) { dbgMainEnter(); };
  connect(FS, &FormStorage::saving, this, [this] { FSSavePlacement(); });
}

TfrmMailLog::~TfrmMailLog() {
  // The grid lets go of the queries before they go.
  SetMainDataSet(nullptr);
}

void TfrmMailLog::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  {
    const QSignalBlocker block(tbcMain);
    AddTab(QStringLiteral("Принятые файлы"), &ibqMailLogIn);
    AddTab(QStringLiteral("Отправленные файлы"), &ibqMailLogOut);
    AddTab(QStringLiteral("Запросы данных"), &ibqMailQueryLog);
    AddTab(QStringLiteral("Сообщения от Ostrel"), &ibqMailRawText);
  }
  FormServices::Instance().InitFormStorage(*FS);
  FS->SetActive(true);
}

void TfrmMailLog::FormShow() {
  tbcMainChange();
  TfrmSharedData::FormShow();
}

data::Query* TfrmMailLog::TabQuery() const { return static_cast<data::Query*>(GetTabDataSet()); }

QString TfrmMailLog::LayoutKey(const data::Query& query) const { return objectName() + u'_' + query.Name; }

void TfrmMailLog::ibqMailLogInBeforeOpen(data::DataSet& ds) {
  auto& q = static_cast<data::Query&>(ds);
  // The logs keep the budget in their finance-body column.
  q.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->Budget);
  q.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
}

void TfrmMailLog::prepareFields(data::DataSet& ds) {
  for (const FieldLook& l : kLooks) {
    data::Field* f = ds.FindField(QLatin1String(l.field));
    if (!f) continue;
    const QString label = QString::fromUtf8(l.label);
    f->SetVisible(!label.isEmpty());
    if (!label.isEmpty()) f->SetDisplayLabel(label);
    if (l.width > 0) f->SetDisplayWidth(l.width);
  }
  for (const char* moment : {"DATELOAD", "DATEWORKING"})
    if (data::Field* f = ds.FindField(QLatin1String(moment))) f->SetDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn:ss"));
  for (const char* day : {"BDATE", "EDATE"})
    if (data::Field* f = ds.FindField(QLatin1String(day))) f->SetDisplayFormat(QStringLiteral("dd.mm.yyyy"));
}

void TfrmMailLog::saveLayout(data::Query* query) {
  if (!query || !DMMnuGrdEh || !query->Active() || GetMainDataSet() != query) return;
  try {
    DMMnuGrdEh->SaveColumns(LayoutKey(*query), dbgMain);
  } catch (const IniFileError& e) {
    // Leaving a tab must not fail because its layout could not be kept.
    LogLine(e.message());
  }
  DMMnuGrdEh->SaveGridOptions(this, dbgMain, query->Name, FS);
}

void TfrmMailLog::tbcMainChanging() { saveLayout(shown_); }

void TfrmMailLog::FSSavePlacement() { saveLayout(shown_); }

void TfrmMailLog::tbcMainChange() {
  tbcMainChanging();
  TfrmSharedData::tbcMainChange();
  data::Query* query = TabQuery();
  if (!query) return;
  {
    WaitCursor wait;
    ShowWaitMessage(this, QStringLiteral("Подождите пожалуйста ..."));
    try {
      ShowTabDataSet(*query);
      const bool kept = QFileInfo::exists(ColumnsIniPath) &&
                        IniFile(ColumnsIniPath).SectionExists(LayoutKey(*query) + u'_' + dbgMain->objectName());
      if (DMMnuGrdEh && kept) DMMnuGrdEh->LoadColumnsOrdered(LayoutKey(*query), dbgMain);
      prepareColumns(*query);
      if (DMMnuGrdEh) DMMnuGrdEh->LoadGridOptions(this, dbgMain, query->Name, FS);
      HideWaitMessage();
    } catch (const std::exception& e) {
      HideWaitMessage();
      HandleFormException(this, e);
    }
  }
  if (isVisible()) dbgMain->setFocus();
  UpdateActions();
}

void TfrmMailLog::ShowTabDataSet(data::Query& query) {
  SetMainDataSet(&query);
  shown_ = &query;
  if (GridList) GridList->LoadColumns(-1);
  if (!query.Active()) {
    query.Open();
    query.FetchAll();
  }
  // The messages are memo texts: their rows are higher.
  dbgMain->SetRowHeight(&query == &ibqMailRawText ? kMessageRowHeight : 0);
  dbgMain->view()->setWordWrap(&query == &ibqMailRawText);
}

void TfrmMailLog::prepareColumns(data::Query& query) {
  if (dbgMain->Columns.DefaultColumns()) {
    dbgMain->Columns.BeginUpdate();
    dbgMain->Columns.RebuildColumns();
    dbgMain->Columns.EndUpdate();
  }
  dbgMain->Columns.BeginUpdate();
  for (const auto& c : dbgMain->Columns) {
    c->Title.TitleButton = true;
    c->OnGetCellParams = [this](TColumnEh& column, bool, TColCellParamsEh& params) { dbgMainGetCellParams(column, params); };
    c->HideDuplicates = hidesRepeats(c->FieldName());
  }
  // The treasury's texts are read in the grid itself.
  if (TColumnEh* text = TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("TEXT"))) {
    text->OnGetText = [](TColumnEh& column, int row, QString& shown) {
      const data::Field* f = column.Field();
      if (!f) return;
      const QVariant v = f->dataSet()->ViewValue(row, *f);
      shown = v.typeId() == QMetaType::QByteArray ? win1251::toUnicode(v.toByteArray()) : v.toString();
    };
  }
  if (TColumnEh* packet = TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("PACKETNUMBER")))
    packet->Footer.ValueType = fvtCount;
  dbgMain->Columns.EndUpdate();
  if (GridList) GridList->SetColumnSort(TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("PACKETNUMBER")), smUpEh);
  (void)query;
}

void TfrmMailLog::dbgMainGetCellParams(TColumnEh& column, TColCellParamsEh& params) {
  data::DataSet* ds = GetMainDataSet();
  if (!ds || !ds->Active() || params.Row < 0 || column.HideDuplicates) return;
  const data::Field* state = ds->FindField(QStringLiteral("STATE"));
  if (!state) return;
  const QVariant v = ds->ViewValue(params.Row, *state);
  if (v.isValid() && !v.isNull() && v.toInt() == -1) params.Foreground = Qt::red;
}

void TfrmMailLog::dbgMainEnter() {
  if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == dbgMain) return;
  DMMnuGrdEh->AttachGrid(
      dbgMain, nullptr, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString());
}

void TfrmMailLog::acDelUpdate() { acDel->setEnabled(SecurityMgr.HasRight(urClearData)); }

void TfrmMailLog::acDelExecute() {
  if (!SecurityMgr.HasRight(urClearData)) return;
  QDate begin, end;
  ibqPeriodClear.Close();
  ibqPeriodClear.Open();
  const data::Field& b = ibqPeriodClear.FieldByName(QStringLiteral("BDATE"));
  const data::Field& e = ibqPeriodClear.FieldByName(QStringLiteral("EDATE"));
  if (!ibqPeriodClear.IsEmpty()) {
    if (!b.IsNull()) begin = b.AsDate();
    if (!e.IsNull()) end = e.AsDate();
  }
  ibqPeriodClear.Close();
  MailLogClearDefaults(begin, end, clock_.now().date());
  if (!ShowMailLogClear(begin, end, clock_)) return;
  DeleteMailLogs(MailLogClearBegin(begin), MailLogClearEnd(end));
  // Every tab reads the logs again; the one shown keeps its layout.
  saveLayout(shown_);
  shown_ = nullptr;
  for (data::Query* q : {&ibqMailLogIn, &ibqMailLogOut, &ibqMailQueryLog, &ibqMailRawText}) q->Close();
  if (IBTransactLog.active()) IBTransactLog.commit();
  tbcMainChange();
}

void TfrmMailLog::UpdateActions() {
  TfrmSharedData::UpdateActions();
  acDelUpdate();
}

void ShowMailLog() { TfrmSharedData::Execute<TfrmMailLog>(); }
