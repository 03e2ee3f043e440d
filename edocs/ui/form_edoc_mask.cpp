#include "edocs/ui/form_edoc_mask.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

#include "core/dm.h"
#include "core/form_services.h"
#include "data/field.h"
#include "db/transaction.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {
// The domain of other parties' e-documents, with which a new card starts, and its mask.
constexpr int kDomainOtherParties = 25000;
}  // namespace

const QString TfrmEDocMask::kSelectSQL =
    QStringLiteral("select ID, EDOCCODE, DOMENCODEFROM, DOMENCODETO, FILEMASK from EDocCard");
const QString TfrmEDocMask::kInsertSQL = QStringLiteral(
    "insert into   EDocCard (EDOCCODE,  DOMENCODEFROM,  DOMENCODETO,  FILEMASK) values (:EDOCCODE,  :DOMENCODEFROM,  "
    ":DOMENCODETO,  :FILEMASK)");
// The kind of a stored card stays as it is.
const QString TfrmEDocMask::kModifySQL = QStringLiteral(
    "update EDocCard set DOMENCODEFROM = :DOMENCODEFROM, DOMENCODETO = :DOMENCODETO, FILEMASK = :FILEMASK where Id = "
    ":OLD_Id");
const QString TfrmEDocMask::kDeleteSQL = QStringLiteral("delete from EDocCard where Id = :OLD_Id");

TfrmEDocMask::TfrmEDocMask(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("frmEDocMask"));
  setWindowTitle(QStringLiteral("Настройка шаблонов карточки ЭД"));

  ibqMaskRead.Name = QStringLiteral("ibqMaskRead");
  ibqMaskRead.SetSQL(kSelectSQL);
  ibdsMask.Name = QStringLiteral("ibdsMask");
  ibdsMask.Provider = &ibqMaskRead;
  ibdsMask.InsertSQL = kInsertSQL;
  ibdsMask.ModifySQL = kModifySQL;
  ibdsMask.DeleteSQL = kDeleteSQL;
  if (DM) {
    ibqMaskRead.Database = &DM->IBDB;
    ibqMaskRead.Transaction = &DM->IBTransactRead;
    data::Field* name = ibdsMask.AddField(QStringLiteral("EDOCNAME"), data::FieldType::String, 255, data::FieldKind::Lookup);
    name->KeyFields = QStringLiteral("EDOCCODE");
    name->LookupKeyFields = QStringLiteral("EDOCCODE");
    name->LookupResultField = QStringLiteral("EDOCNAME");
    name->LookupDataSet = &DM->ibqEDocType;
  }
  ibdsMask.AfterOpen = [this](data::DataSet&) {
    // The columns the table requires, in the user's words.
    const std::pair<const char*, const char*> required[] = {
        {"EDOCCODE", "Вид ЭД"}, {"DOMENCODEFROM", "Домен отправителя"}, {"DOMENCODETO", "Домен получателя"}};
    for (const auto& [field, label] : required) {
      data::Field& f = ibdsMask.FieldByName(QLatin1String(field));
      f.SetRequired(true);
      f.SetDisplayLabel(QString::fromUtf8(label));
    }
    ibdsMask.FieldByName(QStringLiteral("ID")).SetVisible(false);
  };
  ibdsMask.OnNewRecord = [this](data::DataSet&) {
    ibdsMask.FieldByName(QStringLiteral("DOMENCODEFROM")).SetAsInteger(kDomainOtherParties);
    ibdsMask.FieldByName(QStringLiteral("FILEMASK")).SetAsString(QStringLiteral("*.???"));
  };
  dsMask.SetDataSet(&ibdsMask);
  dsMask.OnStateChange = [this](data::DataSource&) { UpdateActions(); };
  dsMask.OnDataChange = [this](data::DataSource&, data::Field*) { UpdateActions(); };

  dbgMask = new TDBGridEh(this);
  dbgMask->setObjectName(QStringLiteral("dbgMask"));
  dbgMask->SetDataSource(&dsMask);
  dbgMask->SetFooterRowCount(1);
  dbgMask->SetOptions(dbgMask->Options() & ~dgConfirmDelete);
  dbgMask->OnEnter = [this](TDBGridEh&) {
    if (DMMnuGrdEh) DMMnuGrdEh->AttachGrid(dbgMask, nullptr, {}, {}, {}, QString());
  };

  DBNavigator = new QToolBar(this);
  DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
  auto navigate = [this](const char* name, const QString& text, const QString& hint) {
    QAction* a = DBNavigator->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    return a;
  };
  acFirst = navigate("acFirst", QStringLiteral("|<"), QStringLiteral("Первая запись"));
  acLast = navigate("acLast", QStringLiteral(">|"), QStringLiteral("Последняя запись"));
  acInsert = navigate("acInsert", QStringLiteral("+"), QStringLiteral("Добавить запись"));
  acDelete = navigate("acDelete", QStringLiteral("−"), QStringLiteral("Удалить запись"));
  OnExecute(acFirst, [this] {
    if (ibdsMask.Active()) ibdsMask.First();
  });
  OnExecute(acLast, [this] {
    if (ibdsMask.Active()) ibdsMask.Last();
  });
  OnExecute(acInsert, [this] {
    if (ibdsMask.Active()) ibdsMask.Insert();
  });
  OnExecute(acDelete, [this] {
    if (ibdsMask.Active() && !ibdsMask.IsEmpty()) ibdsMask.Delete();
  });

  edFileMask = new TDBEdit(this);
  edFileMask->setObjectName(QStringLiteral("edFileMask"));
  edFileMask->SetDataSource(&dsMask);
  edFileMask->SetDataField(QStringLiteral("FILEMASK"));
  cbDomenFrom = new TDBLookupComboBox(this);
  cbDomenFrom->setObjectName(QStringLiteral("cbDomenFrom"));
  cbDomenFrom->SetDataSource(&dsMask);
  cbDomenFrom->SetDataField(QStringLiteral("DOMENCODEFROM"));
  cbDomenTo = new TDBLookupComboBox(this);
  cbDomenTo->setObjectName(QStringLiteral("cbDomenTo"));
  cbDomenTo->SetDataSource(&dsMask);
  cbDomenTo->SetDataField(QStringLiteral("DOMENCODETO"));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Маска файлов:"), edFileMask);
  fields->addRow(QStringLiteral("Домен отправителя:"), cbDomenFrom);
  fields->addRow(QStringLiteral("Домен получателя:"), cbDomenTo);

  btnApply = new QPushButton(QStringLiteral("Применить"), this);
  btnApply->setObjectName(QStringLiteral("btnApply"));
  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnExit = new QPushButton(QStringLiteral("Выход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  for (QPushButton* b : {btnApply, btnOK, btnExit}) b->setAutoDefault(false);
  connect(btnApply, &QPushButton::clicked, this, [this] {
    btnApplyClick();
    UpdateActions();
  });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnApply);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dbgMask, 1);
  layout->addWidget(DBNavigator);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  resize(520, 420);
}

TfrmEDocMask::~TfrmEDocMask() {
  dbgMask->SetDataSource(nullptr);
  edFileMask->SetDataSource(nullptr);
  cbDomenFrom->SetDataSource(nullptr);
  cbDomenTo->SetDataSource(nullptr);
  dsMask.SetDataSet(nullptr);
}

void TfrmEDocMask::OpenTable() {
  if (DM) {
    for (data::Query* list : {&DM->ibqEDocType, &DM->ibqDomen})
      if (!list->Active()) list->Open();
    cbDomenFrom->SetItemsFrom(DM->ibqDomen, QStringLiteral("DOMENCODE"), QStringLiteral("DOMENNAME"));
    cbDomenTo->SetItemsFrom(DM->ibqDomen, QStringLiteral("DOMENCODE"), QStringLiteral("DOMENNAME"));
  }
  ibdsMask.Open();
  setupColumns();
  UpdateActions();
}

void TfrmEDocMask::CloseTable() { ibdsMask.Close(); }

void TfrmEDocMask::setupColumns() {
  dbgMask->Columns.BeginUpdate();
  dbgMask->Columns.Clear();
  TColumnEh* kind = dbgMask->Columns.Add();
  kind->SetFieldName(QStringLiteral("EDOCNAME"));
  kind->Title.Caption = QStringLiteral("Вид ЭД");
  kind->Title.Alignment = data::Alignment::Center;
  kind->SetWidth(300);
  kind->AlwaysShowEditButton = true;
  QStringList names;
  if (DM)
    for (DM->ibqEDocType.First(); !DM->ibqEDocType.Eof(); DM->ibqEDocType.Next())
      names << DM->ibqEDocType.FieldByName(QStringLiteral("EDOCNAME")).AsString();
  kind->PickList = names;
  // The button drops the list down: it opens the cell's editor.
  kind->OnEditButtonClick = [this](TColumnEh&) {
    QTableView* view = dbgMask->view();
    if (view->currentIndex().isValid()) view->edit(view->currentIndex());
  };
  TColumnEh* code = dbgMask->Columns.Add();
  code->SetFieldName(QStringLiteral("EDOCCODE"));
  code->Title.Caption = QStringLiteral("№");
  code->ReadOnly = true;
  code->SetWidth(50);
  code->Footer.ValueType = fvtCount;
  dbgMask->Columns.EndUpdate();
}

bool TfrmEDocMask::btnApplyClick() {
  if (!ibdsMask.Active() || !DM) return false;
  try {
    ibdsMask.CheckBrowseMode();
    ibdsMask.ApplyUpdates(DM->IBTransactWrite);
    if (DM->IBTransactWrite.active()) DM->IBTransactWrite.commit();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
    return false;
  }
  DM->RefreshDataSet(&ibdsMask);
  return true;
}

void TfrmEDocMask::UpdateActions() {
  const bool active = ibdsMask.Active();
  btnApply->setEnabled(active && (ibdsMask.Editing() || ibdsMask.UpdatesPending()));
  acFirst->setEnabled(active && !ibdsMask.IsEmpty());
  acLast->setEnabled(active && !ibdsMask.IsEmpty());
  acInsert->setEnabled(active);
  acDelete->setEnabled(active && !ibdsMask.IsEmpty());
}

bool ShowEDocMaskEditor() {
  TFormPtr<TfrmEDocMask> w = CreateForm<TfrmEDocMask>();
  w->OpenTable();
  const bool ok = w->exec() == QDialog::Accepted;
  w->CloseTable();
  return ok;
}
