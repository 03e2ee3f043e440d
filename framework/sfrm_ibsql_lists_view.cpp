#include "framework/sfrm_ibsql_lists_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "data/dataset_model.h"
#include "framework/sib_sql_list.h"

TSFrmIBSQLListsView::TSFrmIBSQLListsView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SFrmIBSQLListsView"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString());
  resize(565, 371);

  Pnl = new QWidget(this);
  Pnl->setObjectName(QStringLiteral("Pnl"));
  Pnl->setFixedHeight(67);
  SpeedButton1 = new QPushButton(QStringLiteral("Снять фильтр"), Pnl);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton2 = new QPushButton(QStringLiteral("Снять сортировку"), Pnl);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  ComboItems = new QComboBox(Pnl);
  ComboItems->setObjectName(QStringLiteral("ComboItems"));
  LbFilter = new QLabel(Pnl);
  LbFilter->setObjectName(QStringLiteral("LbFilter"));
  auto* top = new QVBoxLayout(Pnl);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton1);
  buttons->addWidget(SpeedButton2);
  buttons->addWidget(ComboItems, 1);
  top->addLayout(buttons);
  top->addWidget(LbFilter);

  RxSplitter1 = new QSplitter(Qt::Horizontal, this);
  RxSplitter1->setObjectName(QStringLiteral("RxSplitter1"));
  Tree = new QTreeWidget(RxSplitter1);
  Tree->setObjectName(QStringLiteral("Tree"));
  Tree->setHeaderHidden(true);
  Grd = new QTableView(RxSplitter1);
  Grd->setObjectName(QStringLiteral("Grd"));
  RxSplitter1->setSizes({201, 364});
  gridModel_ = new data::DataSetModel(this);
  Grd->setModel(gridModel_);
  PopupMenu1 = new QMenu(Grd);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  N1 = PopupMenu1->addAction(QStringLiteral("Сохранить в файл"));
  N1->setObjectName(QStringLiteral("N1"));
  Grd->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grd, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(Grd->viewport()->mapToGlobal(p)); });

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(41);
  auto* bottom = new QHBoxLayout(Panel1);
  bottom->addWidget(new QLabel(QStringLiteral("RecNo:"), Panel1));
  LbRecNo = new QLabel(QStringLiteral("0"), Panel1);
  LbRecNo->setObjectName(QStringLiteral("LbRecNo"));
  bottom->addWidget(LbRecNo);
  bottom->addStretch();
  DBNav = new QWidget(Panel1);
  DBNav->setObjectName(QStringLiteral("DBNav"));
  auto* nav = new QHBoxLayout(DBNav);
  nav->setContentsMargins(0, 0, 0, 0);
  const std::pair<const char*, void (data::DataSet::*)()> moves[] = {
      {"|<", &data::DataSet::First}, {"<", &data::DataSet::Prior}, {">", &data::DataSet::Next}, {">|", &data::DataSet::Last}};
  for (const auto& [label, move] : moves) {
    auto* b = new QToolButton(DBNav);
    b->setText(QString::fromLatin1(label));
    nav->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, m = move] {
      if (navSource_ && navSource_->GetDataSet() && navSource_->GetDataSet()->Active()) (navSource_->GetDataSet()->*m)();
    });
  }
  bottom->addWidget(DBNav);

  SvDlg.mode = FileDialogRequest::Save;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Pnl);
  layout->addWidget(RxSplitter1, 1);
  layout->addWidget(Panel1);

  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

  connect(Tree, &QTreeWidget::currentItemChanged, this, [this] { TreeChange(); });
  connect(ComboItems, &QComboBox::currentIndexChanged, this, [this] { ComboItemsChange(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(gridModel_, &data::DataSetModel::currentRowChanged, this, [this] { GrdDrawDataCell(); });
  connect(gridModel_, &QAbstractItemModel::modelReset, this, [this] { GrdDrawDataCell(); });
  ChooseFileName = [this](const QString& proposed) {
    FileDialogRequest request = SvDlg;
    request.fileName = proposed;
    const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
    return chosen ? chosen->fileName : QString();
  };
}

TSFrmIBSQLListsView::~TSFrmIBSQLListsView() { gridModel_->SetDataSource(nullptr); }

void TSFrmIBSQLListsView::SetList(TSIBSqlList* list) {
  list_ = list;
  const QSignalBlocker b1(ComboItems), b2(Tree);
  ComboItems->clear();
  Tree->clear();
  if (!list) return;
  std::function<void(const TSIBSqlItems&, QTreeWidgetItem*)> add = [&](const TSIBSqlItems& items, QTreeWidgetItem* parent) {
    for (int i = 0; i < items.Count(); ++i) {
      QTreeWidgetItem* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Tree);
      node->setText(0, items[i]->DisplayName);
      if (parent) ComboItems->addItem(items[i]->DisplayName);
      add(items[i]->Items, node);
    }
  };
  add(list->Items, nullptr);
  Tree->expandAll();
  ComboItems->setCurrentIndex(-1);
}

TSIBSQLItem* TSFrmIBSQLListsView::treeItem() const {
  QTreeWidgetItem* node = Tree->currentItem();
  if (!node || !list_) return nullptr;
  TSIBSQLItem* it = nullptr;
  if (list_->ItemRecordCount(node->text(0), &it) < 0) return nullptr;
  return it;
}

void TSFrmIBSQLListsView::bindGrid(data::DataSource* source) {
  gridModel_->SetDataSource(source);
  lastRecNo_ = -1;
  GrdDrawDataCell();
}

void TSFrmIBSQLListsView::TreeChange() {
  if (TSIBSQLItem* it = treeItem()) {
    bindGrid(it->DataSMt());
    navSource_ = it->DataSMt();
    LbFilter->setText(it->MemTable()->Filter());
    lastRecNo_ = -1;
    GrdDrawDataCell();
  } else {
    LbFilter->clear();
    bindGrid(nullptr);
    navSource_ = nullptr;
  }
}

void TSFrmIBSQLListsView::ComboItemsChange() {
  TSIBSQLItem* it = nullptr;
  if (list_ && list_->ItemRecordCount(ComboItems->currentText(), &it) >= 0) bindGrid(it->DataSMt());
  else bindGrid(nullptr);
}

void TSFrmIBSQLListsView::SpeedButton1Click() {
  data::DataSet* ds = gridModel_->dataSet();
  if (ds && ds->Active()) ds->SetFiltered(false);
}

void TSFrmIBSQLListsView::SpeedButton2Click() {
  if (TSIBSQLItem* it = treeItem()) {
    it->MemTable()->SortFields.clear();
    it->MemTable()->ClearSortOptions();
  }
}

void TSFrmIBSQLListsView::N1Click() {
  TSIBSQLItem* it = treeItem();
  if (!it) return;
  const QString file = ChooseFileName ? ChooseFileName(it->DisplayName + QStringLiteral(".stbl")) : QString();
  if (file.isEmpty()) return;
  QString error;
  if (!it->MemTable()->SaveToFile(file, &error)) MsgBox(error, QString(), mb::OK | mb::ICONERROR);
}

void TSFrmIBSQLListsView::GrdDrawDataCell() {
  data::DataSet* ds = gridModel_->dataSet();
  const int recNo = ds && ds->Active() ? ds->RecNo() : 0;
  if (recNo == lastRecNo_) return;
  lastRecNo_ = recNo;
  LbRecNo->setText(QString::number(recNo));
}
