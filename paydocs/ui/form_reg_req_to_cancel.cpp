#include "paydocs/ui/form_reg_req_to_cancel.h"

#include <QGridLayout>
#include <tuple>

#include "common/encodable.h"
#include "core/app_settings.h"
#include "core/db_facts.h"
#include "core/dm.h"
#include "core/shared_sql.h"
#include "edocs/card_line.h"
#include "edocs/orvane_bodies.h"

namespace {

const QStringList kMainSql = {
    QStringLiteral("select E.ID, E.SETID, E.FINID, E.OWNERID, E.DOCNUMBER, E.DOCNUM, E.DOCDATE, E.STATEDOCCODE,"),
    QStringLiteral("  coalesce(E.SignCount, -1) SignCount, E.SignName, PD.DocNumber LDocNumber,"),
    QStringLiteral("  PD.POSTRELNUMBER LOSTRELNUMBER, PD.DocDate LDocDate, PD.Organization LOrganization,"),
    QStringLiteral("  PD.STATEDOCCODE PDSTATEDOCCODE, DD.DocId, E.Id EDocId, E.ECP"),
    QStringLiteral("from EDocData E"),
    QStringLiteral("join EDocToDoc DD on E.Id = DD.EDocId and DD.DocType = 'FREE'"),
    QStringLiteral("join PaymentDoc PD on DD.DocId = PD.Id"),
    QStringLiteral("where E.Id = :Id and E.EDocCode = :EDocCode"),
};
const QString kMainModify = QStringLiteral(
    "update EDocData set DOCNUM = :DOCNUM, DOCDATE = :DOCDATE, STATEDOCCODE = :STATEDOCCODE where Id = :OLD_EDocId");
const QString kMainDelete = QStringLiteral("delete from EDocData where Id = :OLD_EDocId");

const QString kUidSql = QStringLiteral(
    "select E1.UID PARENT_UID, E.UID CHILD_UID from V_EcpDocs E join V_EcpDocs E1 on E1.DocType = 'DOC' and "
    "E1.EDocCode = 1 and E1.DocId = :DocId where E.Id = :EDocId");

// The outer number of a request saved without one.
const QString kNoNumber = QStringLiteral("б\\н");

int LockType() { return TDM::EDocCodeOfKind(10); }

// Releases a lock this attachment holds when the window is done with it.
struct ReleaseLock {
  int id;
  ~ReleaseLock() {
    try {
      if (id > 0 && DM->IsDocLockedByMe(id, LockType())) DM->UnlockDoc(id, LockType());
    } catch (const std::exception&) {
    }
  }
};

// The longest outer number the e-document's card line carries.
int longestDocNum() {
  static const int longest = [] {
    int n = 0;
    while (CardLineHoldsDocNum(QString(n + 1, QLatin1Char('0')))) ++n;
    return n;
  }();
  return longest;
}

}  // namespace

TfrmRegReqToCancel::TfrmRegReqToCancel(QWidget* owner) : TfrmRegRequest(owner) {
  SetUpMain(kMainSql, kMainModify, kMainDelete, QStringLiteral("LORGNAME"), QStringLiteral("LORGANIZATION"));
  ibqMain.AfterOpen = [this](data::DataSet&) { ibqMainAfterOpen(); };
  ibqMain.BeforePost = [](data::DataSet& ds) {
    data::Field& number = ds.FieldByName(QStringLiteral("DOCNUM"));
    if (number.AsString().trimmed().isEmpty()) number.SetAsString(kNoNumber);
  };
  ibqUID.Name = QStringLiteral("ibqUID");
  ibqUID.SetSQL(kUidSql);
  if (DM) {
    ibqUID.Database = &DM->IBDB;
    ibqUID.Transaction = &DM->IBTransactRead;
  }

  QWidget* client = this;
  lblNumber = Label(client, "lblNumber", QStringLiteral("Номер:"));
  dbeNumber = Editor<TDBEdit>(client, "dbeNumber", &dsMain, "ID", 1);
  dbeNumber->SetReadOnly(true);
  lblDocNum = Label(client, "lblDocNum", QStringLiteral("&Внеш. номер:"));
  dbeDocNum = Editor<TDBEdit>(client, "dbeDocNum", &dsMain, "DOCNUM");
  dbeDocNum->setMaxLength(longestDocNum());
  connect(dbeDocNum, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The window's rule decides again at the next update.
    if (!ReadOnly) acSave->setEnabled(!text.trimmed().isEmpty());
  });
  lblDocDate = Label(client, "lblDocDate", QStringLiteral("Да&та:"));
  dbdeDocDate = Editor<TSDBDateEdit>(client, "dbdeDocDate", &dsMain, "DOCDATE");
  lblLink = Label(client, "lblLink", QStringLiteral("Привязка к документу:"));
  lblDocNumOstrel = Label(client, "lblDocNumOstrel", QStringLiteral("№ Ostrel:"));
  dbeDocNumOstrel = Editor<TDBEdit>(client, "dbeDocNumOstrel", &dsMain, "LOSTRELNUMBER", 1);
  dbeDocNumOstrel->SetReadOnly(true);
  lblFinId = Label(client, "lblFinId", QStringLiteral("ФО:"));
  dbeFinId = Editor<TDBEdit>(client, "dbeFinId", &dsMain, "FINID", 1);
  dbeFinId->SetReadOnly(true);
  lblOperDate = Label(client, "lblOperDate", QStringLiteral("Да&та заявки:"));
  deOperDate = Editor<TSDBDateEdit>(client, "deOperDate", &dsMain, "LDOCDATE", 1);
  deOperDate->setReadOnly(true);
  BuildAssignment(client);
  lblDocNum->setBuddy(dbeDocNum);
  lblDocDate->setBuddy(dbdeDocDate);
  lblOperDate->setBuddy(deOperDate);
  BuildBalloon();

  auto* grid = new QGridLayout;
  grid->addWidget(lblNumber, 0, 0);
  grid->addWidget(dbeNumber, 0, 1);
  grid->addWidget(lblDocNum, 0, 2);
  grid->addWidget(dbeDocNum, 0, 3);
  grid->addWidget(lblDocDate, 0, 4);
  grid->addWidget(dbdeDocDate, 0, 5);
  grid->addWidget(lblLink, 1, 0, 1, 6);
  grid->addWidget(lblDocNumOstrel, 2, 0);
  grid->addWidget(dbeDocNumOstrel, 2, 1);
  grid->addWidget(lblFinId, 2, 2);
  grid->addWidget(dbeFinId, 2, 3);
  grid->addWidget(lblOperDate, 2, 4);
  grid->addWidget(deOperDate, 2, 5);
  grid->addWidget(lblAssignment, 3, 0, 1, 6);
  grid->addWidget(mmASSIGNMENT, 4, 0, 1, 6);
  ClientLayout()->addLayout(grid, 1);
  setTabOrder(dbeDocNum, dbdeDocDate);
  // Bound once the editors exist: binding runs the action rules, which read them.
  dsMain.SetDataSet(&ibqMain);
  resize(560, 380);
}

TfrmRegReqToCancel::~TfrmRegReqToCancel() = default;

void TfrmRegReqToCancel::FormCreate() {
  TfrmRegRequest::FormCreate();
  ExistingEDocId = 0;
  DocCaption = QStringLiteral("Обращение на аннулирование заявки");
  EDocCode = 83;
  ReqDocCancel = std::make_unique<TOrvaneReqDocCancel>(*DM);
}

void TfrmRegReqToCancel::FormShow() {
  TfrmRegRequest::FormShow();
  dbeDocNum->setFocus();
}

// ---------------------------------------------------------------- entries

bool ShowReqToCancel(int docId) {
  const int type = LockType();
  TFormPtr<TfrmRegReqToCancel> w = CreateForm<TfrmRegReqToCancel>();
  w->ReqToCancelDocId = docId;
  int id = w->GetExistingEDocId();
  if (id == -1) {
    id = w->RegisterNewDocument();
    w->ExistingEDocId = id;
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
  ReleaseLock release{id};
  w->LoadDocument(id);
  const data::DataSet& main = w->ibqMain;
  bool editable = !w->LockedByOther && DM->IsDocLockedByMe(id, type) && main.Active() && !main.IsEmpty();
  if (editable) {
    const int payState = main.FieldByName(QStringLiteral("PDSTATEDOCCODE")).AsInteger();
    editable = (payState == 4 || payState == 5 || payState == 7) &&
               main.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger() <= 0;
  }
  if (editable) w->UnlockForm();
  else w->LockForm();
  w->UpdateActions();
  w->exec();
  return true;
}

bool TfrmRegReqToCancel::ShowByPayDoc(int docId) { return showUnlocked(FindCancelEDocId(docId), docId); }

bool TfrmRegReqToCancel::ShowDocument(int id) {
  if (id == -1) throw std::runtime_error("Не указана заявка, которую нужно аннулировать!");
  return showUnlocked(id, -1);
}

bool TfrmRegReqToCancel::showUnlocked(int id, int docId) {
  TFormPtr<TfrmRegReqToCancel> w = CreateForm<TfrmRegReqToCancel>();
  w->ReqToCancelDocId = docId;
  if (id == -1) id = w->RegisterNewDocument();
  w->LoadDocument(id);
  w->exec();
  return true;
}

int TfrmRegReqToCancel::FindCancelEDocId(int docId) {
  data::Query& q = DM->ibqEDocFind;
  q.Close();
  q.ParamByName(QStringLiteral("DocId")).SetAsInteger(docId);
  q.ParamByName(QStringLiteral("EDocCode")).SetAsInteger(LockType());
  q.Open();
  const int id = q.IsEmpty() ? -1 : q.FieldByName(QStringLiteral("EDOCID")).AsInteger();
  q.Close();
  return id;
}

// ---------------------------------------------------------------- members

int TfrmRegReqToCancel::GetExistingEDocId() {
  if (ExistingEDocId < 1) {
    data::Query* q = DM->NewQuery();
    struct Free {
      data::Query*& q;
      ~Free() { DM->FreeQuery(q); }
    } free{q};
    q->SetSQL(QStringLiteral(
        "select E.ID from EDocData E join EDocToDoc DD on E.Id = DD.EDocId join PaymentDoc PD on DD.DocId = PD.Id "
        "where DD.DocId = :DId and E.EDocCode = :EDCode order by E.ID desc"));
    q->ParamByName(QStringLiteral("DId")).SetAsInteger(ReqToCancelDocId);
    q->ParamByName(QStringLiteral("EDCode")).SetAsInteger(EDocCode);
    q->Open();
    ExistingEDocId = q->IsEmpty() ? -1 : q->FieldByName(QStringLiteral("ID")).AsInteger();
  }
  return ExistingEDocId;
}

int TfrmRegReqToCancel::RegisterNewDocument() {
  if (ReqToCancelDocId <= 0) throw std::runtime_error("Не указана заявка, которую нужно аннулировать!");
  const int id = RegisterFreeEDoc(ReqToCancelDocId);
  MakeBlank(id);
  mmASSIGNMENT->clear();
  return id;
}

void TfrmRegReqToCancel::LoadDocument(int id) {
  TfrmRegRequest::LoadDocument(id);
  if (ibqMain.Active() && !ibqMain.IsEmpty()) ReqToCancelDocId = ibqMain.FieldByName(QStringLiteral("DOCID")).AsInteger();
  FillAssignment(ReqDocCancel->Assignment);
  UpdateActions();
}

void TfrmRegReqToCancel::ibqMainAfterOpen() {
  ReqDocCancel = std::make_unique<TOrvaneReqDocCancel>(*DM);
  LoadBody(*ReqDocCancel);
}

void TfrmRegReqToCancel::ShowBalloon(const QString& message, QWidget* control) {
  zBall->SetPrompt({message});
  BalloonControl = control;
  if (isVisible()) zBall->ShowAt(control);
  if (control->isEnabled() && control->isVisible()) control->setFocus();
}

bool TfrmRegReqToCancel::ValidateDocument() {
  if (!CheckDate(dbdeDocDate)) return false;
  const data::Field* number = MainField(QStringLiteral("DOCNUM"));
  if (number && !CardLineHoldsDocNum(number->AsString().trimmed())) {
    ShowBalloon(QStringLiteral("Внешний номер длиннее %1 символов: такой номер не поместится в карточку электронного "
                             "документа").arg(longestDocNum()),
              dbeDocNum);
    return false;
  }
  for (const auto& [caption, text, control] :
       {std::tuple<QString, QString, QWidget*>{QStringLiteral("Внеш. номер"), number ? number->AsString() : QString(), dbeDocNum},
        {QStringLiteral("Текст обращения"), mmASSIGNMENT->toPlainText(), mmASSIGNMENT}}) {
    const QString message = win1251::unencodableMessage(caption, text);
    if (message.isEmpty()) continue;
    ShowBalloon(message, control);
    return false;
  }
  if (GetStateDocCode() != 0) SetStateDocCode(0);
  if (ibqMain.Editing()) ibqMain.Post();
  if (mmASSIGNMENT->toPlainText().trimmed().isEmpty()) {
    ShowBalloon(QStringLiteral("Не заполнено основание!"), mmASSIGNMENT);
    return false;
  }
  return TfrmRegRequest::ValidateDocument();
}

void TfrmRegReqToCancel::LockForm() {
  TfrmRegRequest::LockForm();
  LockTextEditor(mmASSIGNMENT, true);
  ReadOnly = true;
}

void TfrmRegReqToCancel::UnlockForm() {
  TfrmRegRequest::UnlockForm();
  LockTextEditor(mmASSIGNMENT, false);
  ReadOnly = false;
}

void TfrmRegReqToCancel::SaveEDocument(int) {
  BuildEDoc();
  LinkToPaymentEDoc();
}

void TfrmRegReqToCancel::BuildEDoc() {
  const auto field = [this](const char* name) -> const data::Field& { return ibqMain.FieldByName(QLatin1String(name)); };
  TOrvaneReqDocCancel& body = *ReqDocCancel;
  body.SetId = field("SETID").AsInteger();
  const int finId = field("FINID").AsInteger();
  body.FinId = finId == 90001 ? 90000 : finId;
  body.OwnerId = field("OWNERID").AsInteger();
  body.ReqNumber = field("DOCNUMBER").AsInteger();
  const QString number = field("DOCNUM").AsString().trimmed();
  body.DocNum = number.isEmpty() ? kNoNumber : number;
  body.DocNumber = field("LDOCNUMBER").AsInteger();
  body.DocNumberOstrel = field("LOSTRELNUMBER").AsInteger();
  body.ReqDate = DateToStrDMY(field("DOCDATE").AsDate());
  body.DocDate = DateToStrDMY(field("LDOCDATE").AsDate());
  body.Organization = field("LORGANIZATION").AsInteger();
  body.OrgName = field("LORGNAME").AsString();
  body.Assignment = mmASSIGNMENT->toPlainText().trimmed();
  // Stored under the request's payment order, whose tie the registration made: the request's
  // own id would tie it to whatever payment order bears that number.
  StoreBody(body, body.DocNumberOstrel, field("DOCID").AsInteger(), field("EDOCID").AsInteger());
  // Only a stored text counts as saved: a refused store keeps the memo's edit pending.
  mmASSIGNMENT->document()->setModified(false);
}

void TfrmRegReqToCancel::LinkToPaymentEDoc() {
  ibqUID.Close();
  ibqUID.ParamByName(QStringLiteral("EDocId")).SetAsInteger(GetDocId());
  ibqUID.ParamByName(QStringLiteral("DocId")).SetAsInteger(ReqToCancelDocId);
  ibqUID.Open();
  struct Close {
    data::Query& q;
    ~Close() { q.Close(); }
  } close{ibqUID};
  if (ibqUID.IsEmpty()) return;
  const QString parent = ibqUID.FieldByName(QStringLiteral("PARENT_UID")).AsString();
  const QString child = ibqUID.FieldByName(QStringLiteral("CHILD_UID")).AsString();
  if (parent.isEmpty() || child.isEmpty()) return;
  data::Query* q = DM->NewQuery();
  struct Free {
    data::Query*& q;
    ~Free() { DM->FreeQuery(q); }
  } free{q};
  q->SetSQL(QStringLiteral("Select count(*) from EDOCLINKS where PARENT_UID = :PARENT_UID and CHILD_UID = :CHILD_UID"));
  q->ParamByName(QStringLiteral("PARENT_UID")).SetAsString(parent);
  q->ParamByName(QStringLiteral("CHILD_UID")).SetAsString(child);
  q->Open();
  const bool linked = q->GetField(0)->AsInteger() > 0;
  q->Close();
  if (!linked) LinkEDocs(parent, child);
}

// ---------------------------------------------------------------- actions

void TfrmRegReqToCancel::acSaveExecute() {
  if (!ValidateDocument()) return;
  TfrmRegRequest::acSaveExecute();
  if (GetStateDocCode() == -1) SetStateDocCode(0);
}

void TfrmRegReqToCancel::acDelExecute() {
  const int id = GetDocId();
  TfrmRegRequest::acDelExecute();
  if (id > 0 && GetDocId() <= 0) DM->UnlockDoc(id, LockType());
}

bool TfrmRegReqToCancel::FormCloseQuery() {
  if (!TfrmRegRequest::FormCloseQuery()) return false;
  // A request that was never saved goes again.
  if (ibqMain.Active() && !ibqMain.IsEmpty() && GetStateDocCode() == -1 && ReqDocCancel->Assignment.trimmed().isEmpty())
    DeleteBlank();
  return true;
}

void TfrmRegReqToCancel::alMainUpdate() {
  // Nothing to decide once the window lets go of its data set.
  const bool open = GetMainDataSet() == &ibqMain && ibqMain.Active();
  const bool any = open && !ibqMain.IsEmpty();
  const auto value = [&](const char* name) -> const data::Field* { return &ibqMain.FieldByName(QLatin1String(name)); };
  const bool numberDate = any && !value("DOCNUM")->IsNull() && !value("DOCDATE")->IsNull();
  const bool pending = IsDataSetModified(&ibqMain);
  const bool memoEdited = mmASSIGNMENT->document()->isModified();
  const int state = GetStateDocCode();
  const int signs = any ? value("SIGNCOUNT")->AsInteger() : -1;
  const bool save = open && (pending || memoEdited) && !mmASSIGNMENT->toPlainText().trimmed().isEmpty() && numberDate &&
                    !EmptyDateText(dbdeDocDate->displayText()) && !ReadOnly;
  acSave->setEnabled(save);
  acOnSign->setEnabled(open && numberDate && ReqDocCancel && !ReqDocCancel->Assignment.trimmed().isEmpty() &&
                       (!memoEdited || pending) && !ReadOnly && !save && signs == 0);
  acUnOnSign->setEnabled(any && signs == 1 && !save && !LockedByOther);
  acPrint->setEnabled(state >= 0 && !LockedByOther);
  acDel->setEnabled(!ReadOnly && signs == 0);
  acNew->setEnabled((state == 6 || state == 9) && ReqToCancelDocId != -1);
}
