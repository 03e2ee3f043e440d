#include "paydocs/form_select_spr.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/logsink.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"

TFormSelectSpr::TFormSelectSpr(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FormSelectSpr"));
  setWindowTitle(QStringLiteral("Выбор из справочника"));
  resize(420, 360);
  ListQrSpr.Add(QStringLiteral("ref_spr"), {QStringLiteral("select id, NAME from Book_REF"), QStringLiteral("order by Name")});
  IBDS.Name = QStringLiteral("IBDS");
  MemT.Name = QStringLiteral("MemT");
  DS.SetDataSet(&MemT);

  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* view = MainMenu1->addMenu(QStringLiteral("Вид"));
  QMenu* font = view->addMenu(QStringLiteral("Шрифт"));
  auto* fonts = new QActionGroup(this);
  auto fontItem = [&](const char* name, const QString& caption, int tag) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    a->setData(tag);
    fonts->addAction(a);
    font->addAction(a);
    connect(a, &QAction::triggered, this, [this, a] { NFont8Click(a); });
    return a;
  };
  NFont8 = fontItem("NFont8", QStringLiteral("Мелкий"), 8);
  NFont10 = fontItem("NFont10", QStringLiteral("Средний"), 10);
  NFont12 = fontItem("NFont12", QStringLiteral("Крупный"), 12);

  Grd = new TDBGridEh(this);
  Grd->setObjectName(QStringLiteral("Grd"));
  Grd->SetReadOnly(true);
  Grd->SetOptions(Grd->Options() | dgRowSelect | dgAlwaysShowSelection);
  Grd->SetOptionsEh(Grd->OptionsEh() | dghShowRecNo | dghRowHighlight | dghHighlightFocus);
  Grd->SetFooterRowCount(1);
  Grd->SetDataSource(&DS);
  connect(Grd->view(), &QTableView::doubleClicked, this, [this] {
    if (MemT.Active() && !MemT.IsEmpty()) accept();
  });

  BtnOk = new QPushButton(QStringLiteral("Выбрать"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  // Enter moves on like Tab; only a click chooses.
  for (QPushButton* b : {BtnOk, BtnCancel}) b->setAutoDefault(false);
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MainMenu1);
  layout->addWidget(Grd, 1);
  layout->addLayout(buttons);

  IBDS.AfterOpen = [this](data::DataSet&) { IBDSAfterOpen(); };

  gridList_ = std::make_unique<TDBGridEhList>();
  if (DM) {
    gridList_->BudgetCode = quint8(DM->Budget);
    gridList_->CurrencyCode = DM->CurrencyCode;
  }
  gridList_->AddGrid(Grd);
  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));
  FormServices::Instance().InitFormStorage(*FormStor);
  connect(FormStor, &FormStorage::saving, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, Grd, true, FormStor);
  });
}

TFormSelectSpr::~TFormSelectSpr() {
  gridList_.reset();
  Grd->SetDataSource(nullptr);
}

void TFormSelectSpr::OpenList(const QString& name) {
  TStringsItem* list = ListQrSpr.FindList(name);
  if (!list) return;
  if (IBDS.Active()) IBDS.Close();
  IBDS.SetSQL(list->List);
  if (DM) {
    IBDS.Database = &DM->IBDB;
    IBDS.Transaction = &DM->IBTransactRead;
  }
  IBDS.Open();
  ListName = name;
  // The rows live on in MemT; the shared read transaction is not held for them.
  IBDS.Close();
}

void TFormSelectSpr::IBDSAfterOpen() {
  MemT.Close();
  MemT.DeleteTable();
  MemT.LoadFromDataSet(IBDS);
  MemT.First();
}

QString TFormSelectSpr::fontKey() const { return objectName() + QStringLiteral("FontSize"); }

int TFormSelectSpr::StoredFontSize() const { return FormStor->ReadInteger(fontKey(), font().pointSize()); }

void TFormSelectSpr::NFont8Click(QAction* item) {
  const int size = item->data().toInt();
  FormServices::Instance().SetFontSize(this, size, true);
  item->setChecked(true);
  try {
    FormStor->WriteInteger(fontKey(), size);
  } catch (const IniFileError& e) {
    // The size is in force; that it could not be kept for next time is no reason to fail.
    LogLine(e.message());
  }
}

void TFormSelectSpr::FormShow() {
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGrid(this, Grd, true, FormStor);
  const int size = StoredFontSize();
  FormServices::Instance().SetFontSize(this, size, true);
  for (QAction* a : {NFont8, NFont10, NFont12}) a->setChecked(a->data().toInt() == size);
}

void TFormSelectSpr::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFormSelectSpr::done(int result) {
  // Closed by its buttons, the picker gets no close event: its place and grid are kept here.
  try {
    FormStor->SaveFormPlacement();
  } catch (const IniFileError& e) {
    LogLine(e.message());
  }
  QDialog::done(result);
}

void TFormSelectSpr::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(event);
}

namespace {
QPointer<TFormSelectSpr> sharedPicker;
}

TFormSelectSpr& SharedSelectSpr() {
  if (!sharedPicker) {
    sharedPicker = new TFormSelectSpr(nullptr);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { delete sharedPicker.data(); });
  }
  // The one picker outlives the windows that use it: each use takes the forms file as it is.
  FormServices::Instance().InitFormStorage(*sharedPicker->FormStor);
  return *sharedPicker;
}
