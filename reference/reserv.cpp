#include "reference/reserv.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTcpSocket>
#include <QToolBar>
#include <QUrl>

#include "common/msgbox.h"
#include "common/wait_cursor.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/img_list.h"
#include "core/network_state.h"
#include "framework/ui/dataset_actions.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/field_titles.h"

namespace {

const QString kReservSQL = QStringLiteral(
    "select BUDGETCOST, CHAPTER, UNK, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, GRP, ARTICLE, "
    "SUBARTICLE, ITEM, OSTRELID, DATE_UNLOAD, \"YEAR\", RECID from GIASLTRESERVSUM\n"
    "where /*Filter*/ 1=1 and UNK=:UNK and FinID=:FinID\n"
    "order by CHAPTER, UNK, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, GRP, ARTICLE, SUBARTICLE, ITEM, "
    "OSTRELID, DATE_UNLOAD, \"YEAR\"");
const QString kRequestSQL = QStringLiteral(
    "select DATEASFR, DATEREQUEST, PARCHASEGIASID, REQUESTID, BUDGETCOSTrequest, CANBYRESERVED, OPER, STAT from "
    "V_GIASREQUEST WHERE /*Filter*/ 1=1 and MASTERID = :recID");
const QString kPurchasePath = QStringLiteral("/gias/#/purchase/current/");
const QString kStartPath = QStringLiteral("/gias/#/");

const FieldTitle kReservFields[] = {
    {"BUDGETCOST", "Сумма"},  {"CHAPTER", "Глава"},       {"UNK", "УНК"},         {"SECTION", "Раздел"},
    {"SUBSECTION", "Подраздел"}, {"DVIEW", "Вид"},        {"PARAGRAPH", "Параграф"}, {"PROGRAM", "Программа"},
    {"SUBPROGRAM", "Подпрограмма"}, {"GRP", "Группа"},   {"ARTICLE", "Статья"},   {"SUBARTICLE", "Подстатья"},
    {"ITEM", "Элемент"},      {"OSTRELID", ""},           {"DATE_UNLOAD", "Дата выгрузки"}, {"YEAR", "Год"},
    {"RECID", ""}};
const FieldTitle kRequestFields[] = {
    {"DATEASFR", "Дата получения"}, {"DATEREQUEST", "Дата заявки"}, {"PARCHASEGIASID", "Идентификатор закупки"},
    {"REQUESTID", "Идентификатор заявки"}, {"BUDGETCOSTREQUEST", "Сумма заявки"},
    {"CANBYRESERVED", "Можно зарезервировать"}, {"OPER", "Операция"}, {"STAT", "Состояние"}};

const QColor kSumFooter(255, 255, 235);
const QString kLowerPaneKey = QStringLiteral("LowerPaneHeight");
constexpr int kMinPane = 120;

// A picture of the main data module's image list (of a list of its own without the module).
QIcon icon(int index) {
  static const TImageList own;
  return (DM ? DM->ImgList : own).Icon(index);
}

}  // namespace

QString GiasBaseUrl() {
  QString base = AppIni ? AppIni->ReadString(QStringLiteral("GIAS"), QStringLiteral("BaseUrl"), QString()).trimmed()
                        : QString();
  while (base.endsWith(u'/')) base.chop(1);
  return base;
}

QString GiasPurchaseLink(const QString& baseUrl, const QString& purchaseId) { return baseUrl + kPurchasePath + purchaseId; }

QString GiasStartPage(const QString& baseUrl) { return baseUrl + kStartPath; }

bool PortalProbe::Reachable(const QString& url, int timeoutMs) const {
  const QUrl parsed(url);
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  const int fallback = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("ftp") ? 21 : 80;
  QTcpSocket socket;
  socket.connectToHost(parsed.host(), quint16(parsed.port(fallback)));
  const bool connected = socket.waitForConnected(timeoutMs);
  socket.abort();
  return connected;
}

TfrmReserv::TfrmReserv(QWidget* owner) : TfrmSharedData(owner) {
  setObjectName(QStringLiteral("frmReserv"));
  setWindowTitle(QStringLiteral("Резервирование средств ГИАС"));
  setMinimumSize(432, 398);
  resize(640, 480);
  Probe = &tcpProbe_;
  ibqReserv.Name = QStringLiteral("ibqReserv");
  ibqReserv.SetSQL(kReservSQL);
  ibqReserv.AfterOpen = [](data::DataSet& ds) {
    LabelFields(ds, kReservFields);
    if (data::Field* f = ds.FindField(QStringLiteral("BUDGETCOST"))) f->SetDisplayFormat(QStringLiteral(",0.00"));
  };
  ibqReserv.AfterScroll = [this](data::DataSet&) { openRequests(); };
  ibqRequest.Name = QStringLiteral("ibqRequest");
  ibqRequest.SetSQL(kRequestSQL);
  ibqRequest.AfterOpen = [](data::DataSet& ds) {
    LabelFields(ds, kRequestFields);
    for (const char* name : {"BUDGETCOSTREQUEST", "CANBYRESERVED"})
      if (data::Field* f = ds.FindField(QLatin1String(name))) f->SetDisplayFormat(QStringLiteral(",0.00"));
  };

  // The reservations above; the requests with their own tool bar below.
  splReserv = new QSplitter(Qt::Vertical, this);
  splReserv->setObjectName(QStringLiteral("splReserv"));
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
    const int at = box->indexOf(dbgMain);
    box->removeWidget(dbgMain);
    box->insertWidget(at, splReserv, 1);
    // The status bar stays 2 pixels below the lower pane.
    box->insertSpacing(box->indexOf(StatusBar1), 2);
  }
  splReserv->addWidget(dbgMain);
  pnlRequest = new QWidget(splReserv);
  pnlRequest->setObjectName(QStringLiteral("pnlRequest"));
  auto* lower = new QVBoxLayout(pnlRequest);
  lower->setContentsMargins(0, 0, 0, 0);
  lower->setSpacing(0);
  tbrRequest = new QToolBar(pnlRequest);
  tbrRequest->setObjectName(QStringLiteral("tbrRequest"));
  tbrRequest->setIconSize(QSize(TImageList::kWidth, TImageList::kHeight));
  dbgRequest = new TDBGridEh(pnlRequest);
  dbgRequest->setObjectName(QStringLiteral("dbgRequest"));
  dbgRequest->SetDataSource(&dsRequest);
  dbgRequest->SetReadOnly(true);
  dbgRequest->SetFooterRowCount(1);
  lower->addWidget(tbrRequest);
  lower->addWidget(dbgRequest, 1);
  splReserv->addWidget(pnlRequest);

  auto dataSetAction = [this](TDataSetAction::Kind kind, const char* name, const char* hint, int image) {
    auto* a = new TDataSetAction(kind, &dsRequest, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(QString::fromUtf8(hint));
    a->setIcon(icon(image));
    addAction(a);
    return a;
  };
  acReqFirst = dataSetAction(TDataSetAction::First, "acReqFirst", "Первая запись", TImageList::kFirst);
  acReqPrior = dataSetAction(TDataSetAction::Prior, "acReqPrior", "Предыдущая запись", TImageList::kPrior);
  acReqNext = dataSetAction(TDataSetAction::Next, "acReqNext", "Следующая запись", TImageList::kNext);
  acReqLast = dataSetAction(TDataSetAction::Last, "acReqLast", "Последняя запись", TImageList::kLast);
  auto action = [this](const char* name, const char* caption, int image) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(a->text());
    if (image >= 0) a->setIcon(icon(image));
    addAction(a);
    return a;
  };
  acReqRefresh = action("acReqRefresh", "Обновить", TImageList::kRefresh);
  acReqFind = action("acReqFind", "Найти", TImageList::kFind);
  acReqFilter = action("acReqFilter", "Включить фильтр", TImageList::kFilter);
  acReqFilter->setCheckable(true);
  acReqPrint = action("acReqPrint", "Печатать таблицу", TImageList::kPrint);
  acReqExport = action("acReqExport", "Экспорт данных", TImageList::kSaveTable);
  tbrRequest->addActions({acReqFirst, acReqPrior, acReqNext, acReqLast, acReqRefresh});
  tbrRequest->addSeparator();
  tbrRequest->addActions({acReqFind, acReqFilter, acReqPrint, acReqExport});
  OnExecute(acReqRefresh, [this] { acReqRefreshExecute(); });
  OnExecute(acReqFind, [this] { acReqFindExecute(); });
  OnExecute(acReqFilter, [this] { acReqFilterExecute(); });
  OnExecute(acReqPrint, [this] { acReqPrintExecute(); });
  OnExecute(acReqExport, [this] { acReqExportExecute(); });

  pmLink = new QMenu(this);
  pmLink->setObjectName(QStringLiteral("pmLink"));
  acGoLink = pmLink->addAction(QStringLiteral("Перейти по ссылке"));
  acGoLink->setObjectName(QStringLiteral("acGoLink"));
  acCopyLink = pmLink->addAction(QStringLiteral("Скопировать ссылку в буфер обмена"));
  acCopyLink->setObjectName(QStringLiteral("acCopyLink"));
  OnExecute(acGoLink, [this] { acGoLinkExecute(); });
  OnExecute(acCopyLink, [this] { acCopyLinkExecute(); });
  connect(pmLink, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

  dbgMain->OnEnter = [this](TDBGridEh&) { gridEntered(dbgMain); };
  dbgRequest->OnEnter = [this](TDBGridEh&) { gridEntered(dbgRequest); };
  dbgRequest->OnApplyFilter = [this](TDBGridEh& grid) { onLower([&] { dbgMainApplyFilter(grid); }); };
  connect(splReserv, &QSplitter::splitterMoved, this, [this] { FitPanes(); });
  connect(FS, &FormStorage::saving, this, [this] { savePlacement(); });
}

TfrmReserv::~TfrmReserv() {
  ibqReserv.AfterScroll = nullptr;
  dsRequest.SetDataSet(nullptr);
  SetMainDataSet(nullptr);
}

void TfrmReserv::FormCreate() {
  TfrmSharedData::FormCreate();
  FilterChanged = false;
  GridList->AddGrid(dbgRequest);
  if (DM) {
    for (data::Query* q : {&ibqReserv, &ibqRequest}) {
      q->Database = &DM->IBDB;
      q->Transaction = &DM->IBTransactRead;
    }
  }
  SetMainDataSet(&ibqReserv);
  FormServices::Instance().InitFormStorage(*FS);
  active_ = false;
}

bool TfrmReserv::requestRows() const { return ibqRequest.Active() && !ibqRequest.IsEmpty(); }

void TfrmReserv::openRequests() {
  ibqRequest.Close();
  if (!ibqRequest.Database || !ibqReserv.Active()) return;
  const data::Field* recId = ibqReserv.FindField(QStringLiteral("RECID"));
  ibqRequest.ParamByName(QStringLiteral("recID")).SetValue(recId && !ibqReserv.IsEmpty() ? recId->Value() : QVariant());
  ibqRequest.Open();
  ibqRequest.FetchAll();
  UpdateActions();
}

void TfrmReserv::FormShow() {
  try {
    if (ibqReserv.Database && DM) {
      ibqReserv.Close();
      ibqReserv.ParamByName(QStringLiteral("UNK")).SetAsInteger(DM->Organization);
      ibqReserv.ParamByName(QStringLiteral("FinID")).SetAsInteger(DM->FinId);
      ibqReserv.Open();
      ibqReserv.FetchAll();
    }
    if (DMMnuGrdEh) DMMnuGrdEh->LoadColumns(objectName(), dbgMain);
    prepareColumns(dbgMain);
    openRequests();
    if (DMMnuGrdEh) DMMnuGrdEh->LoadColumns(objectName(), dbgRequest);
    prepareColumns(dbgRequest);
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  TfrmSharedData::FormShow();
  StatusBar1->setVisible(true);
  if (DMMnuGrdEh) {
    DMMnuGrdEh->RestoreGridMerged(this, dbgMain, true, FS);
    DMMnuGrdEh->RestoreGridMerged(this, dbgRequest, true, FS);
  }
  prepareColumns(dbgMain);
  prepareColumns(dbgRequest);
  if (FS) {
    acNumRecord->setChecked(FS->ReadBool(QStringLiteral("Numbers"), acNumRecord->isChecked()));
    if (const int lowerHeight = FS->ReadInteger(kLowerPaneKey, 0); lowerHeight > 0) SetLowerPaneHeight(lowerHeight);
  }
  UpdateActions();
}

void TfrmReserv::prepareColumns(TDBGridEh* grid) {
  if (!grid->DataSet() || !grid->DataSet()->Active()) return;
  if (grid->Columns.DefaultColumns() || grid->Columns.Count() == 0) {
    grid->Columns.BeginUpdate();
    grid->Columns.Clear();
    grid->Columns.RebuildColumns();
    grid->Columns.EndUpdate();
  }
  for (const auto& c : grid->Columns) {
    if (const data::Field* f = c->Field(); f && c->Title.Caption.isEmpty()) c->Title.Caption = f->DisplayLabel();
    if (c->Footer.ValueType == fvtSum) c->Footer.Color = kSumFooter;
  }
}

void TfrmReserv::savePlacement() {
  FS->WriteBool(QStringLiteral("Numbers"), acNumRecord->isChecked());
  FS->WriteInteger(kLowerPaneKey, LowerPaneHeight());
  if (!DMMnuGrdEh) return;
  if (ibqReserv.Active()) DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
  if (ibqRequest.Active()) DMMnuGrdEh->SaveGrid(this, dbgRequest, true, FS);
}

QString TfrmReserv::CurrentLink() const {
  if (!requestRows()) return {};
  return GiasPurchaseLink(GiasBaseUrl(), ibqRequest.FieldByName(QStringLiteral("PARCHASEGIASID")).AsString().trimmed());
}

bool TfrmReserv::askCopy(const QString& firstLine, const QString& link) {
  if (MsgBox(firstLine + QStringLiteral("\r\nСкопировать ссылку в буфер обмена?"), QString(),
             mb::OKCANCEL | mb::ICONQUESTION) != mb::IDOK)
    return false;
  CopyTextToClipboard(link);
  return true;
}

void TfrmReserv::acGoLinkExecute() {
  if (!requestRows()) return;
  const QString link = CurrentLink();
  bool up = false, reachable = false;
  {
    WaitCursor wait;
    up = NetworkIsUp();
    if (up) reachable = Probe && Probe->Reachable(GiasStartPage(GiasBaseUrl()), kProbeTimeoutMs);
  }
  if (!up) {
    askCopy(QStringLiteral("Отсутствует соединение с интернет."), link);
    return;
  }
  if (reachable) {
    // A failure of the desktop to open the link is not reported.
    ShellExecuteFile(link, QString(), QString(), 1);
    return;
  }
  askCopy(QStringLiteral("Нет доступа к серверу ГИАС"), link);
}

void TfrmReserv::acCopyLinkExecute() {
  if (requestRows()) CopyTextToClipboard(CurrentLink());
}

void TfrmReserv::onLower(const std::function<void()>& work) {
  GridList->SetActiveGrid(dbgRequest);
  struct Back {
    TfrmReserv* w;
    ~Back() { w->GridList->SetActiveGrid(w->dbgMain); }
  } back{this};
  work();
}

void TfrmReserv::acReqRefreshExecute() {
  if (DM) DM->RefreshDataSet(&ibqRequest);
  UpdateActions();
}

void TfrmReserv::acRefreshExecute() { acReqRefreshExecute(); }

void TfrmReserv::acReqFindExecute() {
  if (requestRows()) onLower([this] { GridList->Find(); });
}

void TfrmReserv::acReqFilterExecute() {
  if (!requestRows()) {
    syncFilterAction();
    return;
  }
  onLower([this] { GridList->ShowFilterRow(acReqFilter->isChecked()); });
  syncFilterAction();
}

void TfrmReserv::syncFilterAction() {
  const bool shown = dbgRequest->STFilter.Visible();
  acReqFilter->setChecked(shown);
  acReqFilter->setToolTip(shown ? QStringLiteral("Снять фильтр") : QStringLiteral("Включить фильтр"));
  const int image = shown ? TImageList::kCancelFilter : TImageList::kFilter;
  acReqFilter->setIcon(icon(image));
  acReqFilter->setProperty("ImageIndex", image);
}

void TfrmReserv::acReqPrintExecute() {
  if (requestRows()) onLower([this] { GridList->PreviewOriented(windowTitle() + QStringLiteral(" - детализация"), 0); });
}

void TfrmReserv::acReqExportExecute() {
  if (requestRows()) onLower([this] { GridList->ExportToFile(windowTitle() + QStringLiteral(" - детализация")); });
}

void TfrmReserv::acExportExecute() { acReqExportExecute(); }

void TfrmReserv::UpdateActions() {
  TfrmSharedData::UpdateActions();
  const bool rows = requestRows();
  for (QAction* a : {acReqFind, acReqFilter, acReqPrint, acReqExport, acCopyLink}) a->setEnabled(rows);
  acGoLink->setEnabled(rows && NetworkIsUp());
}

void TfrmReserv::gridEntered(TDBGridEh* grid) {
  GridList->SetActiveGrid(grid);
  if (!DMMnuGrdEh) return;
  if (grid == dbgMain) {
    DMMnuGrdEh->AttachGrid(
        grid, nullptr, nullptr, [this](QObject*) { acFilter->setChecked(DMMnuGrdEh->IsFilterRowShown()); },
        [this](QObject*) { acNumRecord->setChecked(DMMnuGrdEh->NNumbers->isChecked()); }, QString());
    return;
  }
  UpdateActions();
  DMMnuGrdEh->AttachGrid(grid, pmLink, nullptr, [this](QObject*) { syncFilterAction(); }, nullptr, QString());
}

int TfrmReserv::LowerPaneHeight() const { return splReserv->sizes().value(1); }

void TfrmReserv::SetLowerPaneHeight(int height) {
  const QList<int> sizes = splReserv->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  splReserv->setSizes({std::max(total - height, 0), height});
}

void TfrmReserv::FitPanes() {
  if (!active_) return;
  if (LowerPaneHeight() < kMinPane) SetLowerPaneHeight(kMinPane);
  if (splReserv->sizes().value(0) < kMinPane)
    SetLowerPaneHeight((height() - tbrRequest->height() - StatusBar1->height() - 25) / 2);
}

void TfrmReserv::resizeEvent(QResizeEvent* event) {
  TfrmSharedData::resizeEvent(event);
  FitPanes();
}

void TfrmReserv::changeEvent(QEvent* event) {
  TfrmSharedData::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) active_ = true;
}

void TfrmReserv::hideEvent(QHideEvent* event) {
  active_ = false;
  TfrmSharedData::hideEvent(event);
}
