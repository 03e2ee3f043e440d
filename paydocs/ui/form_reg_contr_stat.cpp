#include "paydocs/ui/form_reg_contr_stat.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>

#include "common/encodable.h"
#include "common/winutils.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "paydocs/ui/rep_print_contr_stat.h"
#include "reference/ui/provider_find.h"

namespace {

const QStringList kHeaderSql = {
    QStringLiteral("select CS.ID, CS.SETID, CS.FINID, CS.OWNERID, CS.DOCNUMBER, CS.DOCDATE, CS.ORGANIZATION,"),
    QStringLiteral("  CS.STATEDOCCODE, CS.BANKCODEPROVIDER, CS.ACCOUNTPROVIDER, CS.PROVIDERNAME, CS.COUNTRY, CS.TOTALSUM,"),
    QStringLiteral("  CS.CURRENCYSUM, CS.CURRENCYCODE, CS.CURRENCYCODE2, CS.REASON, CS.KINDBUYING, CS.CALCULATIONINFO,"),
    QStringLiteral("  CS.BASISINFO, CS.USERNAME, coalesce(E.SignCount, -1) SignCount, E.SignName, E.Id EDocId"),
    QStringLiteral("from vt_ContractStatement CS"),
    QStringLiteral("left outer join v_EcpDocs E on E.DocType = 'STAT' and E.DocID = CS.Id and E.EDocCode = :EDocCode"),
    QStringLiteral("where CS.Id = :Id"),
};

// The provider's name is kept with the statement: the printed form reads it from there.
const QString kHeaderModify = QStringLiteral(
    "update ContractStatement set DOCDATE = :DOCDATE, ORGANIZATION = :ORGANIZATION, STATEDOCCODE = :STATEDOCCODE, "
    "BANKCODEPROVIDER = :BANKCODEPROVIDER, ACCOUNTPROVIDER = :ACCOUNTPROVIDER, PROVIDERNAME = :PROVIDERNAME, "
    "COUNTRY = :COUNTRY, TOTALSUM = :TOTALSUM, CURRENCYSUM = :CURRENCYSUM, CURRENCYCODE = :CURRENCYCODE, "
    "CURRENCYCODE2 = :CURRENCYCODE2, REASON = :REASON, KINDBUYING = :KINDBUYING, CALCULATIONINFO = :CALCULATIONINFO, "
    "BASISINFO = :BASISINFO where Id = :OLD_Id");
const QString kHeaderDelete = QStringLiteral("delete from ContractStatement where Id = :OLD_Id");

// The providers of the beneficiaries' list.
const QString kProvidersFilter = QStringLiteral("([FB] = 'PR_B  ')");

}  // namespace

TfrmRegContrStat::TfrmRegContrStat(QWidget* owner) : TfrmRegData(owner) {
  spRegNewDoc = QStringLiteral("SP_REGISTRCONTRSTAT");

  ibqMainSel.Name = QStringLiteral("ibqMainSel");
  ibqMainSel.SetSQL(kHeaderSql);
  ibqMain.Name = QStringLiteral("ibqMain");
  ibqMain.Provider = &ibqMainSel;
  ibqMain.ModifySQL = kHeaderModify;
  ibqMain.DeleteSQL = kHeaderDelete;
  AddStateNameLookup(ibqMain);
  AddOrgNameLookup(ibqMain, QStringLiteral("ORGANIZATIONNAME"), QStringLiteral("ORGANIZATION"));
  ibqListAuto.Name = QStringLiteral("ibqListAuto");
  if (DM) {
    for (data::Query* q : {&ibqMainSel, &ibqListAuto}) {
      q->Database = &DM->IBDB;
      q->Transaction = &DM->IBTransactRead;
    }
  }

  QWidget* client = this;
  lblNumber = Label(client, "lblNumber", QStringLiteral("Номер:"));
  dbeNumber = Editor<TDBEdit>(client, "dbeNumber", &dsMain, "DOCNUMBER", 1);
  dbeNumber->SetReadOnly(true);
  lblDocDate = Label(client, "lblDocDate", QStringLiteral("Дата заявки:"));
  dbdeDocDate = Editor<TSDBDateEdit>(client, "dbdeDocDate", &dsMain, "DOCDATE");
  lblFinId = Label(client, "lblFinId", QStringLiteral("ФО:"));
  dbeFinId = Editor<TDBEdit>(client, "dbeFinId", &dsMain, "FINID", 1);
  dbeFinId->SetReadOnly(true);
  dbeFinId->setMaxLength(9);
  lblOrganization = Label(client, "lblOrganization", QStringLiteral("Орг.:"));
  dbeOrganization = Editor<TDBEdit>(client, "dbeOrganization", &dsMain, "ORGANIZATION", 1);
  dbeOrganization->SetReadOnly(true);
  dbeOrgName = Editor<TDBMemo>(client, "dbeOrgName", &dsMain, "ORGANIZATIONNAME", 1);
  dbeOrgName->SetReadOnly(true);
  dbeOrgName->setFrameShape(QFrame::NoFrame);
  dbeOrgName->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  dbeOrgName->setMaximumHeight(40);
  lblTotalSum = Label(client, "lblTotalSum", QStringLiteral("Сумма:"));
  dbeTotalSum = Editor<TDBEdit>(client, "dbeTotalSum", &dsMain, "TOTALSUM");
  lblCurrSum = Label(client, "lblCurrSum", QStringLiteral("Сумма в валюте/код:"));
  dbeCurrSum = Editor<TDBEdit>(client, "dbeCurrSum", &dsMain, "CURRENCYSUM");
  dbeCurrCode = Editor<TDBEdit>(client, "dbeCurrCode", &dsMain, "CURRENCYCODE");
  dbeCurrCode->setMaxLength(3);
  dbeCurrCode->SetDigitsOnly(true);
  for (TDBEdit* sum : {dbeTotalSum, dbeCurrSum}) sum->installEventFilter(this);
  lblKindBuy = Label(client, "lblKindBuy", QStringLiteral("Вид процедуры закупки:"));
  dbcbKindBuy = Editor<TDBComboBox>(client, "dbcbKindBuy", &dsMain, "KINDBUYING");
  lblProviderName = Label(client, "lblProviderName", QStringLiteral("Поставщик:"));
  dbeProviderName = Editor<TDBEdit>(client, "dbeProviderName", &dsMain, "PROVIDERNAME", 1);
  dbeProviderName->SetReadOnly(true);
  dbeProviderNameButton =
      dbeProviderName->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
  dbeProviderNameButton->setObjectName(QStringLiteral("dbeProviderNameButton"));
  dbeProviderNameButton->setText(QStringLiteral("..."));
  OnExecute(dbeProviderNameButton, [this] { dbeProviderNameEditButtons0Click(); });
  lblCountry = Label(client, "lblCountry", QStringLiteral("Страна:"));
  dbeCountry = Editor<TDBEdit>(client, "dbeCountry", &dsMain, "COUNTRY");
  lblReason = Label(client, "lblReason", QStringLiteral("Наименование предмета договора:"));
  dbmmReason = Editor<TDBMemo>(client, "dbmmReason", &dsMain, "REASON");
  dbmmReason->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  dbmmReason->setMaximumHeight(70);
  LbCount = Label(client, "LbCount", QStringLiteral("(0)"));
  connect(dbmmReason, &QPlainTextEdit::textChanged, this, [this] { dbmmReasonChange(); });
  lblBasisInfo =
      Label(client, "lblBasisInfo", QStringLiteral("Основание заключения договора без применения процедур закупок:"));
  dbcbBasisInfo = Editor<TDBComboBox>(client, "dbcbBasisInfo", &dsMain, "BASISINFO");
  lblCalcInfo = Label(client, "lblCalcInfo", QStringLiteral("Порядок расчетов и условия поставки:"));
  dbcbCalcInfo = Editor<TDBComboBox>(client, "dbcbCalcInfo", &dsMain, "CALCULATIONINFO");
  for (TDBComboBox* c : {dbcbKindBuy, dbcbBasisInfo, dbcbCalcInfo}) c->setEditable(true);
  // The subject and the country take what their columns hold, nothing is cut at the store.
  ibqMain.AfterOpen = [this](data::DataSet& ds) {
    if (const data::Field* reason = ds.FindField(QStringLiteral("REASON")); reason && reason->Size() > 0)
      dbmmReason->SetMaxLength(reason->Size());
    if (const data::Field* country = ds.FindField(QStringLiteral("COUNTRY")); country && country->Size() > 0)
      dbeCountry->setMaxLength(country->Size());
  };
  lblDocDate->setBuddy(dbdeDocDate);
  lblTotalSum->setBuddy(dbeTotalSum);
  lblReason->setBuddy(dbmmReason);

  zBall = new TzAPIBalloon(this);
  zBall->setObjectName(QStringLiteral("zBall"));
  zBall->SetTitle(QStringLiteral("Ошибка !!!"));
  zBall->BalloonIcon = TBalloonIconType::bError;
  QFont bold = font();
  bold.setBold(true);
  zBall->SetFont(bold);
  zBall->AutoCloseMode = TAutoCloseMode::acTimeOut;
  zBall->TimeOut = 2000;
  // What a field cannot take is told at its editor in the window's balloon.
  for (TDBEdit* e : client->findChildren<TDBEdit*>())
    e->OnRefused = [this](TDBEdit& editor, const QString& text) {
      zBall->SetPrompt({text});
      if (isVisible()) zBall->ShowAt(&editor);
    };
  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));

  auto* grid = new QGridLayout;
  grid->addWidget(lblNumber, 0, 0);
  grid->addWidget(dbeNumber, 0, 1);
  grid->addWidget(lblDocDate, 0, 2);
  grid->addWidget(dbdeDocDate, 0, 3);
  grid->addWidget(lblFinId, 0, 4);
  grid->addWidget(dbeFinId, 0, 5);
  grid->addWidget(lblOrganization, 1, 0, Qt::AlignTop);
  grid->addWidget(dbeOrganization, 1, 1, Qt::AlignTop);
  grid->addWidget(dbeOrgName, 1, 2, 1, 4);
  grid->addWidget(lblTotalSum, 2, 0);
  grid->addWidget(dbeTotalSum, 2, 1);
  grid->addWidget(lblCurrSum, 2, 2);
  auto* curr = new QHBoxLayout;
  curr->addWidget(dbeCurrSum, 1);
  curr->addWidget(new QLabel(QStringLiteral("/"), client));
  curr->addWidget(dbeCurrCode);
  dbeCurrCode->setMaximumWidth(50);
  grid->addLayout(curr, 2, 3, 1, 3);
  grid->addWidget(lblKindBuy, 3, 0, 1, 2);
  grid->addWidget(dbcbKindBuy, 3, 2, 1, 4);
  grid->addWidget(lblProviderName, 4, 0);
  grid->addWidget(dbeProviderName, 4, 1, 1, 5);
  grid->addWidget(lblCountry, 5, 0);
  grid->addWidget(dbeCountry, 5, 1, 1, 5);
  auto* reason = new QHBoxLayout;
  reason->addWidget(lblReason);
  reason->addWidget(LbCount);
  reason->addStretch();
  grid->addLayout(reason, 6, 0, 1, 6);
  grid->addWidget(dbmmReason, 7, 0, 1, 6);
  grid->addWidget(lblBasisInfo, 8, 0, 1, 6);
  grid->addWidget(dbcbBasisInfo, 9, 0, 1, 6);
  grid->addWidget(lblCalcInfo, 10, 0, 1, 6);
  grid->addWidget(dbcbCalcInfo, 11, 0, 1, 6);
  ClientLayout()->addLayout(grid);
  ClientLayout()->addStretch();
  setWindowFlag(Qt::Tool, true);
  setMinimumWidth(525);
  setFixedHeight(543);
  // Bound once the editors exist: binding runs the action rules, which read them.
  dsMain.SetDataSet(&ibqMain);
  resize(600, 543);
}

TfrmRegContrStat::~TfrmRegContrStat() { dsMain.SetDataSet(nullptr); }

void TfrmRegContrStat::FormCreate() {
  TfrmRegData::FormCreate();
  DocCaption = QStringLiteral("Регистрация заявления о закупке:");
  EDocCode = 31;
  CheckCurrency = true;
  FormServices::Instance().InitFormStorage(*FormStor);
  FormStor->SetActive(true);
  if (DM) {
    if (!DM->ibqFStatesDoc.Active()) DM->ibqFStatesDoc.Open();
    if (!DM->ibqOrganization.Active()) DM->ibqOrganization.Open();
    FillDistinctValues(QStringLiteral("KINDBUYING"), dbcbKindBuy);
    FillDistinctValues(QStringLiteral("BASISINFO"), dbcbBasisInfo);
    FillDistinctValues(QStringLiteral("CALCULATIONINFO"), dbcbCalcInfo);
  }
}

void TfrmRegContrStat::FillDistinctValues(const QString& fieldName, TDBComboBox* items) {
  // The column is one of the window's own names; the values are bound.
  ibqListAuto.Close();
  ibqListAuto.SetSQL(QStringLiteral("select %1 from ContractStatement where SetId = :SetId and FinId = :FinId group by %1")
                         .arg(fieldName));
  ibqListAuto.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
  ibqListAuto.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
  ibqListAuto.Open();
  QStringList values;
  const data::Field& field = *ibqListAuto.GetField(0);
  for (ibqListAuto.First(); !ibqListAuto.Eof(); ibqListAuto.Next())
    if (!field.IsNull()) values << field.AsString();
  ibqListAuto.Close();
  items->SetItems(values);
}

void TfrmRegContrStat::dbmmReasonChange() {
  LbCount->setText(QStringLiteral("(%1)").arg(dbmmReason->toPlainText().size()));
}

bool TfrmRegContrStat::eventFilter(QObject* watched, QEvent* event) {
  if (keyFilter(watched, event)) return true;
  return TfrmRegData::eventFilter(watched, event);
}

bool TfrmRegContrStat::keyFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != dbeTotalSum && watched != dbeCurrSum)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->text().size() != 1) return false;
  QChar c = key->text().at(0);
  const QChar typed = c;
  MoneyKeyPress(watched, c);
  if (c.isNull()) return true;
  if (c == typed) return false;
  // The separator typed as the one of the settings.
  static_cast<QLineEdit*>(watched)->insert(QString(c));
  return true;
}

void TfrmRegContrStat::showCheck(const QString& message, QWidget* control) {
  zBall->SetPrompt({message});
  BalloonControl = control;
  CheckMessages << message;
  if (isVisible()) zBall->ShowAt(control);
  if (control->isEnabled() && control->isVisible()) control->setFocus();
}

bool TfrmRegContrStat::ValidateDocument() {
  if (GetStateDocCode() != 0) SetStateDocCode(0);
  if (ibqMain.Editing()) ibqMain.Post();
  bool ok = true;
  CheckMessages.clear();
  const auto check = [&](bool passed, const QString& message, QWidget* control) {
    if (passed) return;
    showCheck(message, control);
    ok = false;
  };
  const struct {
    const char* field;
    QString caption;
    QWidget* control;
  } texts[] = {{"REASON", QStringLiteral("Наименование предмета договора"), dbmmReason},
               {"PROVIDERNAME", QStringLiteral("Поставщик"), dbeProviderName},
               {"COUNTRY", QStringLiteral("Страна"), dbeCountry},
               {"KINDBUYING", QStringLiteral("Вид процедуры закупки"), dbcbKindBuy},
               {"BASISINFO", QStringLiteral("Основание заключения договора"), dbcbBasisInfo},
               {"CALCULATIONINFO", QStringLiteral("Порядок расчетов и условия поставки"), dbcbCalcInfo}};
  for (const auto& t : texts) {
    const data::Field* f = MainField(QLatin1String(t.field));
    const QString message = f ? win1251::unencodableMessage(t.caption, f->AsString()) : QString();
    if (message.isEmpty()) continue;
    showCheck(message, t.control);
    return false;
  }
  const data::Field* total = MainField(QStringLiteral("TOTALSUM"));
  const double sum = total ? QString::number(total->AsFloat(), 'f', 2).toDouble() : 0;
  check(sum > 0, QStringLiteral("Не указана сумма"), dbeTotalSum);
  const data::Field* reason = MainField(QStringLiteral("REASON"));
  check(reason && !reason->AsString().trimmed().isEmpty(), QStringLiteral("Не заполнен предмет договора"), dbmmReason);
  const data::Field* provider = MainField(QStringLiteral("PROVIDERNAME"));
  const bool hasProvider = provider && !provider->AsString().trimmed().isEmpty();
  check(hasProvider, QStringLiteral("Не заполнен поставщик"), dbeProviderName);
  if (hasProvider) {
    const QString text = dbdeDocDate->displayText();
    QDate date;
    if (EmptyDateText(text)) check(false, QStringLiteral("Не указана дата"), dbdeDocDate);
    else check(dbdeDocDate->CheckDate(text, false, date), QStringLiteral("Неверно указана дата"), dbdeDocDate);
  }
  return ok;
}

void TfrmRegContrStat::LockForm() {
  TfrmRegData::LockForm();
  dbeProviderNameButton->setEnabled(false);
  ReadOnly = true;
}

void TfrmRegContrStat::UnlockForm() {
  TfrmRegData::UnlockForm();
  dbeProviderNameButton->setEnabled(true);
  ReadOnly = false;
}

void TfrmRegContrStat::SaveEDocument(int) {}

void TfrmRegContrStat::acSaveExecute() {
  if (ValidateDocument()) TfrmRegData::acSaveExecute();
}

void TfrmRegContrStat::acDelExecute() {
  const int id = GetDocId();
  TfrmRegData::acDelExecute();
  if (id > 0 && GetDocId() <= 0) DM->UnlockDoc(id, TDM::EDocCodeOfKind(4));
}

void TfrmRegContrStat::acPrintExecute() { TfrmPrintContrStat::ShowReport(GetDocId()); }

void TfrmRegContrStat::dbeProviderNameEditButtons0Click() {
  if (!ibqMain.Active() || ibqMain.IsEmpty() || ReadOnly) return;
  TFormPtr<TfrmProviderFind> find = CreateForm<TfrmProviderFind>(this);
  find->BankCodeField.clear();
  find->AccountField.clear();
  find->UnpField.clear();
  find->NameField = QStringLiteral("PROVIDERNAME");
  find->BenefFilter = kProvidersFilter;
  find->DataSet = &ibqMain;
  if (!ibqMain.Editing()) ibqMain.Edit();
  find->WriteOnOk = false;
  if (find->exec() != QDialog::Accepted) return;
  data::MemTable* list = find->List();
  if (list && list->Active() && !list->IsEmpty()) PickProvider(*list);
}

void TfrmRegContrStat::PickProvider(const data::DataSet& provider) {
  if (!ibqMain.Editing()) ibqMain.Edit();
  ibqMain.FieldByName(QStringLiteral("PROVIDERNAME")).SetValue(provider.FieldByName(QStringLiteral("NAME")).Value());
  ibqMain.FieldByName(QStringLiteral("BANKCODEPROVIDER")).SetValue(provider.FieldByName(QStringLiteral("BANKCODE")).Value());
  ibqMain.FieldByName(QStringLiteral("ACCOUNTPROVIDER")).SetValue(provider.FieldByName(QStringLiteral("ACCOUNT")).Value());
  UpdateActions();
}

void TfrmRegContrStat::alMainUpdate() {
  // Nothing to decide once the window lets go of its data set.
  const bool open = GetMainDataSet() == &ibqMain && ibqMain.Active();
  const bool any = open && !ibqMain.IsEmpty();
  const auto value = [&](const char* name) -> const data::Field* { return &ibqMain.FieldByName(QLatin1String(name)); };
  const bool numberDate = any && !value("DOCNUMBER")->IsNull() && !value("DOCDATE")->IsNull();
  const bool pending = IsDataSetModified(&ibqMain);
  const int state = GetStateDocCode();
  const int signs = any ? value("SIGNCOUNT")->AsInteger() : -1;
  saveRule_ = open && pending && numberDate && !EmptyDateText(dbdeDocDate->displayText()) && !ReadOnly;
  acOnSign->setEnabled(open && numberDate && !pending && state == 0 && DM && DM->IsCryptDocBudget(DM->Budget) &&
                       !ReadOnly && !saveRule_ && signs == 0);
  unSignRule_ = any && signs == 1 && !saveRule_ && !LockedByOther;
  acPrint->setEnabled(state >= 0 && !LockedByOther);
  acDel->setEnabled(!ReadOnly && signs == 0);
  acNew->setEnabled(state != -1);
}

void TfrmRegContrStat::acSaveUpdate() {
  TfrmRegData::acSaveUpdate();
  acSave->setEnabled(acSave->isEnabled() && saveRule_);
}

void TfrmRegContrStat::acUnOnSignUpdate() {
  TfrmRegData::acUnOnSignUpdate();
  acUnOnSign->setEnabled(acUnOnSign->isEnabled() && unSignRule_);
}

bool ShowContrStat(int id) {
  const int type = TDM::EDocCodeOfKind(4);
  TFormPtr<TfrmRegContrStat> w = CreateForm<TfrmRegContrStat>();
  if (id == -1) {
    id = w->RegisterNewDocument();
    w->LockedByOther = false;
    if (!DM->LockDoc(id, type)) {
      DM->WarnDocLocked(id, type);
      w->LockedByOther = true;
    }
  } else if (DM->IsDocLockedByOther(id, type) || !DM->LockDoc(id, type)) {
    // Taken by another user, or lost to one between the check and the lock.
    DM->WarnDocLocked(id, type);
    w->LockedByOther = true;
  } else {
    w->LockedByOther = false;
  }
  struct Release {
    int id, type;
    ~Release() {
      try {
        if (DM->IsDocLockedByMe(id, type)) DM->UnlockDoc(id, type);
      } catch (const std::exception&) {
      }
    }
  } release{id, type};
  w->LoadDocument(id);
  const data::DataSet& main = w->ibqMain;
  const bool editable = !w->LockedByOther && DM->IsDocLockedByMe(id, type) && main.Active() && !main.IsEmpty() &&
                        w->GetStateDocCode() <= 0 && main.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger() <= 0;
  if (editable) w->UnlockForm();
  else w->LockForm();
  w->UpdateActions();
  w->exec();
  return true;
}
