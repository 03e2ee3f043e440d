#include "edocs/ui/form_archive_ecp.h"

#include <QActionGroup>
#include <QBuffer>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/codec.h"
#include "common/logsink.h"
#include "common/sign_list.h"
#include "common/vossel.h"
#include "common/wait_cursor.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/log_thread.h"
#include "core/shared_sql.h"
#include "data/field.h"
#include "edocs/ui/form_archive_ecp_filter.h"
#include "edocs/ui/select_edoc.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/frm_mess.h"

namespace {

const QString kFilterLine = QStringLiteral("/*Filter*/ 1=1");

QStringList mainSql() {
  return {QStringLiteral("select * from ("),
          QStringLiteral("  select S.ID, S.EDOCCODE, S.EDOCNAME, S.FINID, S.DOCNUM, S.DOCNUMBEROSTREL, S.SIGNCOUNT, S.SIGNNAME,"),
          QStringLiteral("    S.CRYPTSTATE, S.FILENAME, S.ECP, S.STATEDOCCODE, S.DOCID, S.DOCTYPE, S.DOMENFROM, S.DOMENTO,"),
          QStringLiteral("    S.MAXSIGNCOUNT, S.MESSLOG, S.FINID_1, S.GROUPINGLEVEL, S.UNK, S.UID,"),
          QStringLiteral("    cast(S.DOCDATE as date) DOCDATE, cast(S.REGDATE as date) REGDATE, S.SETID,"),
          QStringLiteral("    (select D.DOMENNAME from V_Domen D where D.DomenCode in (24000, 22000, 25000, 26000, 14)"),
          QStringLiteral("      and D.DomenCode = S.DOMENFROM) DOMENNAME,"),
          QStringLiteral("    (select F.Name||'_'||cast(F.StateDocCode as varchar(2)) from FStatesDoc F"),
          QStringLiteral("      where F.StateDocCode = S.STATEDOCCODE) STATEDOCCODENAME"),
          QStringLiteral("  from SEL_EDOC(:SetId, :FinId, :OwnerId, :EDocCode, :DomenFrom, :username, :BDocDate, :EDocDate,"),
          QStringLiteral("    :Flag, :EDocType, :BRegDate, :ERegDate, :StateDocCode, :EDocId, :FUNK) S"),
          QStringLiteral("  where S.ID is not null) R"),
          QStringLiteral("where"),
          kFilterLine};
}

QStringList itemsSql() {
  return {QStringLiteral("select ED.ID, ED.EDOCCODE, DT.EDOCNAME, ED.FINID, ED.DOCNUM, ED.DOCNUMBEROSTREL, ED.SIGNCOUNT,"),
          QStringLiteral("  ED.SIGNNAME, ED.CRYPTSTATE, ED.FILENAME, ED.ECP, ED.STATEDOCCODE, ED.DOCID, ED.DOCTYPE,"),
          QStringLiteral("  ED.DOMENFROM, ED.DOMENTO, ED.MAXSIGNCOUNT, ED.FINID FINID_1, ED.UID, cast(ED.DOCDATE as date) DOCDATE,"),
          QStringLiteral("  ED.SETID, DR.STATE,"),
          QStringLiteral("  case when :FUNK = 0 then cast(' -' as varchar(25)) else cast(coalesce(trim(iif("),
          QStringLiteral("    position('<UNK>', ED.ECP, 2) > 0 and position('</UNK>', ED.ECP, 2) > position('<UNK>', ED.ECP, 2) + 5,"),
          QStringLiteral("    substring(ED.ECP from position('<UNK>', ED.ECP, 2) + 5 for"),
          QStringLiteral("      position('</UNK>', ED.ECP, 2) - position('<UNK>', ED.ECP, 2) - 5), '0')), '0') as varchar(25)) end UNK"),
          QStringLiteral("from v_ECPDocs ED"),
          QStringLiteral("join EDocType DT on ED.EDOCCODE = DT.EDOCCODE"),
          QStringLiteral("join EDocLinks DR on ED.UID = DR.child_uid"),
          QStringLiteral("where DR.parent_uid = :UID and"),
          kFilterLine};
}

const char* const kMainColumns[] = {"ID",      "EDOCNAME",  "FINID",  "DOCNUM", "DOCNUMBEROSTREL", "STATEDOCCODENAME",
                                    "SIGNNAME", "CRYPTSTATENAME", "FILENAME", "BUDGET", "UNK", "DOCDATE",
                                    "REGDATE",  "DOMENNAME", "SETID"};
const char* const kItemColumns[] = {"ID",      "EDOCNAME",       "FINID",    "DOCNUM", "DOCNUMBEROSTREL",
                                    "DOCDATE", "STATEDOCCODENAME", "DOMENNAME", "SIGNNAME", "CRYPTSTATENAME",
                                    "FILENAME", "BUDGET",         "UNK"};

struct Title {
  const char* field;
  const char* caption;
};
const Title kTitles[] = {{"ID", "№ ЭД"},
                         {"EDOCNAME", "Вид ЭД"},
                         {"FINID", "Финорган"},
                         {"DOCNUM", "Номер"},
                         {"DOCNUMBEROSTREL", "№ Архив Ostrel"},
                         {"STATEDOCCODENAME", "Состояние"},
                         {"SIGNNAME", "Подписал"},
                         {"CRYPTSTATENAME", "Шифрование"},
                         {"FILENAME", "Файл"},
                         {"BUDGET", "Бюджет"},
                         {"UNK", "УНК"},
                         {"DOCDATE", "Дата док."},
                         {"REGDATE", "Дата рег."},
                         {"DOMENNAME", "Домен"},
                         {"SETID", "Набор"}};

QString linkKind(const char* name) { return QStringLiteral("    «") + QString::fromUtf8(name) + QStringLiteral("»\r\n"); }

void addLookups(data::Query& q, bool stateAndDomain) {
  auto lookup = [&](const char* name, const char* key, const char* lookupKey, const char* result, data::DataSet* from) {
    data::Field* f = q.AddField(QLatin1String(name), data::FieldType::String, 255, data::FieldKind::Lookup);
    f->KeyFields = QLatin1String(key);
    f->LookupKeyFields = QLatin1String(lookupKey);
    f->LookupResultField = QLatin1String(result);
    f->LookupDataSet = from;
  };
  lookup("CRYPTSTATENAME", "CRYPTSTATE", "STATEDOCCODE", "NAME", &DM->ibqFStatesDoc);
  if (stateAndDomain) {
    lookup("STATEDOCCODENAME", "STATEDOCCODE", "STATEDOCCODE", "NAME", &DM->ibqFStatesDoc);
    lookup("DOMENNAME", "DOMENFROM", "DOMENCODE", "DOMENNAME", &DM->ibqDomen);
  }
  q.AddField(QStringLiteral("BUDGET"), data::FieldType::Smallint, 0, data::FieldKind::Calculated);
  q.OnCalcFields = [](data::DataSet& d) {
    TDM::SetBudgetOfFinId(d.FieldByName(QStringLiteral("FINID_1")), d.FieldByName(QStringLiteral("BUDGET")));
  };
}

void logError(const QString& text) {
  if (MainLog) MainLog->AddError(text);
  else LogError(text);
}

}  // namespace

int TfrmArchiveECP::FlagOfTab(int tabObject) {
  switch (tabObject) {
    case 0: return 0;
    case 1: return -1;
    default: return 1;
  }
}

QString TfrmArchiveECP::LinkRefusalText() {
  QString text = QStringLiteral(
                     "  Допустимо связывать ЭД «Краткая информация об условиях договора» только с ЭД следующих видов:") +
                 QStringLiteral("\r\n");
  for (const char* kind : {"Договор на проведение мероприятия", "Договор на выполнение проектно-изыскательских работ",
                           "Договор комиссии", "Договор на закупку товаров (работ, услуг)", "Договор строительного подряда",
                           "Дополнительное соглашение", "Информация о расторжении договора", "Письмо"})
    text += linkKind(kind);
  return text;
}

TfrmArchiveECP::TfrmArchiveECP(QWidget* owner, const Clock& clock)
    : TfrmSharedData(owner), TimerLinks(clock, 300), clock_(clock) {
  setObjectName(QStringLiteral("frmArchiveECP"));
  setWindowTitle(QStringLiteral("Реестр электронных документов"));
  setMinimumSize(748, 481);

  ibqMain.Name = QStringLiteral("ibqMain");
  ibqMain.Database = &DM->IBDB;
  ibqMain.Transaction = &DM->IBTransactRead;
  ibqMain.SetSQL(mainSql());
  // The envelopes and logs are read only for the rows that need them.
  ibqMain.BlobsOnDemand = true;
  addLookups(ibqMain, false);
  ibqMain.BeforeOpen = [this](data::DataSet&) { ibqMainBeforeOpen(); };
  ibqMain.AfterOpen = [this](data::DataSet&) { ibqMainAfterOpen(); };
  ibqMain.BeforeScroll = [this](data::DataSet&) { ibqMainBeforeScroll(); };
  ibqMain.AfterScroll = [this](data::DataSet&) {
    TimerLinks.Stop();
    if (!ibqMain.IsEmpty()) TimerLinks.Restart();
  };
  ibqEDocItems.Name = QStringLiteral("ibqEDocItems");
  ibqEDocItems.Database = &DM->IBDB;
  ibqEDocItems.Transaction = &DM->IBTransactRead;
  ibqEDocItems.SetSQL(itemsSql());
  ibqEDocItems.BlobsOnDemand = true;
  addLookups(ibqEDocItems, true);
  ibqEDocItems.BeforeOpen = [this](data::DataSet&) { ibqEDocItemsBeforeOpen(); };
  ibqEDocItems.BeforeClose = [this](data::DataSet&) { refusedLinked_.clear(); };
  ibqEDocItems.AfterScroll = [this](data::DataSet&) { dbgEDocItems->Invalidate(); };
  dsEDocItems.SetDataSet(&ibqEDocItems);

  // The lower half: the linked e-documents with their tool bar.
  tbcDetals = new QWidget(this);
  tbcDetals->setObjectName(QStringLiteral("tbcDetals"));
  tbcDetals->setMinimumHeight(120);
  tbrService2 = new QToolBar(tbcDetals);
  tbrService2->setObjectName(QStringLiteral("tbrService2"));
  dbgEDocItems = new TDBGridEh(tbcDetals);
  dbgEDocItems->setObjectName(QStringLiteral("dbgEDocItems"));
  dbgEDocItems->SetDataSource(&dsEDocItems);
  dbgEDocItems->SetReadOnly(true);
  dbgEDocItems->SetFooterRowCount(1);
  auto* lower = new QVBoxLayout(tbcDetals);
  lower->setContentsMargins(0, 0, 0, 0);
  lower->setSpacing(0);
  lower->addWidget(tbrService2);
  lower->addWidget(dbgEDocItems, 1);

  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  if (auto* layout = qobject_cast<QVBoxLayout*>(this->layout())) {
    const int at = layout->indexOf(dbgMain);
    layout->removeWidget(dbgMain);
    layout->insertWidget(at, Splitter1, 1);
  }
  dbgMain->setMinimumHeight(120);
  Splitter1->addWidget(dbgMain);
  Splitter1->addWidget(tbcDetals);
  dbgMain->SetReadOnly(true);

  // The panel under the current row.
  pgcRowPanel = new QTabWidget(dbgMain->RowDetailPanel.Panel());
  pgcRowPanel->setObjectName(QStringLiteral("pgcRowPanel"));
  pgcRowPanel->resize(420, 120);
  mmSigns = new QPlainTextEdit(pgcRowPanel);
  mmSigns->setObjectName(QStringLiteral("mmSigns"));
  mmSigns->setReadOnly(true);
  mmLog = new QPlainTextEdit(pgcRowPanel);
  mmLog->setObjectName(QStringLiteral("mmLog"));
  mmLog->setReadOnly(true);
  pgcRowPanel->addTab(mmSigns, QStringLiteral("Подписи"));
  pgcRowPanel->addTab(mmLog, QStringLiteral("Протокол"));
  dbgMain->RowDetailPanel.OnCheckRowHaveDetailPanel = [this](TDBGridEh&) {
    const data::Field* id = ibqMain.Active() ? ibqMain.FindField(QStringLiteral("ID")) : nullptr;
    return id && !ibqMain.IsEmpty() && id->AsInteger() != 0;
  };
  dbgMain->RowDetailPanel.OnShow = [this](TDBGridEh&) { rowPanelShow(); };
  dbgMain->RowDetailPanel.OnHide = [this](TDBGridEh&) { rowPanelHide(); };

  // Actions.
  acReqCashEdit =
      newAction("acReqCashEdit", QStringLiteral("Создать ЭД - Обращение на корректировку (восстановление) касс. расх"));
  acLoadEDoc = newAction("acLoadEDoc", QStringLiteral("Загрузка ЭД из файла..."));
  acCreateEDoc = newAction("acCreateEDoc", QStringLiteral("Создать ЭД"));
  acItemAddEdoc = newAction("acItemAddEdoc", QStringLiteral("Добавить ЭД"));
  acItemDelEDoc = newAction("acItemDelEDoc", QStringLiteral("Удаление связи с ЭД"));
  acItemRelation = newAction("acItemRelation", QStringLiteral("Все связи ЭД"));
  acItemRelation->setVisible(false);
  OnExecute(acItemAddEdoc, [this] { acItemAddEdocExecute(); });
  OnExecute(acItemDelEDoc, [this] { acItemDelEDocExecute(); });
  tbrService2->addAction(acItemAddEdoc);
  tbtnItemDel = new QToolButton(tbrService2);
  tbtnItemDel->setObjectName(QStringLiteral("tbtnItemDel"));
  auto* delMenu = new QMenu(tbtnItemDel);
  delMenu->setObjectName(QStringLiteral("pmItemDel"));
  delMenu->addAction(acItemDelEDoc);
  tbtnItemDel->setMenu(delMenu);
  tbtnItemDel->setDefaultAction(acItemDelEDoc);
  tbtnItemDel->setPopupMode(QToolButton::MenuButtonPopup);
  tbrService2->addWidget(tbtnItemDel);
  tbrService2->addAction(acItemRelation);

  pmGrid = new QMenu(this);
  pmGrid->setObjectName(QStringLiteral("pmGrid"));
  buildRowActions();

  acAutoFitGrid->setVisible(false);
  QMenu* view = nullptr;
  for (QAction* a : mMenuMain->actions())
    if (a->menu() && a->text().remove(u'&') == QStringLiteral("Вид")) view = a->menu();
  if (!view) view = mMenuMain->addMenu(QStringLiteral("Вид"));
  NFont = view->addMenu(QStringLiteral("Шрифт"));
  NFont->setObjectName(QStringLiteral("NFont"));
  auto* fonts = new QActionGroup(this);
  const std::tuple<QAction**, const char*, const char*, int> items[] = {
      {&NFontSmall, "NFontSmall", "Мелкий", 8}, {&NFontMedium, "NFontMedium", "Средний", 10},
      {&NFontLarge, "NFontLarge", "Крупный", 12}};
  for (const auto& [item, name, caption, size] : items) {
    *item = NFont->addAction(QString::fromUtf8(caption));
    (*item)->setObjectName(QLatin1String(name));
    (*item)->setCheckable(true);
    SetControlTag(*item, size);
    fonts->addAction(*item);
    const int tag = size;
    connect(*item, &QAction::triggered, this, [this, tag] { NFontClick(tag); });
  }

  dbgMain->OnEnter = [this](TDBGridEh&) { dbgMainEnter(); };
  dbgEDocItems->OnEnter = [this](TDBGridEh&) { dbgEDocItemsEnter(); };
  dbgMain->OnTitleBtnClick = [this](TDBGridEh& grid, TColumnEh& column) {
    lastClickOnCell_ = false;
    lastTitle_ = column.Index();
    if (GridList) GridList->SetColumnSort(&column, column.Title.SortMarker == smDownEh ? smUpEh : smDownEh);
    (void)grid;
  };
  dbgMain->OnDblClick = [this](TDBGridEh&) { dbgMainDblClick(); };
  connect(dbgMain->view(), &QAbstractItemView::pressed, this, [this] { lastClickOnCell_ = true; });
  TimerLinksTicks.setInterval(20);
  connect(&TimerLinksTicks, &QTimer::timeout, this, [this] { TimerLinksTick(); });
  connect(FS, &FormStorage::saving, this, [this] { FSSavePlacement(); });
}

TfrmArchiveECP::~TfrmArchiveECP() {
  TimerLinksTicks.stop();
  // The lists go one after the other: none tells the actions of the other any more.
  for (data::DataSet* list : {static_cast<data::DataSet*>(&ibqMain), static_cast<data::DataSet*>(&ibqEDocItems)})
    list->AfterScroll = list->AfterOpen = list->AfterClose = nullptr;
  dbgEDocItems->SetDataSource(nullptr);
  SetMainDataSet(nullptr);
}

QAction* TfrmArchiveECP::newAction(const char* name, const QString& caption) {
  auto* a = new QAction(caption, this);
  a->setObjectName(QLatin1String(name));
  a->setToolTip(caption);
  addAction(a);
  return a;
}

void TfrmArchiveECP::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  GridList->AddGrid(dbgEDocItems);
  {
    const QSignalBlocker block(tbcMain);
    AddTab(QStringLiteral("На подписи"), &ibqMain);
    AddTab(QStringLiteral("Ошибочные"), &ibqMain);
    AddTab(QStringLiteral("Все"), &ibqMain);
  }
  dbgMain->RowDetailPanel.SetActive(true);
  dbgMain->RowDetailPanel.SetHeight(120);
  SetFilterFormClass<TfrmArchiveECPFilter>();
  SavedSQL = ibqMain.SQL();
  FormServices::Instance().InitFormStorage(*FS);
  DM->ConnectPDFServer();
  MnuReqCashEdit->setEnabled(CashCorrectionAllowed());
  for (data::Query* lookup : {&DM->ibqFStatesDoc, &DM->ibqDomen})
    if (!lookup->Active()) lookup->Open();
  SetMainDataSet(&ibqMain);
  TimerLinksTicks.start();
}

bool TfrmArchiveECP::CashCorrectionAllowed() {
  static const QString text = QStringLiteral(
      "select count(*) from usertoedoc UE where UE.edoccode = 84 and UE.username = :USERNAME");
  data::Query* q = DM->NewQuery();
  bool allowed = false;
  try {
    q->SetSQL(text);
    q->ParamByName(QStringLiteral("USERNAME")).SetAsString(DM->CurrentUserName());
    q->Open();
    allowed = !q->IsEmpty() && q->GetField(0)->AsInteger() > 0;
  } catch (const std::exception& e) {
    DM->FreeQuery(q);
    throw;
  }
  DM->FreeQuery(q);
  return allowed;
}

TfrmArchiveECPFilter* TfrmArchiveECP::GetArchiveFilter() { return static_cast<TfrmArchiveECPFilter*>(GetFilterForm()); }

void TfrmArchiveECP::FormShow() {
  if (ParamList.indexOf(QRegularExpression(QStringLiteral("^EDocId=.*"), QRegularExpression::CaseInsensitiveOption)) >= 0) {
    bool ok = false;
    const int id = ParamList.filter(QRegularExpression(QStringLiteral("^EDocId="), QRegularExpression::CaseInsensitiveOption))
                       .first()
                       .section(u'=', 1)
                       .trimmed()
                       .toInt(&ok);
    if (ok && id != -1) {
      const QSignalBlocker block(tbcMain);
      tbcMain->setCurrentIndex(2);
    }
  }
  // The column layouts come back once the grids have their columns, at their first opening.
  tbcMainChange();
  TfrmSharedData::FormShow();
  dbgEDocItems->SetFooterRowCount(1);
  dbgMain->SetAutoFitColWidths(false);
  dbgEDocItems->SetAutoFitColWidths(false);
  const int heights[] = {FS->ReadInteger(QStringLiteral("tbcMain.Height"), 0),
                         FS->ReadInteger(QStringLiteral("tbcDetals.Height"), 0)};
  if (heights[0] > 0 && heights[1] > 0) Splitter1->setSizes({heights[0], heights[1]});
  FontSize = FS->ReadInteger(objectName() + QStringLiteral("_FontSize"), 8);
  for (QAction* item : {NFontSmall, NFontMedium, NFontLarge})
    if (ControlTag(item) == FontSize) item->setChecked(true);
  FormServices::Instance().SetFontSize(this, FontSize, true);
}

void TfrmArchiveECP::FSSavePlacement() {
  if (DMMnuGrdEh) {
    DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
    DMMnuGrdEh->SaveGrid(this, dbgEDocItems, true, FS);
  }
  FS->WriteInteger(QStringLiteral("tbcMain.Height"), dbgMain->height());
  FS->WriteInteger(QStringLiteral("tbcDetals.Height"), tbcDetals->height());
  FS->WriteInteger(objectName() + QStringLiteral("_FontSize"), FontSize);
}

void TfrmArchiveECP::NFontClick(int size) {
  FontSize = size;
  for (QAction* item : {NFontSmall, NFontMedium, NFontLarge})
    if (ControlTag(item) == size) item->setChecked(true);
  FormServices::Instance().SetFontSize(this, size, true);
}

void TfrmArchiveECP::resizeEvent(QResizeEvent* event) {
  TfrmSharedData::resizeEvent(event);
  const QList<int> sizes = Splitter1->sizes();
  if (sizes.size() == 2 && sizes[0] < sizes[1]) {
    const int lowerHalf = (sizes[0] + sizes[1]) / 2;
    Splitter1->setSizes({sizes[0] + sizes[1] - lowerHalf, lowerHalf});
  }
}

// ---- opening

void TfrmArchiveECP::tbcMainChange() {
  TfrmSharedData::tbcMainChange();
  if (TColumnEh* budget = TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("BUDGET"))) budget->HideDuplicates = true;
  {
    WaitCursor wait;
    ShowWaitMessage(this, QStringLiteral("Подождите пожалуйста ..."));
    struct Hide {
      ~Hide() { HideWaitMessage(); }
    } hide;
    DM->RefreshDataSet(&ibqMain);
    if (GridList) GridList->SetColumnSort(TDMMnuGrdEh::FindColumn(dbgMain, QStringLiteral("EDocCode")), smDownEh);
  }
  UpdateActions();
}

void TfrmArchiveECP::ibqMainBeforeOpen() {
  // The number condition: the text is rewritten as the register always did, but the number
  // goes in as a bound value.
  TfrmArchiveECPFilter* filter = HasFilterFormClass() ? GetArchiveFilter() : nullptr;
  if (filter && !filter->EdNumber->text().isEmpty()) {
    const QString number = filter->EdNumber->text();
    QString condition = QStringLiteral("1=1 and (DOCNUM LIKE :DOCNUMTEXT)");
    QString value, literal;
    if (filter->RbNumBefo->isChecked()) {
      value = number + u'%';
      literal = QStringLiteral("1=1 and (DOCNUM LIKE '") + number + QStringLiteral("%')");
    } else if (filter->RbNumEnd->isChecked()) {
      value = u'%' + number;
      literal = QStringLiteral("1=1 and (DOCNUM LIKE '%") + number + QStringLiteral("')");
    } else if (filter->RbNumEq->isChecked()) {
      condition = QStringLiteral("1=1 and (DOCNUM = :DOCNUMTEXT)");
      value = number;
      literal = QStringLiteral("1=1 and (DOCNUM = '") + number + QStringLiteral("')");
    } else {
      value = u'%' + number + u'%';
      literal = QStringLiteral("1=1 and (DOCNUM LIKE '%") + number + QStringLiteral("%')");
    }
    QString text = ibqMain.Text();
    text.replace(QStringLiteral("1=1"), condition, Qt::CaseSensitive);
    ibqMain.SetSQL(text);
    qDebug().noquote() << literal;
    if (data::Param* p = ibqMain.GetParams().FindParam(QStringLiteral("DOCNUMTEXT"))) p->SetAsString(value);
  }
  ApplyFilter();
  auto set = [this](const char* name) -> data::Param& { return ibqMain.ParamByName(QLatin1String(name)); };
  set("SetId").SetAsInteger(DM->SetId);
  set("OwnerId").SetAsInteger(DM->GetOwnerId());
  set("UserName").SetAsString(DM->CurrentUserName());
  const int tab = tbcMain->currentIndex();
  set("Flag").SetAsInteger(FlagOfTab(tab < 0 ? 2 : tab));
  auto listed = [this](const char* name, bool& found) {
    found = false;
    for (const QString& line : ParamList) {
      const qsizetype eq = line.indexOf(u'=');
      if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const int v = line.mid(eq + 1).trimmed().toInt(&ok);
        found = ok;
        return ok ? v : -1;
      }
    }
    return -1;
  };
  bool found = false;
  const int eDocId = listed("EDocId", found);
  set("EDocId").SetAsInteger(eDocId);
  const int finId = listed("FinId", found);
  if (found) set("FinId").SetAsInteger(finId);
  if (eDocId != -1) {
    set("BDocDate").SetValue(TfrmSqlFilter::EmptyDate());
    set("BRegDate").SetValue(TfrmSqlFilter::EmptyDate());
  }
  for (const char* upper : {"EDocDate", "ERegDate"}) {
    data::Param& p = set(upper);
    const QVariant v = p.Value;
    QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    if (d.isValid() && d != TfrmSqlFilter::EmptyDate()) p.SetValue(d.addDays(1));
    else p.SetValue(TfrmSqlFilter::EmptyDate());
  }
  for (const char* lower : {"BDocDate", "BRegDate"}) {
    data::Param& p = set(lower);
    if (p.IsNull()) p.SetValue(TfrmSqlFilter::EmptyDate());
  }
  for (const char* integer : {"FinId", "EDocCode", "DomenFrom", "EDocType", "StateDocCode"}) {
    data::Param& p = set(integer);
    if (p.IsNull()) p.SetAsInteger(-1);
  }
  set("FUNK").SetAsInteger(ShowUnkSetting);
}

void TfrmArchiveECP::ibqMainAfterOpen() {
  refusedMain_.clear();
  if (!columnsBuilt_) {
    columnsBuilt_ = true;
    prepareColumns(dbgMain, EDocGrid::Main, true);
    if (DMMnuGrdEh) DMMnuGrdEh->RestoreGridOrdered(this, dbgMain, true, FS);
  }
  prepareColumns(dbgMain, EDocGrid::Main, false);
  const bool rows = !ibqMain.IsEmpty();
  dbgMain->RowDetailPanel.SetActive(rows);
  if (rows) {
    TimerLinks.Stop();
    TimerLinks.Restart();
  } else {
    TimerLinks.Stop();
    ibqEDocItems.Close();
  }
}

void TfrmArchiveECP::ibqMainBeforeScroll() {
  if (ibqEDocItems.Active() && !ibqEDocItems.Bof() && !ibqEDocItems.Eof()) ibqEDocItems.Close();
}

void TfrmArchiveECP::ibqEDocItemsBeforeOpen() {
  ibqEDocItems.ParamByName(QStringLiteral("FUNK")).SetAsInteger(ShowUnkSetting);
  const data::Field* uid = ibqMain.Active() ? ibqMain.FindField(QStringLiteral("UID")) : nullptr;
  ibqEDocItems.ParamByName(QStringLiteral("UID")).SetAsString(uid ? uid->AsString() : QString());
}

void TfrmArchiveECP::TimerLinksTick() {
  if (TimerLinks.Expired()) TimerLinksTimer();
}

void TfrmArchiveECP::TimerLinksTimer() {
  TimerLinks.Stop();
  try {
    reopenLinks();
  } catch (const std::exception& e) {
    logError(QString::fromUtf8(e.what()));
  }
}

void TfrmArchiveECP::reopenLinks() {
  if (ibqEDocItems.Active()) ibqEDocItems.Close();
  if (!ibqMain.Active() || ibqMain.IsEmpty()) return;
  ibqEDocItems.Open();
  if (!linksBuilt_) {
    linksBuilt_ = true;
    prepareColumns(dbgEDocItems, EDocGrid::Linked, true);
    if (DMMnuGrdEh) DMMnuGrdEh->RestoreGridOrdered(this, dbgEDocItems, true, FS);
  }
  prepareColumns(dbgEDocItems, EDocGrid::Linked, false);
  UpdateActions();
}

void TfrmArchiveECP::prepareColumns(TDBGridEh* grid, EDocGrid kind, bool build) {
  data::DataSet* ds = grid->DataSet();
  if (!ds || !ds->Active()) return;
  grid->Columns.BeginUpdate();
  if (build) {
    grid->Columns.Clear();
    QStringList shown;
    if (kind == EDocGrid::Main)
      for (const char* f : kMainColumns) shown << QLatin1String(f);
    else
      for (const char* f : kItemColumns) shown << QLatin1String(f);
    for (const QString& name : shown) {
      if (!ds->FindField(name)) continue;
      grid->Columns.Add()->SetFieldName(name);
    }
    // The hidden fields stay as hidden columns, so that their sort markers have a place.
    for (int i = 0; i < ds->FieldCount(); ++i) {
      const QString name = ds->GetField(i)->FieldName();
      if (shown.contains(name, Qt::CaseInsensitive)) continue;
      TColumnEh* c = grid->Columns.Add();
      c->SetFieldName(name);
      c->SetVisible(false);
    }
    for (const Title& t : kTitles)
      if (TColumnEh* c = TDMMnuGrdEh::FindColumn(grid, QLatin1String(t.field))) c->Title.Caption = QString::fromUtf8(t.caption);
  }
  for (const auto& c : grid->Columns) {
    c->Title.TitleButton = true;
    const bool stateColumn = c->FieldName().compare(QLatin1String("STATEDOCCODENAME"), Qt::CaseInsensitive) == 0;
    c->OnGetCellParams = [this, kind, stateColumn](TColumnEh& column, bool, TColCellParamsEh& params) {
      const data::DataSet* set = column.Grid()->DataSet();
      if (!set || !set->Active() || params.Row < 0) return;
      const EDocCellLook look = EDocCellDisplay(kind, rowFacts(kind, params.Row), stateColumn, params.Text);
      if (look.font.isValid()) params.Foreground = look.font;
      if (look.background.isValid()) params.Background = look.background;
    };
    if (stateColumn && kind == EDocGrid::Main)
      c->OnGetText = [](TColumnEh& column, int row, QString& text) {
        const data::DataSet* set = column.Grid()->DataSet();
        if (!set || !set->Active()) return;
        EDocRowFacts none;
        text = EDocCellDisplay(EDocGrid::Main, none, true, text).text;
        (void)row;
      };
  }
  if (kind == EDocGrid::Main) {
    if (TColumnEh* budget = TDMMnuGrdEh::FindColumn(grid, QStringLiteral("BUDGET"))) budget->HideDuplicates = true;
  } else if (TColumnEh* id = TDMMnuGrdEh::FindColumn(grid, QStringLiteral("ID")); id && id->Footer.ValueType == fvtNon) {
    id->Footer.ValueType = fvtCount;
  }
  grid->Columns.EndUpdate();
  grid->OnAfterDrawCell = [this, kind](TDBGridEh& sender, TColumnEh& column, int row, QPainter& painter,
                                       const QRect& rect) {
    if (column.FieldName().compare(QLatin1String("STATEDOCCODENAME"), Qt::CaseInsensitive) != 0) return;
    const data::DataSet* set = sender.DataSet();
    const data::Field* f = column.Field();
    if (!set || !set->Active() || !f) return;
    const EDocCellLook look = EDocCellDisplay(kind, rowFacts(kind, row), true, f->DisplayTextAt(row));
    if (look.overlay.isEmpty()) return;
    painter.fillRect(rect.adjusted(1, 1, -1, -1), look.background.isValid() ? look.background : sender.palette().base().color());
    painter.setPen(look.font.isValid() ? look.font : sender.palette().text().color());
    painter.drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, look.overlay);
  };
}

EDocRowFacts TfrmArchiveECP::rowFacts(EDocGrid kind, int viewRow) {
  data::Query& q = kind == EDocGrid::Main ? ibqMain : ibqEDocItems;
  EDocRowFacts facts = EDocRowFactsAt(q, viewRow, kind);
  // Each row's envelope is read once for its refusal, not once per painted cell.
  QHash<int, bool>& known = kind == EDocGrid::Main ? refusedMain_ : refusedLinked_;
  const data::Field* id = q.FindField(QStringLiteral("ID"));
  const int key = id ? q.ViewValue(viewRow, *id).toInt() : viewRow;
  auto ask = facts.refused;
  facts.refused = [&known, key, ask] {
    const auto at = known.constFind(key);
    if (at != known.constEnd()) return *at;
    const bool refused = ask();
    known.insert(key, refused);
    return refused;
  };
  return facts;
}

// ---- the panel under the row

void TfrmArchiveECP::rowPanelShow() {
  mmSigns->clear();
  mmLog->clear();
  if (!ibqMain.Active() || ibqMain.IsEmpty()) return;
  const QString envelope = ibqMain.FieldByName(QStringLiteral("ECP")).AsString();
  if (!envelope.isEmpty()) {
    // The envelopes are stored in windows-1251.
    QByteArray bytes = win1251::fromUnicode(envelope);
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    QByteArray signs;
    QBuffer dest(&signs);
    dest.open(QIODevice::WriteOnly);
    try {
      DM->Adapter().CSExtractSignsFromXMLEDoc(source, dest);
    } catch (const std::exception& e) {
      logError(QString::fromUtf8(e.what()));
    }
    if (!signs.isEmpty()) {
      signlist::TSignInfo info;
      info.LoadFromBytes(signs);
      if (!info.Signs.count() == 0) {
        QStringList lines;
        info.GetSignLines(lines);
        mmSigns->setPlainText(lines.join(u'\n'));
      }
    }
  }
  mmLog->setPlainText(ibqMain.FieldByName(QStringLiteral("MESSLOG")).AsString());
  // The grid's menu would cover the panel's editors.
  dbgMain->SetPopupMenu(nullptr);
  if (DMMnuGrdEh && DMMnuGrdEh->CurrentGrid == dbgMain) DMMnuGrdEh->CurrentGrid = nullptr;
}

void TfrmArchiveECP::rowPanelHide() {
  if (DMMnuGrdEh && DMMnuGrdEh->CurrentGrid != dbgMain)
    DMMnuGrdEh->AttachGrid(dbgMain, nullptr, nullptr, nullptr, nullptr, QString());
}

// ---- grid services

void TfrmArchiveECP::dbgMainEnter() {
  if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == dbgMain) return;
  DMMnuGrdEh->AttachGrid(
      dbgMain, pmGrid, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
      [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString());
}

void TfrmArchiveECP::dbgEDocItemsEnter() {
  if (!DMMnuGrdEh || DMMnuGrdEh->CurrentGrid == dbgEDocItems) return;
  DMMnuGrdEh->AttachGrid(dbgEDocItems, nullptr, nullptr, nullptr, nullptr, QString());
}

void TfrmArchiveECP::dbgMainDblClick() {
  const bool afterTitle = !lastClickOnCell_;
  lastClickOnCell_ = true;
  if (afterTitle) return;
  auto* copy = findChild<QAction*>(QStringLiteral("acCopyEDoc"));
  if (copy && copy->isEnabled()) copy->trigger();
}

// ---- actions

void TfrmArchiveECP::acSqlFilterUpdate() {
  if (SqlFilterUpdates) TfrmSharedData::acSqlFilterUpdate();
}

void TfrmArchiveECP::acSqlFilterExecute() {
  ibqMain.SetSQL(SavedSQL);
  ParamList.clear();
  TfrmSharedData::acSqlFilterExecute();
}

void TfrmArchiveECP::acItemAddEdocExecute() {
  if (!ibqMain.Active() || ibqMain.IsEmpty()) return;
  QVariantMap params;
  params.insert(QStringLiteral("SetId"), DM->SetId);
  params.insert(QStringLiteral("FinId"), ibqMain.FieldByName(QStringLiteral("FINID")).AsInteger());
  params.insert(QStringLiteral("OwnerId"), DM->GetOwnerId());
  params.insert(QStringLiteral("UserName"), DM->CurrentUserName());
  params.insert(QStringLiteral("Flag"), 1);
  params.insert(QStringLiteral("BDocDate"), TfrmSqlFilter::EmptyDate());
  params.insert(QStringLiteral("EDocDate"), TfrmSqlFilter::EmptyDate());
  params.insert(QStringLiteral("BRegDate"), clock_.now().date());
  params.insert(QStringLiteral("ERegDate"), TfrmSqlFilter::EmptyDate());
  const QString uid = ibqMain.FieldByName(QStringLiteral("UID")).AsString().trimmed();
  params.insert(QStringLiteral("UID"), uid);
  const int kind = ibqMain.FieldByName(QStringLiteral("EDOCCODE")).AsInteger();
  params.insert(QStringLiteral("EDocCode2"), kind);
  params.insert(QStringLiteral("DomenFrom"), -1);
  QStringList chosen;
  if (!SelectEDoc(kind, params, LinkRefusalText(), chosen) || chosen.isEmpty()) return;
  for (const QString& child : chosen) LinkEDocs(uid, child);
  DM->RefreshDataSet(&ibqEDocItems);
  UpdateActions();
}

void TfrmArchiveECP::acItemDelEDocExecute() {
  if (!ibqEDocItems.Active() || ibqEDocItems.IsEmpty() || !ibqMain.Active()) return;
  UnlinkEDocs(ibqMain.FieldByName(QStringLiteral("UID")).AsString().trimmed(),
              ibqEDocItems.FieldByName(QStringLiteral("UID")).AsString().trimmed());
  DM->RefreshDataSet(&ibqEDocItems);
  UpdateActions();
}

void TfrmArchiveECP::UpdateActions() {
  TfrmSharedData::UpdateActions();
  updateRowActions();
  const bool mainRow = ibqMain.Active() && !ibqMain.IsEmpty();
  acItemAddEdoc->setEnabled(mainRow && !ibqMain.FieldByName(QStringLiteral("UID")).AsString().trimmed().isEmpty() &&
                            ibqMain.FieldByName(QStringLiteral("STATEDOCCODE")).AsInteger() != 6);
  const bool linkRow = ibqEDocItems.Active() && !ibqEDocItems.IsEmpty();
  acItemDelEDoc->setEnabled(linkRow && ibqEDocItems.FieldByName(QStringLiteral("STATE")).AsInteger() != 2);
  tbtnItemDel->setEnabled(acItemDelEDoc->isEnabled());
}
