#include "core/ui/option_item.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "core/dm.h"
#include "core/ui/org_picker.h"
#include "core/ui/ui_errors.h"
#include "data/dataset_routines.h"
#include "db/error.h"

namespace {
const QString kBankMask = QStringLiteral("aaa aaa aaa aa;0;_");
const QString kAccountMask = QStringLiteral("aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_");

// The accounts of a treasury office and finance body, for the settings window and the card.
const char kAccountsSql[] =
    "select TREASURYCODE, FINID, BANKCODEPAYER, ACCOUNTPAYER, FROMDATE, TODATE, BUDGET from V_TreasurysAccounts "
    "where TREASURYCODE = :TREASURYCODE and FINID = :FINID and STATECODE = 1 order by FROMDATE";
}  // namespace

// Shared with the settings window: its detail grid lists the same accounts.
void SetUpTreasuryAccounts(data::Query& accounts, TDBGridEh& grid) {
  accounts.Name = QStringLiteral("ibqTreasurysAccounts");
  accounts.Database = &DM->IBDB;
  accounts.Transaction = &DM->IBTransactRead;
  accounts.SetSQL(QString::fromUtf8(kAccountsSql));
  accounts.AfterOpen = [](data::DataSet& ds) {
    const struct {
      const char* field;
      QString label;
      QString mask;
    } labels[] = {{"BANKCODEPAYER", QStringLiteral("Банк"), kBankMask},
                  {"ACCOUNTPAYER", QStringLiteral("Счет"), kAccountMask},
                  {"FROMDATE", QStringLiteral("Дата с"), {}},
                  {"TODATE", QStringLiteral("Дата по"), {}}};
    for (const auto& l : labels)
      if (data::Field* f = ds.FindField(QLatin1String(l.field))) {
        f->SetDisplayLabel(l.label);
        if (!l.mask.isEmpty()) f->SetEditMask(l.mask);
      }
    for (const char* hidden : {"TREASURYCODE", "FINID", "BUDGET"})
      if (data::Field* f = ds.FindField(QLatin1String(hidden))) f->SetVisible(false);
  };
  grid.SetReadOnly(true);
}

// The accounts of the row's office and finance body, all fetched.
void OpenTreasuryAccounts(data::Query& accounts, const data::DataSet& row) {
  accounts.Close();
  const data::Field* code = row.Active() ? row.FindField(QStringLiteral("TREASURYCODE")) : nullptr;
  const data::Field* finId = row.Active() ? row.FindField(QStringLiteral("FINID")) : nullptr;
  accounts.ParamByName(QStringLiteral("TREASURYCODE")).SetValue(code && !row.IsEmpty() ? code->Value() : QVariant());
  accounts.ParamByName(QStringLiteral("FINID")).SetValue(finId && !row.IsEmpty() ? finId->Value() : QVariant());
  accounts.Open();
  accounts.FetchAll();
}

TfrmOptionItem::TfrmOptionItem(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmOptionItem"));
  setWindowTitle(QStringLiteral("Карточка основных настроек"));
  qrOptionItem.Name = QStringLiteral("qrOptionItem");
  qrOptionItem.Database = &DM->IBDB;
  qrOptionItem.Transaction = &DM->IBTransactRead;
  qrOptionItem.SetSQL(QStringLiteral(
      "select ID, FINID, cast(UNN as integer) as UNN, BUDGET, BUDGETNAME, TREASURYCODE, TREASURYUNN, TREASURYNAME, "
      "ORGANIZATION, CRYPTDOC, CRYPTFILE, ENABLE from v_mainoptions where Id = :Id"));
  ibqOptionItem.Name = QStringLiteral("ibqOptionItem");
  ibqOptionItem.Provider = &qrOptionItem;
  ibqOptionItem.InsertSQL = QStringLiteral(
      "insert into MainOptions (UNN, BUDGET, TREASURYCODE, ORGANIZATION) values (:UNN, :BUDGET, :TREASURYCODE, "
      ":ORGANIZATION)");
  ibqOptionItem.ModifySQL = QStringLiteral(
      "update MainOptions set UNN = :UNN, BUDGET = :BUDGET, TREASURYCODE = :TREASURYCODE, ORGANIZATION = :ORGANIZATION "
      "where ID = :OLD_ID");
  ibqOptionItem.DeleteSQL = QStringLiteral("delete from MainOptions where ID = :OLD_ID");
  ibqOptionItem.OnNewRecord = [](data::DataSet& ds) {
    ds.FieldByName(QStringLiteral("UNN")).SetAsString(DM->OwnerUnp);
    ds.FieldByName(QStringLiteral("BUDGET")).SetAsInteger(DM->Budget);
  };
  dsOptionItem.SetDataSet(&ibqOptionItem);

  auto edit = [&](const char* name, const char* field, bool readOnly) {
    auto* e = new TDBEdit(this);
    e->setObjectName(QLatin1String(name));
    e->SetDataSource(&dsOptionItem);
    e->SetDataField(QLatin1String(field));
    e->SetReadOnly(readOnly);
    return e;
  };
  edUNN = edit("edUNN", "UNN", false);
  edUNN->setMaxLength(9);
  edUNN->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edUNN));
  cbBudget = new QComboBox(this);
  cbBudget->setObjectName(QStringLiteral("cbBudget"));
  edTreasuryCode = edit("edTreasuryCode", "TREASURYCODE", false);
  edTreasuryCode->setMaxLength(3);
  edTreasuryCode->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edTreasuryCode));
  edTreasuryUNN = edit("edTreasuryUNN", "TREASURYUNN", true);
  edTreasuryName = edit("edTreasuryName", "TREASURYNAME", true);
  edOrganization = edit("edOrganization", "ORGANIZATION", true);
  spbOrganization = new QToolButton(this);
  spbOrganization->setObjectName(QStringLiteral("spbOrganization"));
  spbOrganization->setText(QStringLiteral("..."));
  chCryptDoc = new TDBCheckBox(QStringLiteral("Право на подпись документов"), this);
  chCryptDoc->setObjectName(QStringLiteral("chCryptDoc"));
  chCryptFile = new TDBCheckBox(QStringLiteral("Право на шифрование файлов"), this);
  chCryptFile->setObjectName(QStringLiteral("chCryptFile"));
  for (TDBCheckBox* c : {chCryptDoc, chCryptFile}) {
    c->SetDataSource(&dsOptionItem);
    c->setEnabled(false);
  }
  chCryptDoc->SetDataField(QStringLiteral("CRYPTDOC"));
  chCryptFile->SetDataField(QStringLiteral("CRYPTFILE"));

  dbgTreasuryAccounts = new TDBGridEh(this);
  dbgTreasuryAccounts->setObjectName(QStringLiteral("dbgTreasuryAccounts"));
  SetUpTreasuryAccounts(ibqTreasurysAccounts, *dbgTreasuryAccounts);
  dsTreasurysAccounts.SetDataSet(&ibqTreasurysAccounts);
  dbgTreasuryAccounts->SetDataSource(&dsTreasurysAccounts);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("УНП:"), edUNN);
  form->addRow(QStringLiteral("Бюджет:"), cbBudget);
  form->addRow(QStringLiteral("Код казн.:"), edTreasuryCode);
  auto* treasury = new QGroupBox(QStringLiteral("Казначейство:"), this);
  auto* treasuryForm = new QFormLayout(treasury);
  treasuryForm->addRow(QStringLiteral("УНП:"), edTreasuryUNN);
  treasuryForm->addRow(QStringLiteral("Наимен.:"), edTreasuryName);
  treasuryForm->addRow(dbgTreasuryAccounts);
  auto* orgRow = new QHBoxLayout;
  orgRow->addWidget(edOrganization, 1);
  orgRow->addWidget(spbOrganization);
  form->addRow(QStringLiteral("Организация:"), orgRow);
  form->addRow(chCryptDoc);
  form->addRow(chCryptFile);
  btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setDefault(true);
  btnDelete = new QPushButton(QStringLiteral("Удалить"), this);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  btnExit = new QPushButton(QStringLiteral("Выход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnDelete);
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(treasury, 1);
  layout->addLayout(buttons);
  resize(520, 460);

  FillIdNameList(DM->ibqBudgetLevel, *cbBudget);
  connect(cbBudget, &QComboBox::activated, this, [this](int index) { BudgetChosen(index); });
  connect(spbOrganization, &QToolButton::clicked, this, [this] {
    if (ibqOptionItem.Active()) SelectOrganization(&ibqOptionItem);
  });
  connect(btnSave, &QPushButton::clicked, this, [this] {
    if (Save()) accept();
  });
  connect(btnDelete, &QPushButton::clicked, this, [this] {
    if (MsgBox(QStringLiteral("Хотите удалить выбранную настройку?"), QStringLiteral("Подтверждение"),
               mb::YESNO | mb::ICONQUESTION) == mb::IDYES)
      DeleteRow();
  });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  dsOptionItem.OnDataChange = [this](data::DataSource&, data::Field* field) {
    if (!field) {
      RowShown();
    } else if (field->FieldName().compare(QLatin1String("BUDGET"), Qt::CaseInsensitive) == 0 && !showing_) {
      // Another budget has other organisations.
      ibqOptionItem.FieldByName(QStringLiteral("ORGANIZATION")).Clear();
    }
    UpdateActions();
  };
  dsOptionItem.OnStateChange = [this](data::DataSource&) { UpdateActions(); };
  UpdateActions();
}

TfrmOptionItem::~TfrmOptionItem() {
  dsOptionItem.SetDataSet(nullptr);
  dsTreasurysAccounts.SetDataSet(nullptr);
}

void TfrmOptionItem::OpenRow(int id) {
  ibqOptionItem.Close();
  qrOptionItem.ParamByName(QStringLiteral("Id")).SetAsInteger(id);
  ibqOptionItem.Open();
  OpenTreasuryAccounts(ibqTreasurysAccounts, ibqOptionItem);
  RowShown();
}

void TfrmOptionItem::NewRow() {
  OpenRow(-1);
  ibqOptionItem.Append();
}

void TfrmOptionItem::RowShown() {
  showing_ = true;
  SelectComboById(*cbBudget, &ibqOptionItem, QStringLiteral("BUDGET"));
  showing_ = false;
}

void TfrmOptionItem::BudgetChosen(int index) {
  if (!ibqOptionItem.Active()) return;
  if (ibqOptionItem.State() == data::DataSetState::Browse) {
    if (ibqOptionItem.IsEmpty()) return;
    ibqOptionItem.Edit();
  }
  data::Field& budget = ibqOptionItem.FieldByName(QStringLiteral("BUDGET"));
  if (index < 0)
    budget.Clear();
  else
    budget.SetAsInteger(cbBudget->itemData(index).toInt());
}

bool TfrmOptionItem::HasChanges() const {
  return ibqOptionItem.Active() &&
         (ibqOptionItem.State() != data::DataSetState::Browse || ibqOptionItem.UpdatesPending());
}

void TfrmOptionItem::UpdateActions() {
  btnSave->setEnabled(HasChanges());
  btnDelete->setEnabled(ibqOptionItem.Active() && !ibqOptionItem.IsEmpty());
}

bool TfrmOptionItem::Save() {
  try {
    if (ibqOptionItem.State() != data::DataSetState::Browse) ibqOptionItem.Post();
    ibqOptionItem.ApplyUpdates(DM->IBTransactWrite);
  } catch (const std::exception& e) {
    MsgBox(ErrorText(e), QString(), mb::ICONERROR);
    UpdateActions();
    return false;
  }
  UpdateActions();
  return true;
}

void TfrmOptionItem::DeleteRow() {
  if (!ibqOptionItem.Active() || ibqOptionItem.IsEmpty()) return;
  ibqOptionItem.Delete();
  if (Save()) accept();
}

bool NewOptionItem() {
  TfrmOptionItem w;
  w.NewRow();
  return w.exec() == QDialog::Accepted;
}

bool EditOptionItem(int id) {
  TfrmOptionItem w;
  w.OpenRow(id);
  return w.exec() == QDialog::Accepted;
}
