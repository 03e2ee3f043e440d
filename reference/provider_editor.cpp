#include "reference/provider_editor.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "common/colour.h"
#include "common/format.h"
#include "common/msgbox.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/shared_sql.h"
#include "db/error.h"
#include "db/statement.h"
#include "framework/db_edit.h"
#include "framework/edit_mask.h"
#include "framework/sib_sql_list.h"
#include "framework/ui/dataset_actions.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/default_layouts.h"

const QString kBankCodeMask = QStringLiteral("aaa aaa aaa aa;0;_");
const QString kAccountMask = QStringLiteral("aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_");

namespace {

const char* const kProviderSelect = "select ProviderCode, UnnCode, SocialSecurityAccount, Name from Providers where ProviderCode = :ProviderCode";
const char* const kAccountsSelect =
    "select PA.Id, PA.ProviderCode, PA.BankCodeProvider, PA.ACCOUNTPROVIDER, PA.Assignment, PA.AccountState "
    "from ProvidersAccount PA where PA.ProviderCode = :ProviderCode";

QString withoutBlanks(QString text) {
  text.remove(u' ');
  return text.trimmed();
}

}  // namespace

ProviderEnterAction ProviderEnterRule(const QString& numberText, int loadedNumber, bool numberFocused, bool gridActive) {
  const QString loaded = loadedNumber > 0 ? QString::number(loadedNumber) : QString();
  if (numberText.trimmed() != loaded || gridActive) {
    if (!numberFocused) return ProviderEnterAction::LeaveKey;
    return numberText.trimmed().isEmpty() ? ProviderEnterAction::NewProvider : ProviderEnterAction::Load;
  }
  return ProviderEnterAction::NextControl;
}

QColor AccountRowBackground(int recNo, const QColor& gridColour) {
  if (recNo % 2 == 0) return QColor();
  return ColorFromBGR(BlendColors(ColorToBGR(gridColour), 0xF8F8F8, 5));
}

TfrmProvider::TfrmProvider(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("frmProvider"));
  setWindowTitle(QStringLiteral("Поставщик"));
  EnsureReferenceLayouts();
  setWindowFlag(Qt::Tool);
  resize(520, 360);

  qrProvider.Name = QStringLiteral("qrProvider");
  qrProvider.SetSQL(QString::fromUtf8(kProviderSelect));
  ibdsProvider.Name = QStringLiteral("ibdsProvider");
  ibdsProvider.Provider = &qrProvider;
  ibdsProvider.ModifySQL = QStringLiteral("update Providers set UnnCode = :UnnCode, Name = :Name, State = 0 where ProviderCode = :OLD_ProviderCode");
  qrAccounts.Name = QStringLiteral("qrAccounts");
  qrAccounts.SetSQL(QString::fromUtf8(kAccountsSelect));
  ibdsAccounts.Name = QStringLiteral("ibdsAccounts");
  ibdsAccounts.Provider = &qrAccounts;
  ibdsAccounts.ModifySQL = QStringLiteral(
      "update ProvidersAccount set BankCodeProvider = :BankCodeProvider, AccountProvider = :AccountProvider, "
      "Assignment = :Assignment, AccountState = :AccountState where Id = :OLD_Id");
  // The window has no further information of an account: it goes in as null, and the database
  // gives the Id.
  ibdsAccounts.InsertSQL = QStringLiteral(
      "insert into ProvidersAccount (ProviderCode, BankCodeProvider, AccountProvider, Assignment, AccountState, AdditionalInfo) "
      "values (:ProviderCode, :BankCodeProvider, :AccountProvider, :Assignment, :AccountState, null)");
  ibdsAccounts.DeleteSQL = QStringLiteral("delete from ProvidersAccount where Id = :OLD_Id");
  if (DM) {
    for (data::Query* q : {&qrProvider, &qrAccounts}) {
      q->Database = &DM->IBDB;
      q->Transaction = &DM->IBTransactRead;
    }
    trEdit = std::make_unique<db::Transaction>(DM->IBDB, QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                                                      QStringLiteral("nowait")});
  }
  ibdsAccounts.BeforeOpen = [this](data::DataSet&) {
    const data::Field* code = ibdsProvider.Active() ? ibdsProvider.FindField(QStringLiteral("PROVIDERCODE")) : nullptr;
    qrAccounts.ParamByName(QStringLiteral("ProviderCode")).SetValue(code && !ibdsProvider.IsEmpty() ? code->Value() : QVariant(providerParam_));
  };
  ibdsAccounts.AfterOpen = [this](data::DataSet& ds) {
    for (const char* name : {"BANKCODEPROVIDER", "ACCOUNTPROVIDER"})
      if (data::Field* f = ds.FindField(QLatin1String(name))) f->SetRequired(true);
    if (data::Field* f = ds.FindField(QStringLiteral("BANKCODEPROVIDER"))) f->SetEditMask(kBankCodeMask);
    if (data::Field* f = ds.FindField(QStringLiteral("ACCOUNTPROVIDER"))) f->SetEditMask(kAccountMask);
    setupAccountColumns();
  };
  ibdsAccounts.OnNewRecord = [this](data::DataSet& ds) {
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(--NewAccountId);
    ds.FieldByName(QStringLiteral("PROVIDERCODE")).SetAsInteger(loadedNumber());
    ds.FieldByName(QStringLiteral("ACCOUNTSTATE")).SetAsInteger(0);
  };

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  acNew = ToolBar1->addAction(QStringLiteral("Новый"));
  acNew->setObjectName(QStringLiteral("acNew"));
  acNew->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
  acNew->setToolTip(QStringLiteral("Новый поставщик"));
  acSave = ToolBar1->addAction(QStringLiteral("Сохранить"));
  acSave->setObjectName(QStringLiteral("acSave"));
  acSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  acSave->setToolTip(QStringLiteral("Сохранить поставщика"));
  OnExecute(acNew, [this] { NewProvider(); });
  OnExecute(acSave, [this] { Save(); });

  auto* fields = new QGridLayout;
  edNumber = new QLineEdit(this);
  edNumber->setObjectName(QStringLiteral("edNumber"));
  edName = new TDBEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  edName->SetDataSource(&dsProvider);
  edName->SetDataField(QStringLiteral("NAME"));
  edUnp = new TDBEdit(this);
  edUnp->setObjectName(QStringLiteral("edUnp"));
  edUnp->SetDataSource(&dsProvider);
  edUnp->SetDataField(QStringLiteral("UNNCODE"));
  const struct {
    const char* caption;
    QWidget* edit;
  } rows[] = {{"&Номер:", edNumber}, {"Н&азв:", edName}, {"&УНП:", edUnp}};
  int r = 0;
  for (const auto& row : rows) {
    auto* label = new QLabel(QString::fromUtf8(row.caption), this);
    label->setBuddy(row.edit);
    fields->addWidget(label, r, 0);
    fields->addWidget(row.edit, r++, 1);
  }
  lbAccounts = new QLabel(QStringLiteral("&Счета"), this);
  lbAccounts->setObjectName(QStringLiteral("lbAccounts"));
  dbgAccounts = new TDBGridEh(this);
  dbgAccounts->setObjectName(QStringLiteral("dbgAccounts"));
  dbgAccounts->SetDataSource(&dsAccounts);
  lbAccounts->setBuddy(dbgAccounts);
  DBNavigator = new QToolBar(this);
  DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
  const struct {
    TDataSetAction::Kind kind;
    const char* caption;
    const char* hint;
    TDataSetAction** action;
  } nav[] = {{TDataSetAction::Insert, "+", "Добавить детальную строку", &acAccInsert},
             {TDataSetAction::Delete, "−", "Удалить детальную строку", &acAccDelete},
             {TDataSetAction::Post, "✓", "Сохранить изменения в текущей строке", &acAccPost},
             {TDataSetAction::Cancel, "✗", "Отменить изменения в текущей строке", &acAccCancel}};
  for (const auto& n : nav) {
    *n.action = new TDataSetAction(n.kind, &dsAccounts, DBNavigator);
    (*n.action)->setText(QString::fromUtf8(n.caption));
    (*n.action)->setToolTip(QString::fromUtf8(n.hint));
    DBNavigator->addAction(*n.action);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ToolBar1);
  layout->addLayout(fields);
  layout->addWidget(lbAccounts);
  layout->addWidget(DBNavigator);
  layout->addWidget(dbgAccounts, 1);

  FS = new FormStorage(this);
  dbgAccounts->OnEnter = [this](TDBGridEh&) {
    if (DMMnuGrdEh) DMMnuGrdEh->AttachGrid(dbgAccounts, nullptr, nullptr, nullptr, nullptr, QString());
  };
  dbgAccounts->OnApplyFilter = [](TDBGridEh& grid) { TDMMnuGrdEh::ApplyGridFilter(grid); };
  connect(FS, &FormStorage::saving, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgAccounts, true, FS);
  });
}

TfrmProvider::~TfrmProvider() {
  if (trEdit && trEdit->active()) {
    try {
      trEdit->rollback();
    } catch (...) {
    }
  }
}

bool TfrmProvider::Execute(int providerCode) {
  auto editor = CreateForm<TfrmProvider>();
  editor->SetProviderParam(providerCode);
  editor->exec();
  return editor->Saved;
}

void TfrmProvider::FormCreate() {
  FormServices::Instance().InitFormStorage(*FS);
  LocateAccount.clear();
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TfrmProvider::SetProviderParam(int providerCode) {
  providerParam_ = providerCode;
  ibdsProvider.Close();
}

int TfrmProvider::ProviderParam() const { return providerParam_; }

void TfrmProvider::FormShow() {
  closing_ = false;
  try {
    if (DM && !DM->ibqBanks.Active()) DM->ibqBanks.Open();
    if (providerParam_ <= 0) NewProvider();
    else LoadProvider(providerParam_);
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGridMerged(this, dbgAccounts, true, FS);
  setupAccountColumns();
}

int TfrmProvider::loadedNumber() const {
  const data::Field* code = ibdsProvider.Active() && !ibdsProvider.IsEmpty() ? ibdsProvider.FindField(QStringLiteral("PROVIDERCODE")) : nullptr;
  return code ? code->AsInteger() : (providerParam_ > 0 ? providerParam_ : 0);
}

bool TfrmProvider::LoadProvider(int providerCode) {
  ibdsAccounts.Close();
  ibdsProvider.Close();
  providerParam_ = providerCode;
  qrProvider.ParamByName(QStringLiteral("ProviderCode")).SetAsInteger(providerCode);
  ibdsProvider.Open();
  edNumber->setText(providerCode > 0 ? QString::number(providerCode) : QString());
  edUnp->setMaxLength(9);
  ibdsAccounts.Open();
  setWindowTitle(QStringLiteral("Поставщик"));
  if (!ibdsAccounts.IsEmpty() && !LocateAccount.isEmpty())
    ibdsAccounts.Locate(QStringLiteral("ACCOUNTPROVIDER"), LocateAccount);
  return !ibdsProvider.IsEmpty();
}

void TfrmProvider::NewProvider() {
  if (!trEdit) return;
  if (!trEdit->active()) trEdit->start();
  int number = 0;
  try {
    db::Statement st(*trEdit, QStringLiteral("EXECUTE PROCEDURE PROVIDER_GETNEWNUMBER"));
    st.execute();
    number = st.field(QStringLiteral("RESULT")).asInt();
    trEdit->commit();
  } catch (...) {
    if (trEdit->active()) trEdit->rollback();
    throw;
  }
  LoadProvider(number);
  setWindowTitle(QStringLiteral("Новый поставщик"));
  edNumber->setFocus();
}

void TfrmProvider::setupAccountColumns() {
  if (!ibdsAccounts.Active()) return;
  LabelFieldsByLayout(ibdsAccounts, TDMMnuGrdEh::GetFormKey(this) + u'_' + dbgAccounts->objectName());
  if (dbgAccounts->Columns.DefaultColumns()) dbgAccounts->Columns.RebuildColumns();
  for (const auto& c : dbgAccounts->Columns) {
    const QString name = c->FieldName().toUpper();
    if (const data::Field* f = c->Field(); f && c->Title.Caption.isEmpty()) c->Title.Caption = f->DisplayLabel();
    if (name == QLatin1String("ACCOUNTSTATE")) {
      c->Checkboxes = true;
      c->KeyList = QStringList{QStringLiteral("1"), QStringLiteral("0")};
      c->Title.Caption = QStringLiteral("Закрыт");
    }
    if (name == QLatin1String("BANKCODEPROVIDER") || name == QLatin1String("ACCOUNTPROVIDER")) {
      const QString mask = name == QLatin1String("BANKCODEPROVIDER") ? kBankCodeMask : kAccountMask;
      c->OnGetText = [mask](TColumnEh&, int, QString& text) {
        if (!text.contains(u' ')) text = FormatMaskText(mask, text);
      };
      const bool bank = name == QLatin1String("BANKCODEPROVIDER");
      c->OnUpdateData = [this, bank](TColumnEh&, QString& text, QVariant&, bool&, bool&) {
        if (bank) bankCodeTyped(text);
        else accountTyped(text);
      };
    }
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) {
      if (params.Row < 0 || !ibdsAccounts.Active()) return;
      const QColor back = AccountRowBackground(params.Row + 1, dbgAccounts->palette().base().color());
      if (back.isValid()) params.Background = back;
      const data::Field* state = ibdsAccounts.FindField(QStringLiteral("ACCOUNTSTATE"));
      if (!state) return;
      params.Foreground = ibdsAccounts.ViewValue(params.Row, *state).toInt() == 0 ? QColor(0, 128, 0) : QColor(Qt::black);
    };
  }
}

void TfrmProvider::bankCodeTyped(QString& text) {
  text = withoutBlanks(text);
  if (text.size() != 3 || !DM) return;
  SettingBankText = true;
  QString full;
  DM->FindBankCode(text, full);
  if (!full.isEmpty()) text = full.trimmed();
  SettingBankText = false;
}

void TfrmProvider::accountTyped(QString& text) {
  text = withoutBlanks(text);
  const QString bank = ibdsAccounts.FieldByName(QStringLiteral("BANKCODEPROVIDER")).AsString();
  if (!CheckBankAccount(bank, text)) throw data::DataError(QStringLiteral("Недопустимый номер счета."));
}

bool TfrmProvider::Modified() const {
  for (const data::CachedDataSet* ds : {&ibdsProvider, &ibdsAccounts})
    if (ds->Active() && (ds->UpdatesPending() || ds->Editing())) return true;
  return false;
}

void TfrmProvider::UpdateActions() { acSave->setEnabled(Modified()); }

void TfrmProvider::failAt(QWidget* control, const QString& message) {
  if (control && control->isVisible()) control->setFocus();
  MsgBox(message, QString(), mb::OK | mb::ICONERROR);
}

QString TfrmProvider::checkAccountRow(int socialAccount) {
  const QString bank = ibdsAccounts.FieldByName(QStringLiteral("BANKCODEPROVIDER")).AsString().trimmed();
  const QString account = ibdsAccounts.FieldByName(QStringLiteral("ACCOUNTPROVIDER")).AsString().trimmed();
  if (bank.isEmpty() || account.isEmpty()) return QStringLiteral("Необходимо задать банк и счет.");
  if (!CheckBankAccount(bank, account)) return QStringLiteral("Недопустимый номер счета.");
  if (ibdsAccounts.FieldByName(QStringLiteral("ACCOUNTSTATE")).AsInteger() == 1 &&
      ibdsAccounts.FieldByName(QStringLiteral("ID")).AsInteger() == socialAccount && socialAccount != 0)
    return QStringLiteral("Закрытый счет не может иметь признак получателя средств из фонда соцзащиты.");
  return QString();
}

QString TfrmProvider::checkAccounts() {
  if (!ibdsAccounts.Active() || ibdsAccounts.IsEmpty()) return QStringLiteral("Необходимо задать банк и счет.");
  const data::Field* social = ibdsProvider.FindField(QStringLiteral("SOCIALSECURITYACCOUNT"));
  const int socialAccount = social && !social->IsNull() ? social->AsInteger() : 0;
  // The current row first, then every other row inserted or changed here, in grid order;
  // rows not touched keep what they were stored with.
  QString message = checkAccountRow(socialAccount);
  if (!message.isEmpty()) return message;
  const int current = ibdsAccounts.RecNo();
  for (int recNo = 1; recNo <= ibdsAccounts.RecordCount(); ++recNo) {
    if (recNo == current) continue;
    ibdsAccounts.SetRecNo(recNo);
    const data::UpdateStatus status = ibdsAccounts.GetUpdateStatus();
    if (status != data::UpdateStatus::Inserted && status != data::UpdateStatus::Modified) continue;
    message = checkAccountRow(socialAccount);
    if (!message.isEmpty()) return message;
  }
  ibdsAccounts.SetRecNo(current);
  return QString();
}

bool TfrmProvider::Save() {
  try {
    ibdsProvider.CheckBrowseMode();
    ibdsAccounts.CheckBrowseMode();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
    return false;
  }
  if (!ibdsProvider.Active() || ibdsProvider.IsEmpty()) return false;
  const QString name = ibdsProvider.FieldByName(QStringLiteral("NAME")).AsString().trimmed();
  const QString unp = ibdsProvider.FieldByName(QStringLiteral("UNNCODE")).AsString().trimmed();
  if (name.isEmpty()) {
    failAt(edName, QStringLiteral("Не задано название поставшика."));
    return false;
  }
  if (unp.isEmpty()) {
    failAt(edUnp, QStringLiteral("Не задан УНП."));
    return false;
  }
  if (!IsUnpValid(unp)) {
    failAt(edUnp, QStringLiteral("Некорректный УНП."));
    return false;
  }
  QString message;
  try {
    message = checkAccounts();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
    return false;
  }
  if (!message.isEmpty()) {
    failAt(dbgAccounts, message);
    return false;
  }
  if (!trEdit) return false;
  try {
    if (!trEdit->active()) trEdit->start();
    ibdsProvider.WriteUpdates(*trEdit);
    ibdsAccounts.WriteUpdates(*trEdit);
    trEdit->commit();
  } catch (const std::exception& e) {
    try {
      if (trEdit->active()) trEdit->rollback();
    } catch (...) {
    }
    const auto* refused = dynamic_cast<const data::UpdateError*>(&e);
    if (refused && refused->hasGdsCode(db::gds::unique_key_violation))
      MsgBox(QStringLiteral("Счет уже используется другим поставщиком."), QString(), mb::OK | mb::ICONERROR);
    else
      HandleFormException(this, e);
    return false;
  }
  ibdsProvider.CommitUpdates();
  ibdsAccounts.CommitUpdates();
  try {
    if (NewAccountId < 0) reopenAccounts();
    if (DM && DM->VBenefItem) DM->VBenefItem->Close(false);
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  Saved = true;
  return true;
}

void TfrmProvider::reopenAccounts() {
  const int recNo = ibdsAccounts.RecNo();
  ibdsAccounts.Close();
  ibdsAccounts.Open();
  if (recNo > 0 && recNo <= ibdsAccounts.RecordCount()) ibdsAccounts.SetRecNo(recNo);
}

bool TfrmProvider::closeQuery() {
  if (!Modified()) return true;
  switch (MsgBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Внимание"), mb::YESNOCANCEL | mb::ICONQUESTION)) {
    case mb::IDYES: return Save();
    case mb::IDNO: return true;
    default: return false;
  }
}

void TfrmProvider::done(int result) {
  if (closing_) return;
  closing_ = true;
  const bool close = closeQuery();
  closing_ = false;
  if (!close) return;
  if (FS && FS->Active()) FS->SaveFormPlacement();
  TOrvaneForm::done(result);
}

void TfrmProvider::loadTyped() {
  const QString text = edNumber->text().trimmed();
  if (text.isEmpty()) {
    NewProvider();
    return;
  }
  LoadProvider(StrToInt(text));
}

bool TfrmProvider::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      // Keys go to the control that has the focus.
      auto* focus = qobject_cast<QWidget*>(watched);
      const bool gridActive = focus && dbgAccounts->isAncestorOf(focus);
      switch (ProviderEnterRule(edNumber->text(), loadedNumber(), focus == edNumber, gridActive)) {
        case ProviderEnterAction::LeaveKey: break;
        case ProviderEnterAction::Load:
        case ProviderEnterAction::NewProvider:
          try {
            loadTyped();
          } catch (const std::exception& e) {
            HandleFormException(this, e);
          }
          return true;
        case ProviderEnterAction::NextControl:
          focusNextChild();
          return true;
      }
    }
  }
  return TOrvaneForm::eventFilter(watched, event);
}
