#include "contracts/ui/contracts_add_info.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

#include "common/file_dialog.h"
#include "common/format.h"
#include "common/logsink.h"
#include "common/message_queue.h"
#include "common/msgbox.h"
#include "common/program_folder.h"
#include "contracts/ui/form_contract_edit.h"
#include "contracts/ui/select_contracts_add_info.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "db/error.h"
#include "framework/db_glue.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"

using namespace contract_register;

TfrmContractsAddInfo* frmContractsAddInfo = nullptr;

namespace {

const QString kCaption = QStringLiteral("Краткая информация об условиях договора");

QVariant KeyOf(const QString& key) {
  bool ok = false;
  const qlonglong id = key.trimmed().toLongLong(&ok);
  return ok ? QVariant(id) : QVariant(key);
}

}  // namespace

TfrmContractsAddInfo::TfrmContractsAddInfo(QWidget* owner) : TOrvaneForm(owner), m_(*DMContractsAddInfo) {
  setObjectName(QStringLiteral("frmContractsAddInfo"));
  setWindowTitle(kCaption);
  resize(1000, 720);
  setSizeGripEnabled(true);
  auto act = [this](QAction*& a, const char* name, const QString& text, const QString& hint = {}) {
    a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) a->setToolTip(hint);
    addAction(a);
  };
  act(AcNew, "AcNew", QStringLiteral("Новый"));
  act(ActEdit, "ActEdit", QStringLiteral("Редактировать"));
  act(ActDelete, "ActDelete", QStringLiteral("Удалить"));
  act(ActCopyKI, "ActCopyKI", QStringLiteral("Дублировать"));
  act(ActCopyKINextYear, "ActCopyKINextYear", QStringLiteral("Дублировать в следующем году"));
  act(ActCreateEDoc, "ActCreateEDoc", QStringLiteral("Создать ЭД"));
  act(ActSaveToXMLFile, "ActSaveToXMLFile", QStringLiteral("Сохранить в файл XML..."));
  act(ActLoadXml, "ActLoadXml", QStringLiteral("Загр. из файла"));
  act(ActShowReestr, "ActShowReestr", QStringLiteral("Реестр ЭД"));
  act(ActRefresh, "ActRefresh", QStringLiteral("Обновить"));
  act(ActSearch, "ActSearch", QStringLiteral("Поиск"));
  act(ActFilter, "ActFilter", QStringLiteral("Фильтр"), QStringLiteral("Включить фильтр"));
  act(ActSaveAsDop, "ActSaveAsDop", QStringLiteral("Сохранить как доп. соглашение"));
  act(ActNewDop, "ActNewDop", QStringLiteral("Добавить"));
  act(ActEditDop, "ActEditDop", QStringLiteral("Редактировать"));
  act(ActDeleteDop, "ActDeleteDop", QStringLiteral("Удалить"));
  act(ActCopyKIDop, "ActCopyKIDop", QStringLiteral("Дублировать"));
  act(ActCopyKIDopNextYear, "ActCopyKIDopNextYear", QStringLiteral("Дублировать в следующем году"));
  act(ActCreateEDocDop, "ActCreateEDocDop", QStringLiteral("Создать ЭД"));
  act(ActSaveDopToXMLFile, "ActSaveDopToXMLFile", QStringLiteral("Сохранить в файл XML..."));
  act(ActShowReestrDop, "ActShowReestrDop", QStringLiteral("Реестр ЭД"));
  act(ActRefreshDop, "ActRefreshDop", QStringLiteral("Обновить"));
  act(ActSearchDop, "ActSearchDop", QStringLiteral("Поиск"));
  act(ActFilterDop, "ActFilterDop", QStringLiteral("Фильтр"), QStringLiteral("Включить фильтр"));
  act(ActSaveAsContr, "ActSaveAsContr", QStringLiteral("Сохранить как договор"));
  act(ActGotoContr, "ActGotoContr", QStringLiteral("Показать договор"));
  act(ActViewDetails, "ActViewDetails", QStringLiteral("Детали"));
  ActFilter->setCheckable(true);
  ActFilterDop->setCheckable(true);
  ActViewDetails->setCheckable(true);
  ActViewDetails->setChecked(true);
  auto* sqlSearch = new QAction(QStringLiteral("Отбор"), this);
  sqlSearch->setObjectName(QStringLiteral("ActSqlSearch"));
  auto* sqlSearchDop = new QAction(QStringLiteral("Отбор"), this);
  sqlSearchDop->setObjectName(QStringLiteral("ActSqlSearchDop"));

  GrdView = new TDBGridEh(this);
  GrdView->setObjectName(QStringLiteral("GrdView"));
  GrdView->SetDataSource(&m_.DSContrView);
  GrdViewDop = new TDBGridEh(this);
  GrdViewDop->setObjectName(QStringLiteral("GrdViewDop"));
  GrdViewDop->SetDataSource(&m_.DSContrViewDop);
  GrdScores = new TDBGridEh(this);
  GrdScores->setObjectName(QStringLiteral("GrdScores"));
  GrdScores->SetDataSource(&m_.DSContrItems);
  GrdPay = new TDBGridEh(this);
  GrdPay->setObjectName(QStringLiteral("GrdPay"));
  GrdPay->SetDataSource(&m_.DSPay);
  for (TDBGridEh* g : {GrdView, GrdViewDop, GrdScores, GrdPay}) g->SetReadOnly(true);
  // A printable character typed into a list opens the search box under the current cell.
  auto* gridList = new TDBGridEhList(this);
  gridList->AddGrid(GrdView);
  gridList->AddGrid(GrdViewDop);
  setUpGrid(GrdView, true);
  setUpGrid(GrdViewDop, true);
  setUpGrid(GrdScores, false);
  setUpGrid(GrdPay, false);
  for (TDBGridEh* g : {GrdView, GrdViewDop}) {
    QPalette p = g->palette();
    p.setColor(QPalette::Base, g == GrdView ? ContractListColor() : AgreementListColor());
    g->setPalette(p);
    g->view()->installEventFilter(this);
  }

  // The drop-downs beside "Дублировать".
  PopupDoubleNextYear = new QMenu(this);
  PopupDoubleNextYear->setObjectName(QStringLiteral("PopupDoubleNextYear"));
  PopupDoubleNextYear->addAction(ActCopyKINextYear);
  PopupDoubleDopNextYear = new QMenu(this);
  PopupDoubleDopNextYear->setObjectName(QStringLiteral("PopupDoubleDopNextYear"));
  PopupDoubleDopNextYear->addAction(ActCopyKIDopNextYear);
  connect(PopupDoubleNextYear, &QMenu::aboutToShow, this,
          [this] { ActCopyKINextYear->setEnabled(NextYearAllowed && hasRows(GrdView)); });
  connect(PopupDoubleDopNextYear, &QMenu::aboutToShow, this,
          [this] { ActCopyKIDopNextYear->setEnabled(NextYearAllowed && hasRows(GrdViewDop)); });
  auto arrow = [this](QToolButton*& b, const char* name, QMenu* menu) {
    b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setArrowType(Qt::DownArrow);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
  };
  arrow(BtnCopyNextYear, "BtnCopyNextYear", PopupDoubleNextYear);
  arrow(BtnCopyDopNextYear, "BtnCopyDopNextYear", PopupDoubleDopNextYear);
  auto filterButton = [this](QToolButton*& b, const char* name, QAction* a) {
    b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setDefaultAction(a);
  };
  filterButton(BtnFilter, "BtnFilter", ActFilter);
  filterButton(BtnFilterDop, "BtnFilterDop", ActFilterDop);

  auto navigator = [this](QToolBar* bar, TDBGridEh* grid) {
    const struct {
      const char* text;
      void (data::DataSet::*move)();
    } moves[] = {{"|<", &data::DataSet::First}, {"<", &data::DataSet::Prior}, {">", &data::DataSet::Next},
                 {">|", &data::DataSet::Last}};
    for (const auto& mv : moves) {
      auto move = mv.move;
      bar->addAction(QLatin1String(mv.text), this, [grid, move] {
        if (data::DataSet* ds = grid->DataSet(); ds && ds->Active()) (ds->*move)();
      });
    }
  };
  auto* barView = new QToolBar(this);
  barView->setObjectName(QStringLiteral("ToolBarView"));
  for (QAction* a : {AcNew, ActEdit, ActDelete, ActCopyKI}) barView->addAction(a);
  barView->addWidget(BtnCopyNextYear);
  for (QAction* a : {ActCreateEDoc, ActSaveToXMLFile, ActLoadXml, ActShowReestr, ActRefresh, ActSearch})
    barView->addAction(a);
  barView->addWidget(BtnFilter);
  barView->addAction(sqlSearch);
  barView->addSeparator();
  navigator(barView, GrdView);
  auto* barDop = new QToolBar(this);
  barDop->setObjectName(QStringLiteral("ToolBarViewDop"));
  for (QAction* a : {ActNewDop, ActEditDop, ActDeleteDop, ActCopyKIDop}) barDop->addAction(a);
  barDop->addWidget(BtnCopyDopNextYear);
  for (QAction* a : {ActCreateEDocDop, ActSaveDopToXMLFile, ActShowReestrDop, ActRefreshDop, ActSearchDop})
    barDop->addAction(a);
  barDop->addWidget(BtnFilterDop);
  barDop->addAction(sqlSearchDop);
  barDop->addSeparator();
  navigator(barDop, GrdViewDop);

  PopupGrdView = new QMenu(this);
  PopupGrdView->setObjectName(QStringLiteral("PopupGrdView"));
  for (QAction* a : {AcNew, ActEdit, ActCopyKI, ActCreateEDoc, ActShowReestr, ActSaveAsDop}) PopupGrdView->addAction(a);
  PopupGrdViewDop = new QMenu(this);
  PopupGrdViewDop->setObjectName(QStringLiteral("PopupGrdViewDop"));
  for (QAction* a : {ActNewDop, ActEditDop, ActCopyKIDop, ActCreateEDocDop, ActShowReestrDop, ActSaveAsContr, ActGotoContr})
    PopupGrdViewDop->addAction(a);
  GrdView->SetPopupMenu(PopupGrdView);
  GrdViewDop->SetPopupMenu(PopupGrdViewDop);

  // The details: four tabs of the current record.
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  const ContractDetails details = BuildContractDetails(PageControl1, &m_.DSContr, &m_.DSContrView, GrdScores, GrdPay, 50);
  PanelMain = details.panel;
  TabReason = details.reasonTab;
  MemoReason = details.reason;
  EdState = details.state;
  LbState = details.stateLabel;
  auto edit = [this](const char* name) { return PanelMain->findChild<TDBEdit*>(QLatin1String(name)); };
  EdCONTRACT_TITLE = edit("EdCONTRACT_TITLE");
  EdCONTRACT_NUM = edit("EdCONTRACT_NUM");
  EdCONTRACT_DATE = edit("EdCONTRACT_DATE");
  EdCONTRACT_EXECUTIONTERM = edit("EdCONTRACT_EXECUTIONTERM");
  EdDays = edit("EdDays");
  EdTypeDays = edit("EdTypeDays");
  EdCONTRACT_PRICE = edit("EdCONTRACT_PRICE");
  EdPAYMENT_PROC = edit("EdPAYMENT_PROC");
  EdRESIDENT = edit("EdRESIDENT");
  EdPROVIDER_UNP = edit("EdPROVIDER_UNP");
  EdPROVIDER_TITLE = edit("EdPROVIDER_TITLE");
  EdPROVIDER_BANKCODE = edit("EdPROVIDER_BANKCODE");
  EdPROVIDER_BANKNAME = edit("EdPROVIDER_BANKNAME");
  EdPROVIDER_ACCOUNT = edit("EdPROVIDER_ACCOUNT");

  auto pane = [this](QToolBar* bar, const QString& caption, TDBGridEh* grid) {
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(bar);
    l->addWidget(new QLabel(caption, w));
    l->addWidget(grid, 1);
    return w;
  };
  SplitterLists = new QSplitter(Qt::Vertical, this);
  SplitterLists->setObjectName(QStringLiteral("SplitterLists"));
  SplitterLists->setChildrenCollapsible(false);
  QWidget* top = pane(barView, QStringLiteral("Договор"), GrdView);
  QWidget* bottom = pane(barDop, QStringLiteral("Доп. соглашение"), GrdViewDop);
  top->setMinimumHeight(130);
  bottom->setMinimumHeight(130);
  SplitterLists->addWidget(top);
  SplitterLists->addWidget(bottom);
  PanelLists = SplitterLists;
  SplitterDetails = new QSplitter(Qt::Vertical, this);
  SplitterDetails->setObjectName(QStringLiteral("SplitterDetails"));
  SplitterDetails->setChildrenCollapsible(false);
  SplitterLists->setMinimumHeight(260);
  PageControl1->setMinimumHeight(120);
  SplitterDetails->addWidget(SplitterLists);
  SplitterDetails->addWidget(PageControl1);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  auto* menus = new QMenuBar(this);
  QMenu* file = menus->addMenu(QStringLiteral("Файл"));
  file->addAction(QStringLiteral("Закрыть"), this, [this] { close(); });
  QMenu* view = menus->addMenu(QStringLiteral("Вид"));
  const FontMenu fonts = AddFontMenu(view, {8, 10, 11}, [this](int size) { SetRegisterFontSize(size); });
  NFontSmall = fonts.small;
  NFontMedium = fonts.medium;
  NFontLarge = fonts.large;
  view->addAction(ActViewDetails);
  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(menus);
  layout->addWidget(SplitterDetails, 1);
  layout->addWidget(StatusBar);

  OnExecute(AcNew, [this] { OpenEditor(EditorMode::NewContract); });
  OnExecute(ActEdit, [this] {
    SyncCurrentRecord(GrdView);
    OpenEditor(EditorMode::EditContract);
    ShowStateColors();
  });
  OnExecute(ActDelete, [this] { DeleteRecord(GrdView); });
  OnExecute(ActCopyKI, [this] { Duplicate(GrdView); });
  OnExecute(ActCopyKINextYear, [this] { DuplicateNextYear(GrdView); });
  OnExecute(ActCreateEDoc, [this] { CreateEDoc(GrdView); });
  OnExecute(ActSaveToXMLFile, [this] { SaveContractToXmlFile(GrdView); });
  OnExecute(ActLoadXml, [this] { LoadFromFiles(); });
  OnExecute(ActShowReestr, [this] { ShowReestr(GrdView); });
  OnExecute(ActRefresh, [this] { Refresh(GrdView); });
  OnExecute(ActSearch, [this] { TDMContractsAddInfo::ShowGridFindDialog(GrdView); });
  OnExecute(ActFilter, [this] { SwitchFilter(GrdView, ActFilter->isChecked()); });
  OnExecute(ActSaveAsDop, [this] { SaveAsAgreement(); });
  OnExecute(sqlSearch, [this] { m_.SearchContracts(); });
  OnExecute(ActNewDop, [this] { NewAgreement(); });
  OnExecute(ActEditDop, [this] {
    SyncCurrentRecord(GrdViewDop);
    OpenEditor(EditorMode::EditAgreement);
    ShowStateColors();
    ResetFormatSettings();
  });
  OnExecute(ActDeleteDop, [this] { DeleteRecord(GrdViewDop); });
  OnExecute(ActCopyKIDop, [this] { Duplicate(GrdViewDop); });
  OnExecute(ActCopyKIDopNextYear, [this] { DuplicateNextYear(GrdViewDop); });
  OnExecute(ActCreateEDocDop, [this] { CreateEDoc(GrdViewDop); });
  OnExecute(ActSaveDopToXMLFile, [this] { SaveContractToXmlFile(GrdViewDop); });
  OnExecute(ActShowReestrDop, [this] { ShowReestr(GrdViewDop); });
  OnExecute(ActRefreshDop, [this] { Refresh(GrdViewDop); });
  OnExecute(ActSearchDop, [this] { TDMContractsAddInfo::ShowGridFindDialog(GrdViewDop); });
  OnExecute(ActFilterDop, [this] { SwitchFilter(GrdViewDop, ActFilterDop->isChecked()); });
  OnExecute(sqlSearchDop, [this] {
    // The agreements found stand alone: neither list keeps a grid filter.
    if (m_.SearchAgreements() != 0) return;
    ClearGridFilter(GrdView);
    ClearGridFilter(GrdViewDop);
  });
  OnExecute(ActSaveAsContr, [this] { SaveAsContract(); });
  OnExecute(ActGotoContr, [this] { GotoContract(); });
  OnExecute(ActViewDetails, [this] { SetDetailsVisible(ActViewDetails->isChecked()); });

  m_.Listener = this;
  frmContractsAddInfo = this;
}

TfrmContractsAddInfo::~TfrmContractsAddInfo() {
  if (m_.Listener == this) m_.Listener = nullptr;
  if (frmContractsAddInfo == this) frmContractsAddInfo = nullptr;
  if (DMMnuGrdEh && DMMnuGrdEh->CurrentGrid && isAncestorOf(DMMnuGrdEh->CurrentGrid)) DMMnuGrdEh->CurrentGrid = nullptr;
  for (TDBGridEh* g : {GrdView, GrdViewDop, GrdScores, GrdPay}) g->SetDataSource(nullptr);
  for (TDBEdit* e : findChildren<TDBEdit*>()) e->SetDataSource(nullptr);
  MemoReason->SetDataSource(nullptr);
}

void TfrmContractsAddInfo::RegisterOpeners() {
  TWindowOpeners::Instance().Register(QStringLiteral("TfrmContractsAddInfo"), [](const QVariantList& args) -> QVariant {
    QWidget* owner = args.isEmpty() ? nullptr : qobject_cast<QWidget*>(args.first().value<QObject*>());
    Open(owner);
    return {};
  });
}

void TfrmContractsAddInfo::Open(QWidget* owner) {
  ResetFormatSettings();
  if (TfrmContractsAddInfo* w = frmContractsAddInfo) {
    if (w->isHidden()) {
      w->show();
      w->Refresh(w->GrdView);
    }
    w->activateWindow();
    w->setFocus();
    return;
  }
  if (!DMContractsAddInfo) return;
  TDMContractsAddInfo& m = *DMContractsAddInfo;
  TFormPtr<TfrmContractsAddInfo> w = CreateForm<TfrmContractsAddInfo>(owner);
  if (m.OpenContractList() < 0) return;
  if (!m.ItemContr->IsOpen(false)) m.RefreshContracts();
  w->ShowStateColors();
  m.RememberCurrentContract();
  w->exec();
}

// ---- the grids

void TfrmContractsAddInfo::setUpGrid(TDBGridEh* grid, bool list) {
  if (list) {
    grid->OnEnter = [this](TDBGridEh& g) { GridEnter(&g); };
    grid->OnDblClick = [this](TDBGridEh& g) {
      const bool contracts = &g == GrdView;
      if (!(contracts ? ContractDblClickAllowed : AgreementDblClickAllowed)) return;
      QAction* a = contracts ? ActEdit : ActEditDop;
      UpdateActions();
      if (a->isEnabled()) a->trigger();
      ResetFormatSettings();
    };
    grid->OnTitleBtnClick = [this](TDBGridEh& g, TColumnEh& column) {
      m_.SortGridByColumn(&g, &column);
      (&g == GrdView ? ContractDblClickAllowed : AgreementDblClickAllowed) = false;
    };
    connect(grid->view(), &QAbstractItemView::pressed, this,
            [this, grid] { (grid == GrdView ? ContractDblClickAllowed : AgreementDblClickAllowed) = true; });
    grid->OnApplyFilter = [](TDBGridEh& g) { TDMMnuGrdEh::FilterMemTable(g); };
  }
  setUpSorting(grid);
}

void TfrmContractsAddInfo::setUpSorting(TDBGridEh* grid) { HookContractRowColours(grid, grid == GrdView || grid == GrdViewDop); }

bool TfrmContractsAddInfo::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == GrdView->view() || watched == GrdViewDop->view())) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::ShiftModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      (key->key() == Qt::Key_Up ? GrdView : GrdViewDop)->setFocus();
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      UpdateActions();
      if (ActEdit->isEnabled()) ActEdit->trigger();
      return true;
    }
  }
  return TOrvaneForm::eventFilter(watched, event);
}

TSIBSQLItem* TfrmContractsAddInfo::itemOf(TDBGridEh* grid) const {
  return grid == GrdViewDop ? m_.ItemContrViewDop : m_.ItemContrView;
}

data::MemTable& TfrmContractsAddInfo::tableOf(TDBGridEh* grid) const {
  return grid == GrdViewDop ? m_.MtContrViewDop : m_.MtContrView;
}

bool TfrmContractsAddInfo::hasRows(TDBGridEh* grid) const { return itemOf(grid)->IsOpen(true); }

QString TfrmContractsAddInfo::currentKey(TDBGridEh* grid) const {
  return hasRows(grid) ? tableOf(grid).FieldByName(QStringLiteral("ID")).AsString() : QString();
}

int TfrmContractsAddInfo::rowState(TDBGridEh* grid) const {
  return hasRows(grid) ? tableOf(grid).FieldByName(QStringLiteral("STATECODE")).AsInteger() : 0;
}

void TfrmContractsAddInfo::enableLists(bool on) {
  for (data::MemTable* t : {&m_.MtContrView, &m_.MtContrViewDop}) {
    if (on) t->EnableControls();
    else t->DisableControls();
  }
}

void TfrmContractsAddInfo::bindStateField(TDBGridEh* grid) {
  EdState->SetDataSource(grid == GrdViewDop ? &m_.DSContrViewDop : &m_.DSContrView);
}

// ---- the current record

void TfrmContractsAddInfo::GridEnter(TDBGridEh* grid) {
  const bool contracts = grid == GrdView;
  if (hasRows(grid)) {
    m_.LastContractId = currentKey(grid);
    m_.DrivingItem = itemOf(grid);
    m_.TimerMode = contracts ? 1 : 2;
    m_.TimerShow.stop();
    m_.ShowDelay.Restart();
    m_.TimerShow.start();
    bindStateField(grid);
  }
  (contracts ? ContractFilterKey : AgreementFilterKey).clear();
  if (DMMnuGrdEh) {
    if (contracts)
      DMMnuGrdEh->AttachGrid(grid, PopupGrdView, [this](QObject*) { BeforeContractFilter(); },
                             [this](QObject*) { AfterContractFilter(); }, nullptr, QStringLiteral("ID"));
    else
      DMMnuGrdEh->AttachGrid(grid, PopupGrdViewDop, [this](QObject*) { BeforeAgreementFilter(); },
                             [this](QObject*) { AfterAgreementFilter(); }, nullptr, QStringLiteral("ID"));
  }
}

void TfrmContractsAddInfo::SyncCurrentRecord(TDBGridEh* grid) {
  if (grid->view()->hasFocus() || grid->hasFocus()) GridEnter(grid);
  else {
    grid->setFocus();
    // A window that is not active gets no focus event: the enter steps run all the same.
    if (!grid->view()->hasFocus() && !grid->hasFocus()) GridEnter(grid);
  }
  m_.TimerMode = grid == GrdView ? 1 : 2;
  m_.SyncCurrentRecord();
}

void TfrmContractsAddInfo::ShowStateColors() {
  if (!m_.ItemContr || !m_.ItemContr->IsOpen(true)) return;
  const Look look = DetailsLook(m_.MtContr.FieldByName(QStringLiteral("STATECODE")).AsInteger());
  TDMContractsAddInfo::SetPanelColor(PanelMain, look.background);
  TDMContractsAddInfo::SetPanelColor(TabReason, look.background);
  for (QWidget* w : std::initializer_list<QWidget*>{MemoReason, GrdScores, GrdPay}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, look.background);
    p.setColor(QPalette::Window, look.background);
    w->setPalette(p);
  }
  QPalette p = EdState->palette();
  p.setColor(QPalette::Text, look.font);
  EdState->setPalette(p);
  QPalette l = LbState->palette();
  l.setColor(QPalette::WindowText, look.font);
  LbState->setPalette(l);
}

void TfrmContractsAddInfo::ContractItemsChanged() {
  GrdScores->SumList.RecalcAll();
  GrdScores->Invalidate();
}

void TfrmContractsAddInfo::ContractPayOpened() {
  GrdPay->SumList.RecalcAll();
  GrdPay->Invalidate();
}

contract_register::RegisterFacts TfrmContractsAddInfo::Facts() const {
  auto list = [this](TDBGridEh* grid) {
    ListFacts f;
    data::MemTable& t = tableOf(grid);
    f.open = itemOf(grid)->IsOpen(false) && t.Active();
    f.rows = f.open ? t.RecordCount() : 0;
    f.state = rowState(grid);
    f.filtered = t.Active() && t.Filtered();
    return f;
  };
  RegisterFacts facts;
  facts.contracts = list(GrdView);
  facts.agreements = list(GrdViewDop);
  facts.recordHasRows = m_.ItemContr->IsOpen(true);
  facts.nextYearAllowed = NextYearAllowed;
  return facts;
}

void TfrmContractsAddInfo::UpdateActions() {
  const RegisterEnabling e = Enabling(Facts());
  const std::pair<QAction*, bool> states[] = {
      {ActEdit, e.edit},
      {ActDelete, e.remove},
      {ActCopyKI, e.copy},
      {ActCopyKINextYear, e.copyNextYear},
      {ActCreateEDoc, e.createEDoc},
      {ActSaveToXMLFile, e.saveToXml},
      {ActLoadXml, e.loadXml},
      {ActShowReestr, e.showRegister},
      {ActRefresh, e.refresh},
      {ActSearch, e.search},
      {ActFilter, e.filter},
      {ActSaveAsDop, e.saveAsAgreement},
      {ActNewDop, e.newAgreement},
      {ActEditDop, e.editAgreement},
      {ActDeleteDop, e.removeAgreement},
      {ActCopyKIDop, e.copyAgreement},
      {ActCopyKIDopNextYear, e.copyAgreementNextYear},
      {ActCreateEDocDop, e.createEDocAgreement},
      {ActSaveDopToXMLFile, e.saveAgreementToXml},
      {ActShowReestrDop, e.showRegisterAgreement},
      {ActRefreshDop, e.refreshAgreement},
      {ActSearchDop, e.searchAgreement},
      {ActFilterDop, e.filterAgreement},
      {ActSaveAsContr, e.saveAsContract},
      {ActGotoContr, e.gotoContract},
  };
  for (const auto& [action, on] : states) action->setEnabled(on);
  BtnCopyNextYear->setEnabled(e.copyNextYear);
  BtnCopyDopNextYear->setEnabled(e.copyAgreementNextYear);
  // Columns made afresh by an open get the colours again.
  for (TDBGridEh* g : {GrdView, GrdViewDop, GrdScores, GrdPay}) setUpSorting(g);
}

// ---- refresh, delete, e-documents

void TfrmContractsAddInfo::Refresh(TDBGridEh* grid) {
  const bool contracts = grid == GrdView;
  data::MemTable& t = tableOf(grid);
  QString sortFields, key = QStringLiteral("-1");
  bool descending = false, caseInsensitive = false;
  if (hasRows(grid)) {
    sortFields = t.SortFields;
    descending = t.SortDescending;
    caseInsensitive = t.SortCaseInsensitive;
    key = currentKey(grid);
  }
  enableLists(false);
  // The lists' controls, the formats, the focus and the sort marker come back on every path.
  struct Restore {
    TfrmContractsAddInfo& w;
    TDBGridEh* grid;
    const QString& sortFields;
    bool descending;
    ~Restore() {
      ResetFormatSettings();
      w.enableLists(true);
      grid->setFocus();
      for (const auto& c : grid->Columns)
        c->Title.SortMarker = !sortFields.isEmpty() && c->FieldName().compare(sortFields, Qt::CaseInsensitive) == 0
                                  ? (descending ? smDownEh : smUpEh)
                                  : smNoneEh;
      grid->Invalidate();
    }
  } restore{*this, grid, sortFields, descending};
  if (m_.MtContr.Active() && m_.MtContr.Editing()) m_.MtContr.Cancel();
  m_.ItemContr->Close(false);
  m_.IBList.CommitTransaction(false);
  try {
    if (contracts) {
      m_.SyncAgreements = false;
      struct On {
        bool& flag;
        ~On() { flag = true; }
      } on{m_.SyncAgreements};
      m_.ItemContrView->Reopen();
    } else {
      m_.TimerMode = 2;
      m_.ItemContrViewDop->Reopen();
    }
  } catch (const db::Error& e) {
    LogError(e.text());
    return;
  }
  if (!t.Active()) return;
  if (!sortFields.isEmpty()) t.SortOn(sortFields, descending, caseInsensitive);
  t.Locate(QStringLiteral("ID"), KeyOf(key));
  if (hasRows(grid)) m_.LastContractId = currentKey(grid);
  m_.DrivingItem = itemOf(grid);
  m_.TimerMode = contracts ? 1 : 2;
  m_.ShowDelay.Restart();
  m_.TimerShow.start();
}

void TfrmContractsAddInfo::DeleteRecord(TDBGridEh* grid) {
  if (!hasRows(grid)) return;
  const bool contracts = grid == GrdView;
  SyncCurrentRecord(grid);
  if (MsgBox(QStringLiteral("Удалить запись?"), QString(), mb::OKCANCEL | mb::ICONINFORMATION) != mb::IDOK) return;
  if (!m_.ItemContr->IsOpen(true)) return;
  // A refused delete keeps the record and its rows; the data list has said why.
  if (!m_.ItemContr->DeleteRecord()) {
    grid->setFocus();
    return;
  }
  data::MemTable& t = tableOf(grid);
  if (t.Active() && !t.IsEmpty()) t.Delete();
  if (hasRows(grid)) {
    m_.LastContractId = currentKey(grid);
    m_.TimerMode = contracts ? 1 : 2;
    m_.ShowDelay.Restart();
    m_.TimerShow.start();
  } else {
    m_.ItemContr->Close(false);
  }
  if (contracts) grid->setFocus();
  else SyncCurrentRecord(grid);
}

void TfrmContractsAddInfo::CreateEDoc(TDBGridEh* grid) {
  if (!hasRows(grid)) return;
  SyncCurrentRecord(grid);
  m_.SetXmlTemplate(m_.ItemContr);
  if (!m_.CreateContractEDoc()) return;
  Refresh(grid);
  if (grid == GrdView) SyncCurrentRecord(GrdView);
}

void TfrmContractsAddInfo::ShowReestr(TDBGridEh* grid) {
  if (!hasRows(grid) || !RegisterState(rowState(grid))) return;
  // The record of the row the user stands on, not the one shown before the row moved.
  SyncCurrentRecord(grid);
  if (!m_.ItemContr->IsOpen(true)) return;
  struct Finally {
    TDMContractsAddInfo& m;
    TDBGridEh* grid;
    ~Finally() {
      m.IBQrTemp.Close();
      m.IBList.CommitTransaction(false);
      grid->setFocus();
    }
  } finally{m_, grid};
  const QString guid = m_.MtContr.FieldByName(QStringLiteral("CONTR_GUID")).AsString();
  int eDocId = 0;
  bool found = false;
  {
    const bool wait = grid == GrdViewDop;
    if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Cursor {
      bool on;
      ~Cursor() {
        if (on) QApplication::restoreOverrideCursor();
      }
    } cursor{wait};
    // The GUID came from a file or an answer: it is a value, and the log shows it quoted.
    if (m_.IBList.UseDebug()) m_.IBList.WriteLog(QStringLiteral("Select id from EDocData where UID = '") + guid + QLatin1Char('\''));
    m_.IBQrTemp.Close();
    m_.IBQrTemp.SetSQL(QStringLiteral("Select id from EDocData where UID = :UID"));
    m_.IBQrTemp.ParamByName(QStringLiteral("UID")).SetAsString(guid);
    TrStart(m_.IBQrTemp.Transaction);
    m_.IBQrTemp.Open();
    found = !m_.IBQrTemp.IsEmpty();
    if (found) eDocId = m_.IBQrTemp.GetField(0)->AsInteger();
    m_.IBQrTemp.Close();
  }
  if (!found) {
    // The e-document is gone: the record is checked again and stored as its check leaves it.
    const bool passed = m_.CheckContract(nullptr, 8);
    if (!m_.MtContr.Editing()) m_.MtContr.Edit();
    m_.MtContr.FieldByName(QStringLiteral("STATECODE")).SetAsInteger(passed ? csChecked : csNew);
    m_.MtContr.Post();
    m_.IBList.SaveItem(m_.ItemContr);
    Refresh(grid);
    MsgBox(QStringLiteral("ЭД отсутствует в базе !!!"), QString(), mb::OK | mb::ICONINFORMATION);
    return;
  }
  m_.ShowContractEDocInRegister(eDocId);
  ResetFormatSettings();
  Refresh(grid);
}

// ---- files

void TfrmContractsAddInfo::SaveContractToXmlFile(TDBGridEh* grid) {
  struct Focus {
    TDBGridEh* grid;
    ~Focus() { grid->setFocus(); }
  } focus{grid};
  if (!m_.ItemContr->IsOpen(true) || m_.MtContr.FieldByName(QStringLiteral("STATECODE")).AsInteger() != csChecked) return;
  if (m_.MtContr.Editing()) m_.MtContr.Post();
  m_.SetXmlTemplate(m_.ItemContr);
  if (XmlFolder.isEmpty() || !QDir(XmlFolder).exists()) XmlFolder = ProgramFolder();
  FileDialogRequest request;
  request.mode = FileDialogRequest::Save;
  request.filter = QStringLiteral("*.xml|*.xml|*.*|*.*");
  request.initialDir = XmlFolder;
  request.fileName = ProposedXmlFileName(XmlFolder, DM ? DM->OwnerUnp : QString());
  request.defaultExt = QStringLiteral("xml");
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen) return;
  const QFileInfo info(chosen->fileName);
  XmlFolder = info.absolutePath();
  FormStor->WriteString(QStringLiteral("SaveDialog.InitialDir"), XmlFolder);
  const QString name = info.suffix().compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0
                           ? info.absoluteFilePath()
                           : QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".xml"));
  if (QFileInfo::exists(name) &&
      MsgBox(QStringLiteral("Файл ") + name + QStringLiteral(" уже существует.") + QStringLiteral("\n\r") +
                 QStringLiteral("Заменить?"),
             QString(), mb::OKCANCEL | mb::ICONWARNING) != mb::IDOK)
    return;
  QString written;
  if (!m_.SaveContractXml(name, true, written, true)) return;
  MsgBox(QStringLiteral("Документ сохранен в файл: ") + QStringLiteral("\r\n") + written, QString(),
         mb::OK | mb::ICONINFORMATION);
}

void TfrmContractsAddInfo::LoadFromFiles() {
  const QString code = DM ? QString::number(DM->TreasuryCode) : QString();
  FileDialogRequest request;
  request.mode = FileDialogRequest::Open;
  request.filter = QStringLiteral("*.") + code + QStringLiteral("|*.") + code + QStringLiteral("|*.*|*.*");
  request.defaultExt = code;
  request.initialDir = LoadFolder;
  request.multiple = true;
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen) {
    GrdView->setFocus();
    return;
  }
  QStringList files = chosen->fileNames;
  if (files.isEmpty() && !chosen->fileName.isEmpty()) files << chosen->fileName;
  if (!files.isEmpty()) {
    LoadFolder = QFileInfo(files.first()).absolutePath();
    FormStor->WriteString(QStringLiteral("OpenDialog.InitialDir"), LoadFolder);
  }
  auto line = [](const QString& text, int kind) {
    MessageQueue.Add(text, kind);
    MessageQueueEvent.SetEvent();
  };
  for (const QString& file : files) {
    line(LoadNoticeLine(file), 2);
    const int result = m_.LoadContractFromFile(file);
    const LoadOutcome outcome = LoadResultOutcome(result);
    line(outcome.line, outcome.kind);
    if (outcome.box) MsgBox(outcome.line, QString(), mb::OK | mb::ICONERROR);
    if (result != 0) continue;
    m_.RememberLoadedContract();
    const QString key = m_.LastContractId;
    TDMContractsAddInfo::ShowGridFilterRow(GrdView, false);
    if (m_.MtContrView.Active()) {
      m_.MtContrView.SetFiltered(false);
      m_.MtContrView.SetFilter(QString());
    }
    ActFilter->setChecked(false);
    AfterContractFilter();
    Refresh(GrdView);
    if (m_.MtContrView.Active()) m_.MtContrView.Locate(QStringLiteral("ID"), KeyOf(key));
    // The list's scroll step: the current record follows the row.
    if (hasRows(GrdView)) {
      m_.LastContractId = currentKey(GrdView);
      m_.DrivingItem = m_.ItemContrView;
      m_.TimerMode = 1;
      m_.ShowDelay.Restart();
      m_.TimerShow.start();
    }
  }
  SyncCurrentRecord(GrdView);
}

// ---- filters

void TfrmContractsAddInfo::updateFilterButton(TDBGridEh* grid) {
  QAction* a = grid == GrdViewDop ? ActFilterDop : ActFilter;
  const bool on = a->isChecked();
  if (DM) a->setIcon(DM->ImgList.Icon(on ? TImageList::kCancelFilter : TImageList::kFilter));
  a->setToolTip(on ? QStringLiteral("Снять фильтр") : QStringLiteral("Включить фильтр"));
}

void TfrmContractsAddInfo::SwitchFilter(TDBGridEh* grid, bool on) {
  const bool contracts = grid == GrdView;
  data::MemTable& t = tableOf(grid);
  if (on) {
    TDMContractsAddInfo::ShowGridFilterRow(grid, true);
    if (contracts) BeforeContractFilter();
    else BeforeAgreementFilter();
    updateFilterButton(grid);
    return;
  }
  TDMContractsAddInfo::ShowGridFilterRow(grid, false);
  if (t.Active()) {
    t.SetFiltered(false);
    t.SetFilter(QString());
  }
  if (contracts) AfterContractFilter();
  else AfterAgreementFilter();
}

void TfrmContractsAddInfo::BeforeContractFilter() {
  if (hasRows(GrdView)) ContractFilterKey = currentKey(GrdView);
  else if (!m_.MtContrView.Active() || !m_.MtContrView.Filtered()) ContractFilterKey.clear();
}

void TfrmContractsAddInfo::BeforeAgreementFilter() {
  if (hasRows(GrdViewDop)) AgreementFilterKey = currentKey(GrdViewDop);
  else if (!m_.MtContrViewDop.Active() || !m_.MtContrViewDop.Filtered()) AgreementFilterKey.clear();
}

void TfrmContractsAddInfo::AfterContractFilter() {
  if (!ContractFilterKey.isEmpty() && hasRows(GrdView)) {
    m_.MtContrView.Locate(QStringLiteral("ID"), KeyOf(ContractFilterKey));
    ActFilter->setChecked(m_.MtContrView.Filtered());
  }
  updateFilterButton(GrdView);
}

void TfrmContractsAddInfo::AfterAgreementFilter() {
  if (!AgreementFilterKey.isEmpty() && hasRows(GrdViewDop))
    m_.MtContrViewDop.Locate(QStringLiteral("ID"), KeyOf(AgreementFilterKey));
  ActFilterDop->setChecked(m_.MtContrViewDop.Active() && m_.MtContrViewDop.Filtered());
  updateFilterButton(GrdViewDop);
}

void TfrmContractsAddInfo::AgreementsOpened() {
  // The agreements of another contract: no filter of the last ones stays.
  TDMContractsAddInfo::ShowGridFilterRow(GrdViewDop, false);
  if (m_.MtContrViewDop.Active() && m_.MtContrViewDop.Filtered()) {
    m_.MtContrViewDop.SetFiltered(false);
    m_.MtContrViewDop.SetFilter(QString());
  }
  AgreementFilterKey.clear();
  AfterAgreementFilter();
}

void TfrmContractsAddInfo::ClearGridFilter(TDBGridEh* grid) {
  TDMContractsAddInfo::ShowGridFilterRow(grid, false);
  data::MemTable& t = tableOf(grid);
  if (t.Active()) {
    t.SetFiltered(false);
    t.SetFilter(QString());
  }
  const bool contracts = grid == GrdView;
  (contracts ? ContractFilterKey : AgreementFilterKey).clear();
  (contracts ? ActFilter : ActFilterDop)->setChecked(false);
  updateFilterButton(grid);
}

// ---- layout, fonts, lifecycle

void TfrmContractsAddInfo::splitPanes() {
  const int height = SplitterDetails->height();
  const PaneSplit s = InitialSplit(height, PageControl1->isVisible());
  SplitterDetails->setSizes({s.listPane, std::max(0, height - s.listPane)});
  SplitterLists->setSizes({s.contractList, std::max(0, s.listPane - s.contractList)});
}

void TfrmContractsAddInfo::SetDetailsVisible(bool visible) {
  ActViewDetails->setChecked(visible);
  PageControl1->setVisible(visible);
  if (!visible) return;
  const PaneSplit s = DetailsShownSplit(height(), StatusBar->height());
  SplitterDetails->setSizes({s.listPane, std::max(0, SplitterDetails->height() - s.listPane)});
  SplitterLists->setSizes({s.contractList, std::max(0, s.listPane - s.contractList)});
}

void TfrmContractsAddInfo::SetRegisterFontSize(int size) {
  m_.FontSize = size;
  NFontSmall->setChecked(size == 8);
  NFontMedium->setChecked(size == 10);
  NFontLarge->setChecked(size == 11);
  QFont f = font();
  f.setPointSize(size);
  setFont(f);
  FormStor->WriteInteger(objectName() + QStringLiteral("FontSize"), size);
  FormServices::Instance().SetFontSize(PageControl1, size, true);
}

void TfrmContractsAddInfo::resizeEvent(QResizeEvent* event) {
  TOrvaneForm::resizeEvent(event);
  const int right = width();
  EdPROVIDER_TITLE->setMaximumWidth(std::max(40, right - EdPROVIDER_TITLE->x() - 10));
  EdCONTRACT_TITLE->setMaximumWidth(std::max(40, right - EdCONTRACT_TITLE->x() - 40));
  EdPAYMENT_PROC->setMaximumWidth(std::max(40, right - EdPAYMENT_PROC->x() - 10));
  for (TDBEdit* e : PanelMain->findChildren<TDBEdit*>())
    if (e->property(kContractFieldTag).toInt() == 1) e->setMaximumWidth(std::max(40, right - e->x() - 40));
  if (Activated) splitPanes();
}

void TfrmContractsAddInfo::showEvent(QShowEvent* event) {
  TOrvaneForm::showEvent(event);
  if (Activated) return;
  FormatSettings().CurrencyString.clear();
  Activated = true;
  splitPanes();
  // The heights the user left last time, when there are any.
  const int lists = FormStor->ReadInteger(QStringLiteral("PanelLists.Height"), 0);
  const int contracts = FormStor->ReadInteger(QStringLiteral("GrdView.Height"), 0);
  if (lists > 0 && lists < SplitterDetails->height())
    SplitterDetails->setSizes({lists, SplitterDetails->height() - lists});
  if (contracts > 0 && contracts < SplitterLists->height())
    SplitterLists->setSizes({contracts, SplitterLists->height() - contracts});
}

void TfrmContractsAddInfo::FormCreate() {
  FormServices::Instance().InitFormStorage(*FormStor);
  setMinimumSize(640, 480);
  FormatSettings().CurrencyString.clear();
  m_.SyncAgreements = true;
  Activated = false;
  ContractDblClickAllowed = AgreementDblClickAllowed = true;
  NextYearAllowed = DM && DM->IBDB.connected() && m_.NextYearExists();
  ActCopyKINextYear->setEnabled(NextYearAllowed);
  ActCopyKIDopNextYear->setEnabled(NextYearAllowed);
  XmlFolder = FormStor->ReadString(QStringLiteral("SaveDialog.InitialDir"));
  LoadFolder = FormStor->ReadString(QStringLiteral("OpenDialog.InitialDir"));
  const int tab = FormStor->ReadInteger(QStringLiteral("PageControl1.ActivePage"), 0);
  if (tab >= 0 && tab < PageControl1->count()) PageControl1->setCurrentIndex(tab);
  SetDetailsVisible(FormStor->ReadInteger(QStringLiteral("ActViewDetails.Checked"), 1) != 0);
  updateFilterButton(GrdView);
  updateFilterButton(GrdViewDop);
  EnsureContractLayouts();
}

void TfrmContractsAddInfo::FormShow() {
  if (DMMnuGrdEh) {
    for (TDBGridEh* g : {GrdView, GrdViewDop, GrdScores, GrdPay}) {
      if (g->DataSet() && g->DataSet()->Active()) DMMnuGrdEh->RestoreGrid(this, g, true, FormStor);
      else DMMnuGrdEh->RestoreGridMerged(this, g, true, FormStor);
    }
  }
  for (TDBGridEh* g : {GrdView, GrdViewDop, GrdScores, GrdPay}) setUpSorting(g);
  const int size = FormStor->ReadInteger(objectName() + QStringLiteral("FontSize"), 8);
  for (QAction* item : {NFontSmall, NFontMedium, NFontLarge}) item->setChecked(false);
  if (size == 8 || size == 10 || size == 11) SetRegisterFontSize(size);
  else m_.FontSize = size;
}

void TfrmContractsAddInfo::FormClose() {
  if (DMMnuGrdEh)
    for (TDBGridEh* g : {GrdView, GrdViewDop, GrdScores, GrdPay}) DMMnuGrdEh->SaveGrid(this, g, true, FormStor);
  FormStor->WriteInteger(QStringLiteral("PageControl1.ActivePage"), PageControl1->currentIndex());
  FormStor->WriteInteger(QStringLiteral("ActViewDetails.Checked"), ActViewDetails->isChecked() ? 1 : 0);
  FormStor->WriteInteger(QStringLiteral("PanelLists.Height"), SplitterDetails->sizes().value(0));
  FormStor->WriteInteger(QStringLiteral("GrdView.Height"), SplitterLists->sizes().value(0));
  FormStor->SavePlacementQuietly();
  if (m_.MtContrView.Active()) m_.MtContrView.SetFiltered(false);
  m_.TimerShow.stop();
  m_.ShowDelay.Stop();
  if (m_.MtContr.Active() && m_.MtContr.Editing()) m_.MtContr.Cancel();
  m_.ItemContrView->Close(false);
  m_.ItemContr->Close(false);
  m_.LastContractId.clear();
  m_.ContractCondition.Clear();
  m_.AgreementCondition.Clear();
  m_.KeepViewSql = false;
}
