#include "contracts/ui/select_contracts_add_info.h"

#include <QActionGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/format.h"
#include "contracts/contract_register_rules.h"
#include "contracts/dm_contracts_add_info.h"
#include "contracts/ui/contract_details.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "data/field.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {


QStringList Replaced(QStringList sql, const QString& what, const QString& with) {
  for (QString& line : sql) {
    const qsizetype at = line.indexOf(what);
    if (at >= 0) {
      line.replace(at, what.size(), with);
      break;
    }
  }
  return sql;
}

QStringList ListText(const QString& name) {
  if (DMContractsAddInfo)
    if (TStringsItem* list = DMContractsAddInfo->ListCol.FindList(name)) return list->List;
  return {};
}

}  // namespace

TfrmSelectContractsAddInfo::TfrmSelectContractsAddInfo(QWidget* owner)
    : TOrvaneForm(owner),
      IBTransact(DM->IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")}) {
  setObjectName(QStringLiteral("frmSelectContractsAddInfo"));
  setWindowTitle(QStringLiteral("Выбор договора"));
  resize(900, 640);
  IBTransact.setAutoCommit(true);
  IBQrTemp.Database = &DM->IBDB;
  IBQrTemp.Transaction = &IBTransact;
  IBList.Name = QStringLiteral("IBList");
  IBList.IBTransaction = &IBTransact;
  IBList.IBQueryTemp = &IBQrTemp;
  IBList.DateFormat = QStringLiteral("DD.MM.YYYY");
  IBList.TimeFormat = QStringLiteral("HH:MI:SS");
  if (DMContractsAddInfo) IBList.SetUseDebug(DMContractsAddInfo->IBList.UseDebug());
  auto add = [this](TSIBSqlItems& parent, const QString& name, data::Query& query, data::MemTable& table) {
    query.Name = QStringLiteral("qr") + name;
    query.Database = &DM->IBDB;
    query.Transaction = &IBTransact;
    TSIBSQLItem* item = parent.Add();
    item->Name = name;
    item->DisplayName = name;
    item->IBDataSet = &query;
    item->SetMemTable(&table);
    item->KeyName = QStringLiteral("ID");
    return item;
  };
  ItemContrView = add(IBList.Items, QStringLiteral("ContrView"), qrView_, MtContrView);
  // The register's contract list, restricted further before it opens.
  ItemContrView->SQL = ListText(QStringLiteral("contrview"));
  ItemContrView->FieldsSettings << QStringLiteral("CONTRACT_PRICE==Сумма=0.00=R==");
  ItemContrView->OnItemBeforeOpen = [this](TSIBSQLItem& it) { viewBeforeOpen(it); };
  ItemContrView->OnItemAfterOpen = [this](TSIBSQLItem&) { followCurrent(); };
  ItemContrView->OnItemScroll = [this](TSIBSQLItem&) { followCurrent(); };
  ItemContrSel = add(IBList.Items, QStringLiteral("ContrSel"), qrSel_, MtContrSel);
  ItemContrSel->SQL = ListText(QStringLiteral("ContrSQL"));
  ItemContrSel->FieldsSettings << QStringLiteral("CONTRACT_PRICE==Сумма=C=R==")
                               << QStringLiteral("PROVIDER_ACCOUNT=aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_=====")
                               << QStringLiteral("PROVIDER_BANKCODE=aaa aaa aaa aa;0;_=====");
  ItemContrSel->OnItemBeforeOpen = [this](TSIBSQLItem& it) { selBeforeOpen(it); };
  ItemContrSel->OnItemAfterOpen = [this](TSIBSQLItem&) { ShowDetailsColors(); };
  ItemContrSelItems = add(ItemContrSel->Items, QStringLiteral("ContrSelItems"), qrSelItems_, MtContrSelItems);
  ItemContrSelItems->SQL = ListText(QStringLiteral("ContrItemsSQL"));
  ItemContrSelItems->MasterId = QStringLiteral("MASTER_ID");
  ItemContrSelItems->FieldsSettings << QStringLiteral("TOTALSUM==Сумма=C=R==");
  ItemContrSelItems->OnItemBeforeOpen = [this](TSIBSQLItem& it) { detailBeforeOpen(it); };
  ItemContrSelItems->OnItemAfterOpen = [this](TSIBSQLItem&) { GrdScores->SumList.RecalcAll(); };
  ItemContrSelPay = add(ItemContrSel->Items, QStringLiteral("ContrSelPay"), qrSelPay_, MtContrSelPay);
  ItemContrSelPay->SQL = ListText(QStringLiteral("ContrPaySQL"));
  ItemContrSelPay->MasterId = QStringLiteral("MASTER_ID");
  ItemContrSelPay->FieldsSettings << QStringLiteral("SUM_PAY==Сумма=C=R==");
  ItemContrSelPay->OnItemBeforeOpen = [this](TSIBSQLItem& it) { detailBeforeOpen(it); };
  ItemContrSelPay->OnItemAfterOpen = [this](TSIBSQLItem&) { GrdPay->SumList.RecalcAll(); };
  DSContrView.SetDataSet(&MtContrView);
  DSContrSel.SetDataSet(&MtContrSel);
  DSContrSelItems.SetDataSet(&MtContrSelItems);
  DSContrSelPay.SetDataSet(&MtContrSelPay);

  ActRefresh = new QAction(QStringLiteral("Обновить"), this);
  ActRefresh->setObjectName(QStringLiteral("ActRefresh"));
  ActFilter = new QAction(QStringLiteral("Фильтр"), this);
  ActFilter->setObjectName(QStringLiteral("ActFilter"));
  ActFilter->setCheckable(true);
  ActFilter->setToolTip(QStringLiteral("Включить фильтр"));
  OnExecute(ActRefresh, [this] { Refresh(); });
  OnExecute(ActFilter, [this] { SwitchFilter(ActFilter->isChecked()); });
  BtnFilter = new QToolButton(this);
  BtnFilter->setObjectName(QStringLiteral("BtnFilter"));
  BtnFilter->setDefaultAction(ActFilter);
  auto* bar = new QToolBar(this);
  bar->addAction(ActRefresh);
  bar->addWidget(BtnFilter);
  bar->addSeparator();
  const struct {
    const char* text;
    void (data::DataSet::*move)();
  } moves[] = {{"|<", &data::DataSet::First}, {"<", &data::DataSet::Prior}, {">", &data::DataSet::Next},
               {">|", &data::DataSet::Last}};
  for (const auto& mv : moves) {
    auto move = mv.move;
    bar->addAction(QLatin1String(mv.text), this, [this, move] {
      if (MtContrView.Active()) (MtContrView.*move)();
    });
  }

  GrdView = new TDBGridEh(this);
  GrdView->setObjectName(QStringLiteral("GrdView"));
  GrdView->SetDataSource(&DSContrView);
  GrdView->SetReadOnly(true);
  GrdView->OnApplyFilter = [](TDBGridEh& g) { TDMMnuGrdEh::FilterMemTable(g); };
  // A double click chooses nothing.
  GrdView->OnDblClick = [](TDBGridEh&) {};
  GrdView->OnTitleBtnClick = [this](TDBGridEh& g, TColumnEh& column) {
    if (!column.Field() || !MtContrView.Active()) return;
    const bool descending = column.Title.SortMarker == smUpEh;
    MtContrView.SortOn(column.FieldName(), descending, true);
    for (const auto& c : g.Columns) c->Title.SortMarker = smNoneEh;
    column.Title.SortMarker = descending ? smDownEh : smUpEh;
    g.Invalidate();
  };
  GrdView->OnEnter = [this](TDBGridEh& g) {
    if (DMMnuGrdEh)
      DMMnuGrdEh->AttachGrid(&g, nullptr,
                             [this](QObject*) {
                               if (ItemContrView->IsOpen(true)) FilterKey = CurrentId;
                               else if (!MtContrView.Filtered()) FilterKey.clear();
                             },
                             [this](QObject*) {
                               if (!FilterKey.isEmpty() && ItemContrView->IsOpen(true))
                                 MtContrView.Locate(QStringLiteral("ID"), FilterKey.toLongLong());
                             },
                             nullptr, QStringLiteral("ID"));
  };
  (new TDBGridEhList(this))->AddGrid(GrdView);
  GrdScores = new TDBGridEh(this);
  GrdScores->setObjectName(QStringLiteral("GrdScores"));
  GrdScores->SetDataSource(&DSContrSelItems);
  GrdPay = new TDBGridEh(this);
  GrdPay->setObjectName(QStringLiteral("GrdPay"));
  GrdPay->SetDataSource(&DSContrSelPay);
  for (TDBGridEh* g : {GrdScores, GrdPay}) g->SetReadOnly(true);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  const ContractDetails details = BuildContractDetails(PageControl1, &DSContrSel, &DSContrView, GrdScores, GrdPay, 30);
  PanelMain = details.panel;
  TabReason = details.reasonTab;
  MemoReason = details.reason;
  EdState = details.state;

  BtnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
  BtnSelect->setObjectName(QStringLiteral("BtnSelect"));
  BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(BtnSelect, &QPushButton::clicked, this, [this] { Select(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });

  auto* menus = new QMenuBar(this);
  menus->addMenu(QStringLiteral("Файл"))->addAction(QStringLiteral("Закрыть"), this, [this] { close(); });
  const FontMenu fonts =
      AddFontMenu(menus->addMenu(QStringLiteral("Вид")), {8, 9, 11}, [this](int size) { SetDialogFontSize(size); });
  NFontSmall = fonts.small;
  NFontMedium = fonts.medium;
  NFontLarge = fonts.large;
  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));

  auto* list = new QWidget(this);
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->addWidget(bar);
  listLayout->addWidget(GrdView, 1);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("Splitter1"));
  split->addWidget(list);
  split->addWidget(PageControl1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnSelect);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menus);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);
}

TfrmSelectContractsAddInfo::~TfrmSelectContractsAddInfo() {
  if (DMMnuGrdEh && DMMnuGrdEh->CurrentGrid == GrdView) DMMnuGrdEh->CurrentGrid = nullptr;
  for (TDBGridEh* g : {GrdView, GrdScores, GrdPay}) g->SetDataSource(nullptr);
  for (TDBEdit* e : findChildren<TDBEdit*>()) e->SetDataSource(nullptr);
  MemoReason->SetDataSource(nullptr);
  for (TSIBSQLItem* item : {ItemContrSelPay, ItemContrSelItems, ItemContrSel, ItemContrView}) item->Close(false);
  IBList.CommitTransaction(false);
}

bool TfrmSelectContractsAddInfo::SelectContract(const QString& excludeId, QString& contrGuid, QString& contrId) {
  contrGuid.clear();
  contrId.clear();
  if (!DM) return false;
  TFormPtr<TfrmSelectContractsAddInfo> dialog = CreateForm<TfrmSelectContractsAddInfo>(nullptr);
  dialog->ExcludeId = excludeId;
  if (dialog->exec() != QDialog::Accepted) return false;
  contrGuid = dialog->SelectedGuid;
  contrId = dialog->CurrentId;
  return !contrGuid.isEmpty();
}

void TfrmSelectContractsAddInfo::viewBeforeOpen(TSIBSQLItem& item) {
  QString condition = QStringLiteral("(c.FINID = :FINID) and (c.UNK = :UNK ) and (c.StateCode in (1, 4, 9))");
  QString logged = QStringLiteral("(c.FINID = ") + QString::number(DM->FinId) + QStringLiteral(") and (c.UNK = ") +
                   QString::number(DM->Organization) + QStringLiteral(" ) and (c.StateCode in (1, 4, 9))");
  bool ok = false;
  const qlonglong exclude = ExcludeId.trimmed().toLongLong(&ok);
  if (ok) {
    condition += QStringLiteral(" and (c.ID <> :EXCLUDE_ID)");
    logged += QStringLiteral(" and (c.ID <> ") + QString::number(exclude) + QLatin1Char(')');
  }
  // Every data set: the condition's first term.
  auto text = [&item](const QString& c) {
    return Replaced(item.SQL, QStringLiteral("1=1"), QStringLiteral(" (c.SETID > 0) and ") + c);
  };
  item.IBDataSet->SetSQL(text(condition));
  item.IBDataSet->ParamByName(QStringLiteral("FINID")).SetValue(DM->FinId);
  item.IBDataSet->ParamByName(QStringLiteral("UNK")).SetValue(DM->Organization);
  if (ok) item.IBDataSet->ParamByName(QStringLiteral("EXCLUDE_ID")).SetValue(exclude);
  item.LoggedSQL = text(logged);
}

void TfrmSelectContractsAddInfo::selBeforeOpen(TSIBSQLItem& item) {
  if (CurrentId.isEmpty()) {
    item.IBDataSet->SetSQL(Replaced(item.SQL, QStringLiteral("1=1"), QStringLiteral(" (ID IS NULL )")));
    item.LoggedSQL = item.IBDataSet->SQL();
    return;
  }
  item.IBDataSet->SetSQL(Replaced(item.SQL, QStringLiteral("1=1"), QStringLiteral(" (ID = :ID )")));
  item.IBDataSet->ParamByName(QStringLiteral("ID")).SetValue(CurrentId.toLongLong());
  item.LoggedSQL = Replaced(item.SQL, QStringLiteral("1=1"), QStringLiteral(" (ID = ") + CurrentId + QStringLiteral(" )"));
}

void TfrmSelectContractsAddInfo::detailBeforeOpen(TSIBSQLItem& item) {
  const bool any = MtContrSel.Active() && !MtContrSel.IsEmpty();
  if (!any) {
    item.IBDataSet->SetSQL(Replaced(item.SQL, QStringLiteral("1=1"), QStringLiteral(" (MASTER_ID IS NULL )")));
    item.LoggedSQL = item.IBDataSet->SQL();
    return;
  }
  const QString key = MtContrSel.FieldByName(QStringLiteral("ID")).AsString();
  item.IBDataSet->SetSQL(Replaced(item.SQL, QStringLiteral("1=1"), QStringLiteral(" (MASTER_ID = :MASTER_ID )")));
  item.IBDataSet->ParamByName(QStringLiteral("MASTER_ID")).SetValue(key.toLongLong());
  item.LoggedSQL = Replaced(item.SQL, QStringLiteral("1=1"), QStringLiteral(" (MASTER_ID = ") + key + QStringLiteral(" )"));
}

void TfrmSelectContractsAddInfo::followCurrent() {
  CurrentId = ItemContrView->IsOpen(true) ? MtContrView.FieldByName(QStringLiteral("ID")).AsString() : QString();
  ItemContrSel->Reopen();
}

void TfrmSelectContractsAddInfo::ShowDetailsColors() {
  const int state = MtContrSel.Active() && !MtContrSel.IsEmpty() ? MtContrSel.FieldByName(QStringLiteral("STATECODE")).AsInteger()
                                                                  : 0;
  const contract_register::Look look = contract_register::PickDetailsLook(state);
  TDMContractsAddInfo::SetPanelColor(PanelMain, look.background);
  TDMContractsAddInfo::SetPanelColor(TabReason, look.background);
  QPalette p = MemoReason->palette();
  p.setColor(QPalette::Base, look.background);
  MemoReason->setPalette(p);
  QPalette s = EdState->palette();
  s.setColor(QPalette::Text, look.font);
  EdState->setPalette(s);
}

void TfrmSelectContractsAddInfo::Select() {
  if (!ItemContrView->IsOpen(true)) return;
  SelectedGuid = MtContrView.FieldByName(QStringLiteral("CONTR_GUID")).AsString();
  accept();
}

void TfrmSelectContractsAddInfo::Refresh() {
  QString sortFields, key = QStringLiteral("-1");
  bool descending = false, caseInsensitive = false;
  if (ItemContrView->IsOpen(true)) {
    sortFields = MtContrView.SortFields;
    descending = MtContrView.SortDescending;
    caseInsensitive = MtContrView.SortCaseInsensitive;
    key = CurrentId;
  }
  MtContrView.DisableControls();
  struct Enable {
    TfrmSelectContractsAddInfo& w;
    ~Enable() {
      w.MtContrView.EnableControls();
      w.GrdView->setFocus();
    }
  } enable{*this};
  ItemContrSel->Close(false);
  IBList.CommitTransaction(false);
  ItemContrView->Reopen();
  if (!sortFields.isEmpty()) MtContrView.SortOn(sortFields, descending, caseInsensitive);
  MtContrView.Locate(QStringLiteral("ID"), key.toLongLong());
  followCurrent();
  for (const auto& c : GrdView->Columns)
    c->Title.SortMarker = !sortFields.isEmpty() && c->FieldName().compare(sortFields, Qt::CaseInsensitive) == 0
                              ? (descending ? smDownEh : smUpEh)
                              : smNoneEh;
}

void TfrmSelectContractsAddInfo::updateFilterButton() {
  const bool on = ActFilter->isChecked();
  if (DM) ActFilter->setIcon(DM->ImgList.Icon(on ? TImageList::kCancelFilter : TImageList::kFilter));
  ActFilter->setToolTip(on ? QStringLiteral("Снять фильтр") : QStringLiteral("Включить фильтр"));
}

void TfrmSelectContractsAddInfo::SwitchFilter(bool on) {
  if (on) {
    TDMContractsAddInfo::ShowGridFilterRow(GrdView, true);
    if (ItemContrView->IsOpen(true)) FilterKey = CurrentId;
    else if (!MtContrView.Filtered()) FilterKey.clear();
    updateFilterButton();
    return;
  }
  TDMContractsAddInfo::ShowGridFilterRow(GrdView, false);
  if (MtContrView.Active()) {
    MtContrView.SetFiltered(false);
    MtContrView.SetFilter(QString());
  }
  if (!FilterKey.isEmpty() && ItemContrView->IsOpen(true)) {
    MtContrView.Locate(QStringLiteral("ID"), FilterKey.toLongLong());
    ActFilter->setChecked(MtContrView.Filtered());
  }
  updateFilterButton();
}

void TfrmSelectContractsAddInfo::UpdateActions() {
  const bool rows = ItemContrView->IsOpen(true);
  BtnSelect->setEnabled(rows);
  ActFilter->setEnabled(rows || (MtContrView.Active() && MtContrView.Filtered()));
  ActRefresh->setEnabled(true);
  HookContractRowColours(GrdView);
  HookContractRowColours(GrdScores, false);
  HookContractRowColours(GrdPay, false);
}

void TfrmSelectContractsAddInfo::SetDialogFontSize(int size) {
  if (DMContractsAddInfo) DMContractsAddInfo->FontSize = size;
  NFontSmall->setChecked(size == 8);
  NFontMedium->setChecked(size == 9);
  NFontLarge->setChecked(size == 11);
  FormStor->WriteInteger(objectName() + QStringLiteral("FontSize"), size);
  FormServices::Instance().SetFontSize(this, size, true);
}

void TfrmSelectContractsAddInfo::FormCreate() {
  FormServices::Instance().InitFormStorage(*FormStor);
  setMinimumSize(640, 480);
  FormatSettings().CurrencyString.clear();
  EnsureContractLayouts();
}

void TfrmSelectContractsAddInfo::FormShow() {
  try {
    ItemContrView->Reopen();
  } catch (const std::exception&) {
    // The data list has reported it; the list stays empty and nothing can be chosen.
  }
  if (DMMnuGrdEh) {
    DMMnuGrdEh->LoadColumns(QStringLiteral("frmSelectContractsAddInfo"), GrdView);
    DMMnuGrdEh->LoadColumns(QStringLiteral("frmSelectContractsAddInfo"), GrdScores);
    DMMnuGrdEh->LoadColumns(QStringLiteral("frmSelectContractsAddInfo"), GrdPay);
  }
  const int size = FormStor->ReadInteger(objectName() + QStringLiteral("FontSize"), 8);
  for (QAction* a : {NFontSmall, NFontMedium, NFontLarge}) a->setChecked(false);
  if (size == 8 || size == 9 || size == 11) SetDialogFontSize(size);
  UpdateActions();
}

void TfrmSelectContractsAddInfo::FormClose() {
  if (DMMnuGrdEh) {
    DMMnuGrdEh->SaveColumns(QStringLiteral("frmSelectContractsAddInfo"), GrdView);
    DMMnuGrdEh->SaveColumns(QStringLiteral("frmSelectContractsAddInfo"), GrdScores);
    DMMnuGrdEh->SaveColumns(QStringLiteral("frmSelectContractsAddInfo"), GrdPay);
  }
  FormStor->SavePlacementQuietly();
  if (MtContrView.Active()) MtContrView.SetFiltered(false);
  ItemContrView->Close(false);
}
