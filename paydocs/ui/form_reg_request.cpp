#include "paydocs/ui/form_reg_request.h"

#include <QBuffer>

#include "common/vossel.h"
#include "core/dm.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "edocs/edoc_bodies.h"

namespace {
constexpr int kMemoLimit = 3000;
}  // namespace

TfrmRegRequest::TfrmRegRequest(QWidget* owner) : TfrmRegData(owner) { spRegNewDoc = QStringLiteral("SP_REGISTREDOC"); }

TfrmRegRequest::~TfrmRegRequest() { dsMain.SetDataSet(nullptr); }

void TfrmRegRequest::FormCreate() {
  TfrmRegData::FormCreate();
  if (DM) {
    if (!DM->ibqFStatesDoc.Active()) DM->ibqFStatesDoc.Open();
    if (!DM->ibqOrganization.Active()) DM->ibqOrganization.Open();
  }
}

void TfrmRegRequest::SetUpMain(const QStringList& select, const QString& modify, const QString& remove,
                               const QString& orgName, const QString& orgKey) {
  ibqMainSel.Name = QStringLiteral("ibqMainSel");
  ibqMainSel.SetSQL(select);
  ibqMain.Name = QStringLiteral("ibqMain");
  ibqMain.Provider = &ibqMainSel;
  ibqMain.ModifySQL = modify;
  ibqMain.DeleteSQL = remove;
  AddStateNameLookup(ibqMain);
  AddOrgNameLookup(ibqMain, orgName, orgKey);
  if (DM) {
    ibqMainSel.Database = &DM->IBDB;
    ibqMainSel.Transaction = &DM->IBTransactRead;
  }
}

void TfrmRegRequest::BuildAssignment(QWidget* client) {
  lblAssignment = Label(client, "lblAssignment", QStringLiteral("Текст обращения:"));
  mmASSIGNMENT = new QPlainTextEdit(client);
  mmASSIGNMENT->setObjectName(QStringLiteral("mmASSIGNMENT"));
  mmASSIGNMENT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(mmASSIGNMENT, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = mmASSIGNMENT->toPlainText();
    if (text.size() > kMemoLimit) {
      QTextCursor cursor = mmASSIGNMENT->textCursor();
      mmASSIGNMENT->setPlainText(text.left(kMemoLimit));
      cursor.setPosition(kMemoLimit);
      mmASSIGNMENT->setTextCursor(cursor);
    }
    AssignmentChanged();
  });
  lblAssignment->setBuddy(mmASSIGNMENT);
}

void TfrmRegRequest::BuildBalloon(const Clock& clock) {
  zBall = new TzAPIBalloon(this, clock);
  zBall->setObjectName(QStringLiteral("zBall"));
  zBall->SetTitle(QStringLiteral("Ошибка !!!"));
  zBall->BalloonIcon = TBalloonIconType::bError;
  zBall->AutoCloseMode = TAutoCloseMode::acTimeOut;
  zBall->TimeOut = 2000;
}

void TfrmRegRequest::ShowBalloon(const QString& message, QWidget* control) {
  zBall->SetPrompt({message});
  BalloonControl = control;
  zBall->ShowAt(control);
  if (control->isEnabled() && control->isVisible()) control->setFocus();
}

bool TfrmRegRequest::CheckDate(TSDBDateEdit* dateEdit) {
  const QString dateText = dateEdit->displayText();
  if (EmptyDateText(dateText)) {
    ShowBalloon(QStringLiteral("Не указана дата"), dateEdit);
    return false;
  }
  QDate date;
  if (!dateEdit->CheckDate(dateText, false, date)) {
    ShowBalloon(QStringLiteral("Неверно указана дата"), dateEdit);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the row and its envelope

int TfrmRegRequest::RegisterFreeEDoc(int docId) {
  db::Transaction& tr = *ibTransactMain;
  try {
    tr.ensureActive();
    db::Statement sp(tr, QStringLiteral("EXECUTE PROCEDURE %1(:SETID, :FINID, :OWNERID, :DOCID, :DOCTYPE, :EDOCCODE, :ECP)")
                             .arg(spRegNewDoc));
    sp.param(QStringLiteral("SETID")).setInt(DM->SetId);
    sp.param(QStringLiteral("FINID")).setInt(DM->FinId);
    sp.param(QStringLiteral("OWNERID")).setInt(DM->GetOwnerId());
    sp.param(QStringLiteral("DOCID")).setInt(docId);
    sp.param(QStringLiteral("DOCTYPE")).setString(QStringLiteral("FREE"));
    sp.param(QStringLiteral("EDOCCODE")).setInt(EDocCode);
    sp.param(QStringLiteral("ECP")).setNull();
    sp.execute();
    const int id = sp.field(QStringLiteral("EDOCID")).asInt();
    CommitIfActive(tr);
    return id;
  } catch (...) {
    RollbackQuietly(tr);
    throw;
  }
}

void TfrmRegRequest::MakeBlank(int id) {
  db::Transaction& tr = *ibTransactMain;
  try {
    tr.ensureActive();
    db::Statement blank(tr, QStringLiteral("UPDATE EDocData SET StateDocCode = -1, DOCNUM = :DOCNUM WHERE ID = :EDocId"));
    blank.param(QStringLiteral("DOCNUM")).setString(QString());
    blank.param(QStringLiteral("EDocId")).setInt(id);
    blank.execute();
    CommitIfActive(tr);
  } catch (...) {
    RollbackQuietly(tr);
    throw;
  }
}

void TfrmRegRequest::LoadBody(TEDocBody& body) {
  if (ibqMain.IsEmpty()) return;
  const data::Field& ecp = ibqMain.FieldByName(QStringLiteral("ECP"));
  if (ecp.IsNull()) return;
  QBuffer source;
  source.open(QIODevice::ReadWrite);
  TDM::BlobToStream(&ecp, &source);
  QBuffer data;
  data.open(QIODevice::ReadWrite);
  DM->Adapter().CSExtractDataFromXMLEDoc(source, data);
  body.LoadFromStream(data.data());
}

void TfrmRegRequest::FillAssignment(const QString& text) {
  const QSignalBlocker quiet(mmASSIGNMENT);
  mmASSIGNMENT->clear();
  if (!text.trimmed().isEmpty()) mmASSIGNMENT->setPlainText(text);
  mmASSIGNMENT->document()->setModified(false);
}

void TfrmRegRequest::StoreBody(TEDocBody& body, int fileNumber, int docId, int eDocId) {
  QString card;
  body.GetCardXML(card);
  const QString fileName = body.className() + QStringLiteral("-%1.xml").arg(fileNumber);
  QBuffer data;
  data.setData(body.SendableStream());
  data.open(QIODevice::ReadOnly);
  QBuffer envelope;
  envelope.open(QIODevice::ReadWrite);
  DM->Adapter().CSCreateXMLEDoc(card, fileName, data, envelope);
  envelope.seek(0);
  if (DM->StoreEDoc(envelope, docId, eDocId, QString()) < 0)
    throw ECSException(QStringLiteral("библиотека Vossel не построила электронный документ обращения"));
}

void TfrmRegRequest::DeleteBlank() {
  if (ibqMain.Editing()) ibqMain.Cancel();
  db::Transaction& tr = *ibTransactMain;
  ibqMain.Delete();
  try {
    tr.ensureActive();
    ibqMain.WriteUpdates(tr);
    CommitIfActive(tr);
  } catch (...) {
    RollbackQuietly(tr);
    throw;
  }
  ibqMain.CommitUpdates();
}

// ---------------------------------------------------------------- actions

void TfrmRegRequest::acUnOnSignExecute() {
  DM->RemoveEDocSigns(GetDocId());
  LoadDocument(GetDocId());
}

void TfrmRegRequest::acPrintExecute() {
  if (!ibqMain.Active() || ibqMain.IsEmpty()) return;
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  TDM::BlobToStream(&ibqMain.FieldByName(QStringLiteral("ECP")), &stream);
  DM->ShowEDocCopy(&stream);
}
