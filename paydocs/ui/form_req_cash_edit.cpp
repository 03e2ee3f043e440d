#include "paydocs/ui/form_req_cash_edit.h"

#include <QGridLayout>

#include "core/app_settings.h"
#include "core/db_facts.h"
#include "core/dm.h"
#include "edocs/orvane_bodies.h"

namespace {

// The outer number of a request saved without one.
const QString kNoNumber = QStringLiteral("б\\н");
const QString kNoReason = QStringLiteral("Не заполнено основание!");

const QString kMainModify = QStringLiteral(
    "update EDocData set DOCDATE = :DOCDATE, DOCNUM = :DOCNUM, STATEDOCCODE = :STATEDOCCODE where Id = :OLD_Id");
const QString kMainDelete = QStringLiteral("delete from EDocData where Id = :OLD_Id");
// As the log shows it; it runs with its values bound.
const QString kBlankSQL = QStringLiteral("UPDATE EDocData SET StateDocCode = -1, DOCNUM = :DOCNUM  WHERE ID = :EDocId");

}  // namespace

const QString TfrmReqCashEdit::kMainSQL = QStringLiteral(
    "select E.ID, E.SETID, E.FINID, E.OWNERID, E.DOCNUMBER, E.DOCNUM, E.DOCDATE, E.STATEDOCCODE, coalesce(E.SignCount, "
    "-1) SignCount, E.SignName, cast(:Organization as int) Organization, DD.DocId, E.Id EDocId, E.ECP from EDocData E "
    "join EDocToDoc DD on E.Id = DD.EDocId where E.Id = :Id and E.EDocCode = :EDocCode");
const QString TfrmReqCashEdit::kFindSQL = QStringLiteral(
    "select E.ID from EDocData E join EDocToDoc DD on E.Id = DD.EDocId where E.SetId = :SetId and E.FinId = :FinId and "
    "E.OwnerId = :OwnerId and E.statedoccode = -1 and E.ECP is null and E.edoccode = :edoccode");

ReqCashActions ReqCashActionRules(const ReqCashFacts& f) {
  ReqCashActions a;
  a.save = f.open && (f.editing || f.memoChanged) && !f.memoEmpty && f.numberAndDate && f.dateShown && !f.formLocked;
  a.sign = f.open && f.numberAndDate && f.bodyText && (!f.memoChanged || f.editing) && !f.formLocked && !a.save &&
           f.signCount == 0;
  a.unsign = f.row && f.signCount == 1 && !a.save && !f.lockedByOther;
  a.print = f.state >= 0 && !f.lockedByOther;
  a.del = !f.formLocked && f.signCount == 0;
  a.create = f.state != -1;
  return a;
}

int TfrmReqCashEdit::LockType() { return TDM::EDocCodeOfKind(11); }

TfrmReqCashEdit::TfrmReqCashEdit(QWidget* owner, const Clock& clock) : TfrmRegRequest(owner) {
  setWindowTitle(QStringLiteral("Обращение на корректировку кассовых расходов"));
  setObjectName(QStringLiteral("frmReqCashEdit"));

  SetUpMain({kMainSQL}, kMainModify, kMainDelete, QStringLiteral("NAMEORG"), QStringLiteral("ORGANIZATION"));
  ibqMain.AfterOpen = [this](data::DataSet&) {
    ReqCashEdit = std::make_unique<TOrvaneReqCashEdit>(*DM);
    LoadBody(*ReqCashEdit);
  };
  ibqEDocFind.Name = QStringLiteral("ibqEDocFind");
  ibqEDocFind.SetSQL(kFindSQL);
  if (DM) {
    ibqEDocFind.Database = &DM->IBDB;
    ibqEDocFind.Transaction = &DM->IBTransactRead;
  }

  QWidget* client = this;
  lblNumber = Label(client, "lblNumber", QStringLiteral("Номер:"));
  dbeNumber = Editor<TDBEdit>(client, "dbeNumber", &dsMain, "ID", 1);
  dbeNumber->SetReadOnly(true);
  lblDocDate = Label(client, "lblDocDate", QStringLiteral("Да&та:"));
  dbdeDocDate = Editor<TSDBDateEdit>(client, "dbdeDocDate", &dsMain, "DOCDATE");
  lblFinId = Label(client, "lblFinId", QStringLiteral("ФО:"));
  dbeFinId = Editor<TDBEdit>(client, "dbeFinId", &dsMain, "FINID", 1);
  dbeFinId->SetReadOnly(true);
  lblOrganization = Label(client, "lblOrganization", QStringLiteral("УНК:"));
  dbeOrganization = Editor<TDBEdit>(client, "dbeOrganization", &dsMain, "ORGANIZATION", 1);
  dbeOrganization->SetReadOnly(true);
  lblOrgCaption = Label(client, "lblOrgCaption", QStringLiteral("Организация"));
  lblOrgName = Label(client, "lblOrgName", QString());
  lblDocNum = Label(client, "lblDocNum", QStringLiteral("Внеш. номер:"));
  dbeDocNum = Editor<TDBEdit>(client, "dbeDocNum", &dsMain, "DOCNUM");
  BuildAssignment(client);
  connect(dbeDocNum, &QLineEdit::textEdited, this, [this] { UpdateActions(); });
  lblDocDate->setBuddy(dbdeDocDate);
  lblDocNum->setBuddy(dbeDocNum);
  miUnPrepare->setText(QStringLiteral("Снять подпись"));
  BuildBalloon(clock);

  auto* grid = new QGridLayout;
  grid->addWidget(lblNumber, 0, 0);
  grid->addWidget(dbeNumber, 0, 1);
  grid->addWidget(lblDocDate, 0, 2);
  grid->addWidget(dbdeDocDate, 0, 3);
  grid->addWidget(lblFinId, 1, 0);
  grid->addWidget(dbeFinId, 1, 1);
  grid->addWidget(lblOrganization, 1, 2);
  grid->addWidget(dbeOrganization, 1, 3);
  grid->addWidget(lblOrgCaption, 2, 0);
  grid->addWidget(lblOrgName, 2, 1, 1, 3);
  grid->addWidget(lblDocNum, 3, 0);
  grid->addWidget(dbeDocNum, 3, 1);
  grid->addWidget(lblAssignment, 4, 0, 1, 4);
  grid->addWidget(mmASSIGNMENT, 5, 0, 1, 4);
  ClientLayout()->addLayout(grid, 1);
  setTabOrder(dbdeDocDate, dbeDocNum);
  setTabOrder(dbeDocNum, mmASSIGNMENT);
  dsMain.SetDataSet(&ibqMain);
  resize(520, 360);
}

TfrmReqCashEdit::~TfrmReqCashEdit() = default;

void TfrmReqCashEdit::FormCreate() {
  TfrmRegRequest::FormCreate();
  DocCaption = windowTitle();
  EDocCode = 84;
  ReqCashEdit = std::make_unique<TOrvaneReqCashEdit>(*DM);
}

void TfrmReqCashEdit::AssignmentChanged() {
  MemoChanged = true;
  UpdateActions();
}

void TfrmReqCashEdit::FormShow() {
  TfrmRegRequest::FormShow();
  mmASSIGNMENT->setFocus();
}

// ---------------------------------------------------------------- entries

bool ShowReqCashEdit(int id) {
  TFormPtr<TfrmReqCashEdit> w = CreateForm<TfrmReqCashEdit>();
  const bool fresh = id == -1;
  if (fresh) id = w->RegisterNewDocument();
  w->TakeLockAndLoad(id, fresh);
  w->exec();
  w->ReleaseLock();
  return true;
}

bool TfrmReqCashEdit::ShowDocument(int id) { return ShowReqCashEdit(id); }

void TfrmReqCashEdit::TakeLockAndLoad(int id, bool fresh) {
  const int type = LockType();
  LockedByOther = false;
  if (fresh) {
    // Registered and locked by RegisterNewDocument; a lock lost meanwhile counts as another's.
    if (!DM->IsDocLockedByMe(id, type) && !DM->LockDoc(id, type)) {
      DM->WarnDocLocked(id, type);
      LockedByOther = true;
    }
  } else if (DM->IsDocLockedByOther(id, type) || !DM->LockDoc(id, type)) {
    DM->WarnDocLocked(id, type);
    LockedByOther = true;
  }
  LoadDocument(id);
}

void TfrmReqCashEdit::ReleaseLock() {
  const int id = GetDocId();
  try {
    if (id > 0 && DM->IsDocLockedByMe(id, LockType())) DM->UnlockDoc(id, LockType());
  } catch (const std::exception&) {
  }
  UnlockForm();
}

// ---------------------------------------------------------------- the operations

int TfrmReqCashEdit::RegisterNewDocument() {
  const int type = LockType();
  // A blank of this user's earlier try is used again; one that another user is filling in
  // right now is left to that user.
  ibqEDocFind.Close();
  ibqEDocFind.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
  ibqEDocFind.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
  ibqEDocFind.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  ibqEDocFind.ParamByName(QStringLiteral("edoccode")).SetAsInteger(EDocCode);
  ibqEDocFind.Open();
  int id = -1;
  for (ibqEDocFind.First(); !ibqEDocFind.Eof(); ibqEDocFind.Next()) {
    const int blank = ibqEDocFind.FieldByName(QStringLiteral("ID")).AsInteger();
    if (!DM->IsDocLockedByOther(blank, type) && DM->LockDoc(blank, type)) {
      id = blank;
      break;
    }
  }
  ibqEDocFind.Close();
  if (id == -1) {
    id = RegisterFreeEDoc(-1);
    DM->LockDoc(id, type);
    DM->LogStatement(kBlankSQL);
    MakeBlank(id);
  }
  {
    const QSignalBlocker quiet(mmASSIGNMENT);
    mmASSIGNMENT->clear();
  }
  MemoChanged = true;
  return id;
}

void TfrmReqCashEdit::LoadDocument(int id) {
  if (data::Param* p = ibqMainSel.GetParams().FindParam(QStringLiteral("Organization"))) p->SetAsInteger(DM->Organization);
  TfrmRegRequest::LoadDocument(id);
  fillMemoFromBody();
  const bool editable = !LockedByOther && id > 0 && DM->IsDocLockedByMe(id, LockType()) && ibqMain.Active() &&
                        !ibqMain.IsEmpty() && GetStateDocCode() <= 0 &&
                        ibqMain.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger() == 0;
  if (editable) UnlockForm();
  else LockForm();
  lblOrgName->setText(ibqMain.Active() && !ibqMain.IsEmpty() ? ibqMain.FieldByName(QStringLiteral("NAMEORG")).AsString()
                                                             : QString());
  UpdateActions();
}

void TfrmReqCashEdit::fillMemoFromBody() {
  FillAssignment(ReqCashEdit->Assignment);
  MemoChanged = false;
}

bool TfrmReqCashEdit::ValidateDocument() {
  if (GetStateDocCode() != 0) SetStateDocCode(0);
  data::Field* number = MainField(QStringLiteral("DOCNUM"));
  if (number && number->AsString().trimmed().isEmpty()) {
    if (!ibqMain.Editing()) ibqMain.Edit();
    number->SetAsString(kNoNumber);
  } else if (dbeDocNum->text().isEmpty()) {
    dbeDocNum->setText(kNoNumber);
  }
  if (ibqMain.Editing()) ibqMain.Post();
  const bool filled = !mmASSIGNMENT->toPlainText().trimmed().isEmpty();
  UpdateError(kNoReason, filled);
  if (!filled) mmASSIGNMENT->setFocus();
  return TfrmRegRequest::ValidateDocument();
}

void TfrmReqCashEdit::LockForm() {
  TfrmRegRequest::LockForm();
  LockTextEditor(mmASSIGNMENT, true);
  FormLocked = true;
}

void TfrmReqCashEdit::UnlockForm() {
  TfrmRegRequest::UnlockForm();
  LockTextEditor(mmASSIGNMENT, false);
  FormLocked = false;
}

void TfrmReqCashEdit::SaveEDocument(int id) {
  const auto field = [this](const char* name) -> const data::Field& { return ibqMain.FieldByName(QLatin1String(name)); };
  TOrvaneReqCashEdit& body = *ReqCashEdit;
  body.SetId = field("SETID").AsInteger();
  const int finId = field("FINID").AsInteger();
  body.FinId = finId == 90001 ? 90000 : finId;
  body.OwnerId = field("OWNERID").AsInteger();
  body.ReqNumber = field("DOCNUMBER").AsInteger();
  const QString number = field("DOCNUM").AsString().trimmed();
  body.DocNum = number.isEmpty() ? kNoNumber : number;
  body.ReqDate = DateToStrDMY(field("DOCDATE").AsDate());
  body.Organization = field("ORGANIZATION").AsInteger();
  body.OrgName = field("NAMEORG").AsString();
  body.Assignment = mmASSIGNMENT->toPlainText().trimmed();
  StoreBody(body, body.ReqNumber, id, id);
  MemoChanged = false;
}

// ---------------------------------------------------------------- actions

void TfrmReqCashEdit::acSaveExecute() {
  if (!CheckDate(dbdeDocDate)) return;
  TfrmRegRequest::acSaveExecute();
}

void TfrmReqCashEdit::acNewExecute() {
  if (GetStateDocCode() == -1) return;
  const int previous = GetDocId();
  if (previous > 0 && DM->IsDocLockedByMe(previous, LockType())) DM->UnlockDoc(previous, LockType());
  const int id = RegisterNewDocument();
  LockedByOther = !DM->IsDocLockedByMe(id, LockType()) && DM->IsDocLockedByOther(id, LockType());
  LoadDocument(id);
}

void TfrmReqCashEdit::acDelExecute() {
  const int id = GetDocId();
  TfrmRegRequest::acDelExecute();
  if (id > 0 && GetDocId() <= 0 && DM->IsDocLockedByMe(id, LockType())) DM->UnlockDoc(id, LockType());
}

void TfrmReqCashEdit::acOnSignExecute() {
  if (ibqMain.Editing()) {
    acSaveExecute();
    if (ibqMain.Editing()) return;
  }
  TfrmRegRequest::acOnSignExecute();
}

bool TfrmReqCashEdit::FormCloseQuery() {
  if (!TfrmRegRequest::FormCloseQuery()) return false;
  // A blank left untouched goes, but only one this window holds: a blank that another user's
  // window fills in stays theirs.
  const int id = GetDocId();
  if (ibqMain.Active() && !ibqMain.IsEmpty() && GetStateDocCode() == -1 && ReqCashEdit->Assignment.trimmed().isEmpty() &&
      !LockedByOther && DM->IsDocLockedByMe(id, LockType()))
    DeleteBlank();
  return true;
}

ReqCashFacts TfrmReqCashEdit::facts() {
  ReqCashFacts f;
  f.open = GetMainDataSet() == &ibqMain && ibqMain.Active();
  f.row = f.open && !ibqMain.IsEmpty();
  const auto value = [&](const char* name) -> const data::Field& { return ibqMain.FieldByName(QLatin1String(name)); };
  f.editing = IsDataSetModified(&ibqMain);
  f.memoChanged = MemoChanged;
  f.memoEmpty = mmASSIGNMENT->toPlainText().trimmed().isEmpty();
  f.numberAndDate = f.row && !value("DOCNUM").IsNull() && !value("DOCDATE").IsNull();
  f.dateShown = !EmptyDateText(dbdeDocDate->displayText());
  f.bodyText = ReqCashEdit && !ReqCashEdit->Assignment.trimmed().isEmpty();
  f.formLocked = FormLocked;
  f.lockedByOther = LockedByOther;
  f.state = GetStateDocCode();
  f.signCount = f.row ? value("SIGNCOUNT").AsInteger() : -1;
  return f;
}

void TfrmReqCashEdit::alMainUpdate() {
  const ReqCashActions a = ReqCashActionRules(facts());
  acSave->setEnabled(a.save);
  acOnSign->setEnabled(a.sign);
  acUnOnSign->setEnabled(a.unsign);
  acPrint->setEnabled(a.print);
  acDel->setEnabled(a.del);
  acNew->setEnabled(a.create);
}
