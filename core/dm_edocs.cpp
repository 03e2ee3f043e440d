// The e-document services of the main data module: a registered document becomes an
// e-document with its body and card, is stored with its card line and linked to its document,
// signed into "CommonBox", verified, counted, stripped of its signatures and shown through the
// print server.
#include <QApplication>
#include <QBuffer>
#include <QCursor>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/msgbox.h"
#include "common/strutils.h"
#include "common/vossel.h"
#include "common/wait_cursor.h"
#include "common/xml_service.h"
#include "core/clock_wait.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/log_thread.h"
#include "data/field.h"
#include "db/error.h"
#include "db/statement.h"
#include "edocs/card_line.h"
#include "edocs/edoc_kinds.h"

const QString TDM::spEnableSignSQL = QStringLiteral("EXECUTE PROCEDURE SP_ENABLESIGN(:DOCID, :DOCTYPE, :EDOCCODE)");
const QString TDM::spLoadEDocSQL = QStringLiteral(
    "EXECUTE PROCEDURE MAIL_EDOCTODOC(:SETID, :FINID, :OWNERID, :DOCID, :DOCTYPE, :EDOCID, :EDOCCARD, :ECP, :ECPITEMS)");

namespace {

// The referred documents of a payment order, as the log shows the statement: the document's
// id follows the text. It runs with the id bound.
const QString kRefDocsSQL = QStringLiteral(
    "select pd.id, pd.master_id, pd.type_doc_ref, pd.data_doc_ref, pd.number_doc_ref, br.name as Name_Ref  from "
    "PaymentDoc_ref pd left join book_ref br on br.id = pd.type_doc_ref where pd.master_Id = ");

// The statement of the signature test, double blanks as they are.
const QString kSignedSQL =
    QStringLiteral("select  DOCID,  DOCTYPE,  ECP,  MAXSIGNCOUNT,  RELATIONS from  v_EcpDocs where  ID = :EDocId");

const QString kAlreadySigned = QStringLiteral("Документ уже имеет подпись ?!");
const QString kNoCertificate = QStringLiteral("Ошибка подписи. Возможно сертификат не загружен в хранилище.");
const QString kNoPDFServer = QStringLiteral("PDFServer не определен.");

// A buffer over bytes of its own, opened for reading and writing, at its start.
struct MemoryStream {
  explicit MemoryStream(const QByteArray& bytes = {}) : data(bytes), device(&data) { device.open(QIODevice::ReadWrite); }
  QByteArray data;
  QBuffer device;
};

QByteArray wholeContent(QIODevice& stream) {
  if (auto* buffer = qobject_cast<QBuffer*>(&stream)) return buffer->data();
  stream.seek(0);
  QByteArray bytes = stream.readAll();
  stream.seek(0);
  return bytes;
}

// The main data module's own copy of the options: the current owner's rows of cdsOptions,
// read without moving the table's current row.
class OwnOptionsSource : public IBudgetCryptSource {
 public:
  explicit OwnOptionsSource(TDM& dm) : dm_(dm) {}
  std::optional<TBudgetCryptOptions> BudgetCryptOptions(int budget) const override {
    data::MemTable& t = dm_.cdsOptions;
    if (!t.Active()) return std::nullopt;
    const data::Field* unn = t.FindField(QStringLiteral("UNN"));
    const data::Field* b = t.FindField(QStringLiteral("BUDGET"));
    const data::Field* file = t.FindField(QStringLiteral("CRYPTFILE"));
    const data::Field* doc = t.FindField(QStringLiteral("CRYPTDOC"));
    if (!unn || !b || !file || !doc) return std::nullopt;
    for (int row = 0; row < t.ViewRowCount(); ++row) {
      if (unn->ValueAt(row).toString().trimmed() != dm_.OwnerUnp.trimmed()) continue;
      if (b->ValueAt(row).toInt() != budget) continue;
      return TBudgetCryptOptions{budget, file->ValueAt(row).toInt(), doc->ValueAt(row).toInt()};
    }
    return std::nullopt;
  }

 private:
  TDM& dm_;
};

}  // namespace

// ---------------------------------------------------------------- set-up

QList<data::Query*> TDM::EDocQueries() {
  return {&ibqEDocData,   &ibqPlatPrint,  &ibqPrintNoticeCurr, &ibqPrintNotice,    &ibqPrintContStat,
          &ibqEcpRecips,  &ibqEDocDetail, &ibqEDocFind,        &ibqMailFreeDocs,   &ibqEDocType,
          &ibqEDocTypeFilter, &ibqEDocTypeFilter_228, &ibqDomen};
}

void TDM::SetUpEDocQueries() {
  const QString noticeLines = QStringLiteral(
      "select N.SETID, N.FINID, N.DOCNUMBER, N.DOCDATE, N.ASSIGNMENT, I.CHAPTER, I.ORGANIZATION, I.SECTION, "
      "I.SUBSECTION, I.DVIEW, I.PARAGRAPH, I.PROGRAM, I.SUBPROGRAM, I.ARTICLE, I.SUBARTICLE, I.ITEM, "
      "I.TOTALSUM as ALLSUM, case when I.TOTALSUM < 0 then 'Списано' else 'Зачислено' end as OPERKIND, "
      "(select first 1 BO.NAME from BO where BO.ORGANIZATION = I.ORGANIZATION and BO.FINID = N.FINID) as NAME "
      "from NOTICE N join %1 I on I.MASTERID = N.ID where N.ID = :Id order by I.ID");
  const struct {
    data::Query* q;
    const char* name;
    QString sql;
  } queries[] = {
      {&ibqEDocData, "ibqEDocData",
       QStringLiteral("select DOCID, DOCTYPE, ECP, MAXSIGNCOUNT, RELATIONS from V_ECPDOCS where ID = :EDocId")},
      {&ibqPlatPrint, "ibqPlatPrint", QStringLiteral("select * from SP_GETDOCFORPRINT_FB(:DocId, :iscurractive)")},
      {&ibqPrintNoticeCurr, "ibqPrintNoticeCurr", noticeLines.arg(QStringLiteral("VM_NOTICEITEM"))},
      {&ibqPrintNotice, "ibqPrintNotice", noticeLines.arg(QStringLiteral("VT_NOTICEITEM"))},
      {&ibqPrintContStat, "ibqPrintContStat", QStringLiteral("select * from SP_PRINTCONTRSTAT(:DocId, :ISCURRACTIVE)")},
      {&ibqEcpRecips, "ibqEcpRecips",
       QStringLiteral("select EUSERID, PUBLICKEYID from ECERTIFICATE where UNN = :UNN and BUDGET = :BUDGET and "
                      "KEYTYPE = 'CRPT'")},
      {&ibqEDocDetail, "ibqEDocDetail",
       QStringLiteral("select EDOCCODE, VIEWCODE, COUNTSIGN, DATEBEGIN, DOMENCODEFROM, DOMENCODETO, ISEXPENSE, FILEMASK, "
                      "DATEEND from V_EDOCDETAIL where EDOCCODE = :EDOCCODE or :EDOCCODE = -1 "
                      "order by EDOCCODE, DATEBEGIN desc")},
      {&ibqEDocFind, "ibqEDocFind",
       QStringLiteral("select ED.EDOCID, D.UID, D.EDOCCODE from EDOCTODOC ED join EDOCDATA D on D.ID = ED.EDOCID where "
                      "ED.DOCID = :DocId and ED.DOCTYPE = 'FREE' and D.EDOCCODE = :EDocCode order by ED.EDOCID desc")},
      {&ibqMailFreeDocs, "ibqMailFreeDocs",
       QStringLiteral("select ID from V_ECPDOCS where DOCTYPE = 'FREE' and SETID = :SetId and FINID = :FinId and "
                      "OWNERID = :OwnerId and STATEDOCCODE = :Mode union select ID from V_MAILDATA where DOCTYPE = "
                      "'LINK' and SETID = :SetId and FINID = :FinId and OWNERID = :OwnerId and STATEDOCCODE = :Mode "
                      "order by 1")},
      {&ibqEDocType, "ibqEDocType",
       QStringLiteral("select EDOCCODE, EDOCNAME, EDOCCODE as ID, EDOCNAME as NAME, DATEBEGIN, DATEEND from EDOCTYPE "
                      "order by EDOCNAME")},
      {&ibqEDocTypeFilter, "ibqEDocTypeFilter",
       QStringLiteral("select DT.EDOCCODE as ID, DT.EDOCNAME as NAME from EDOCTYPE DT where exists (select 1 from "
                      "EDOCDATA E where E.EDOCCODE = DT.EDOCCODE) and (:EDocType = -1 or exists (select 1 from "
                      "V_EDOCDETAIL D where D.EDOCCODE = DT.EDOCCODE and D.ISEXPENSE = :EDocType)) order by 2")},
      {&ibqEDocTypeFilter_228, "ibqEDocTypeFilter_228",
       QStringLiteral("select EDOCCODE as ID, EDOCNAME as NAME from EDOCTYPE where EDOCCODE in (68, 69, 70, 32, 33, "
                      "54, 233) order by EDOCNAME")},
      {&ibqDomen, "ibqDomen",
       QStringLiteral("select DOMENCODE, DOMENNAME, DOMENCODE as ID, DOMENNAME as NAME from V_DOMEN where DOMENCODE "
                      "in (24000, 22000, 25000, 26000, 14) order by DOMENCODE")},
  };
  for (const auto& e : queries) {
    e.q->Name = QLatin1String(e.name);
    e.q->Database = &IBDB;
    e.q->Transaction = &IBTransactRead;
    e.q->SetSQL(e.sql);
  }
  ibqEDocDetail.ParamByName(QStringLiteral("EDOCCODE")).SetAsInteger(-1);
  ibqEDocTypeFilter.ParamByName(QStringLiteral("EDocType")).SetAsInteger(-1);

  // The calculated fields of the print queries.
  ibqPlatPrint.AddField(QStringLiteral("Grp"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
  ibqPlatPrint.AddField(QStringLiteral("FPayer_Name"), data::FieldType::String, 255, data::FieldKind::Calculated);
  ibqPlatPrint.OnCalcFields = [this](data::DataSet& d) { ibqPlatPrintCalcFields(d); };
  for (data::Query* q : {&ibqPrintNoticeCurr, &ibqPrintNotice}) {
    q->AddField(QStringLiteral("GRP"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
    q->AddField(QStringLiteral("BUDGETNAME"), data::FieldType::String, 100, data::FieldKind::Calculated);
    q->OnCalcFields = [this](data::DataSet& d) { ibqPrintNoticeCalcFields(d); };
  }
  ibqPrintContStat.AddField(QStringLiteral("REASON1"), data::FieldType::String, 255, data::FieldKind::Calculated);
  ibqPrintContStat.AddField(QStringLiteral("REASON2"), data::FieldType::String, 255, data::FieldKind::Calculated);
  ibqPrintContStat.OnCalcFields = [](data::DataSet& d) { ibqPrintContStatCalcFields(d); };
}

const Vossel& TDM::Adapter() const { return adapter_ ? *adapter_ : AdapterLibrary(); }

void TDM::LogStatement(const QString& text) {
  if (sqlMonitor_) SlogFile.AddNoTime(text);
}

QString TDM::CardOwnerName() const {
  for (const QString& entry : UnpList) {
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq >= 0 && entry.left(eq).trimmed() == OwnerUnp.trimmed()) return entry.mid(eq + 1);
  }
  return {};
}

// ---------------------------------------------------------------- kinds and tags

void TDM::DocTypeTag(int kind, QString& tag) {
  switch (kind) {
    case 1:
    case 2: tag = QStringLiteral("DOC"); break;
    case 3: tag = QStringLiteral("RNOT"); break;
    case 4: tag = QStringLiteral("STAT"); break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: tag = QStringLiteral("REP"); break;
    default: tag = QStringLiteral("FREE"); break;
  }
}

void TDM::DocTypeTagOfCode(int eDocCode, QString& tag) { DocTypeTag(EDocKindOf(eDocCode), tag); }

int TDM::EDocCodeOfKind(int kind) {
  switch (kind) {
    case 1: return 1;
    case 4: return 31;
    case 10: return 83;
    case 11: return 84;
    default: return -1;
  }
}

int TDM::EDocViewCode(int eDocCode) {
  ibqEDocDetail.Close();
  ibqEDocDetail.ParamByName(QStringLiteral("EDOCCODE")).SetAsInteger(eDocCode);
  ibqEDocDetail.Open();
  const int code = ibqEDocDetail.IsEmpty() ? -1 : ibqEDocDetail.FieldByName(QStringLiteral("VIEWCODE")).AsInteger();
  ibqEDocDetail.Close();
  return code;
}

int TDM::EDocSignCount(int eDocCode) {
  ibqEDocDetail.Close();
  ibqEDocDetail.ParamByName(QStringLiteral("EDOCCODE")).SetAsInteger(eDocCode);
  ibqEDocDetail.Open();
  const int count = ibqEDocDetail.IsEmpty() ? 1 : ibqEDocDetail.FieldByName(QStringLiteral("COUNTSIGN")).AsInteger();
  ibqEDocDetail.Close();
  return count;
}

void TDM::GetCryptRecipients(int budget, QString& recipients) {
  ibqEcpRecips.Close();
  ibqEcpRecips.ParamByName(QStringLiteral("UNN")).SetAsInteger(GetOwnerId());
  ibqEcpRecips.ParamByName(QStringLiteral("BUDGET")).SetAsInteger(budget);
  ibqEcpRecips.Open();
  QStringList keys;
  for (ibqEcpRecips.First(); !ibqEcpRecips.Eof(); ibqEcpRecips.Next())
    keys << ibqEcpRecips.FieldByName(QStringLiteral("PUBLICKEYID")).AsString();
  ibqEcpRecips.Close();
  recipients = JoinCommaText(keys, u';');
}

bool TDM::IsCryptDocBudget(int budget) {
  const OwnOptionsSource own(*this);
  const IBudgetCryptSource& source = cryptSource_ ? *cryptSource_ : static_cast<const IBudgetCryptSource&>(own);
  const std::optional<TBudgetCryptOptions> options = source.BudgetCryptOptions(budget);
  return options && options->CryptDoc != 0;
}

// ---------------------------------------------------------------- storing

void TDM::BlobToStream(const data::Field* field, QIODevice* stream) {
  if (!stream || !field || field->IsNull()) return;
  stream->write(field->AsBytes());
  stream->seek(0);
}

void TDM::LoadEDoc(QIODevice& stream, int eDocId) {
  ibqEDocData.Close();
  ibqEDocData.ParamByName(QStringLiteral("EDocId")).SetAsInteger(eDocId);
  ibqEDocData.Open();
  if (!ibqEDocData.IsEmpty()) BlobToStream(&ibqEDocData.FieldByName(QStringLiteral("ECP")), &stream);
  ibqEDocData.Close();
}

int TDM::StoreEDoc(QIODevice& stream, int docId, int eDocId, const QString& uid) {
  const QByteArray bytes = wholeContent(stream);
  TEDocInfo card;
  card.LoadFromStream(bytes);
  int finId = Budget == 5 ? 90001 : card.DocSource.OrgInfo.FinId;
  if (finId == 0) finId = FinId;

  QString relations;
  ibqEDocData.Close();
  ibqEDocData.ParamByName(QStringLiteral("EDocId")).SetAsInteger(eDocId);
  ibqEDocData.Open();
  if (!ibqEDocData.IsEmpty()) relations = ibqEDocData.FieldByName(QStringLiteral("RELATIONS")).AsString();
  ibqEDocData.Close();

  if (card.DocType.DocTypeId == -1) return -1;
  QString line;
  MakeEDocCardLine(stream, uid, line, Adapter());
  QString tag;
  DocTypeTagOfCode(card.DocType.DocTypeId, tag);

  // Nothing of a failed store stays: the transaction goes back and the error reaches the caller.
  try {
    IBTransactLoad.ensureActive();
    db::Statement sp(IBTransactLoad, spLoadEDocSQL);
    sp.param(QStringLiteral("SETID")).setInt(SetId);
    sp.param(QStringLiteral("FINID")).setInt(finId);
    sp.param(QStringLiteral("OWNERID")).setInt(GetOwnerId());
    sp.param(QStringLiteral("DOCID")).setInt(docId);
    sp.param(QStringLiteral("DOCTYPE")).setString(tag);
    sp.param(QStringLiteral("EDOCID")).setInt(eDocId);
    sp.param(QStringLiteral("EDOCCARD")).setString(line);
    sp.param(QStringLiteral("ECP")).setBytes(bytes);
    sp.param(QStringLiteral("ECPITEMS")).setString(relations);
    sp.execute();
    const int result = sp.field(QStringLiteral("RESULT")).asInt();
    CommitIfActive(IBTransactLoad);
    return result;
  } catch (...) {
    if (IBTransactLoad.active()) IBTransactLoad.rollback();
    throw;
  }
}

// On the SQL transaction, committed after: the procedure may record its calls, which the
// read-only read transaction would refuse. A snapshot still open from earlier work is ended
// first, so that a document just saved in a window's own transaction is seen.
bool TDM::EnableSign(int docId, const QString& tag, int eDocCode) {
  // The shared lists read on this transaction and may have left it open: the procedure judges
  // the document as it is stored now.
  CommitIfActive(IBTransactSQL);
  try {
    CommitIfActive(IBTransactSQL);
    int result = 0;
    {
      db::Statement sp(IBTransactSQL, spEnableSignSQL);
      sp.param(QStringLiteral("DOCID")).setInt(docId);
      sp.param(QStringLiteral("DOCTYPE")).setString(tag);
      sp.param(QStringLiteral("EDOCCODE")).setInt(eDocCode);
      sp.execute();
      result = sp.field(QStringLiteral("RESULT")).asInt();
    }
    CommitIfActive(IBTransactSQL);
    return result == 1;
  } catch (...) {
    if (IBTransactSQL.active()) IBTransactSQL.rollback();
    throw;
  }
}

bool TDM::CreateDocEDoc(int docId, int eDocCode) {
  MemoryStream stream;
  const int kind = EDocKindOf(eDocCode);
  if (kind == 0) return false;
  QString tag;
  DocTypeTagOfCode(eDocCode, tag);
  if (!EnableSign(docId, tag, eDocCode)) return false;

  std::unique_ptr<TEDocBody> body;
  switch (kind) {
    case 1: {
      auto payment = std::make_unique<TOrvanePayment>(*this);
      ibqPlatPrint.Close();
      ibqPlatPrint.ParamByName(QStringLiteral("DocId")).SetAsInteger(docId);
      ibqPlatPrint.ParamByName(QStringLiteral("iscurractive")).SetAsInteger(1);
      payment->LoadFromDataSet(&ibqPlatPrint);
      DmQrTemp.Close();
      DmQrTemp.ClearSQL();
      LogStatement(kRefDocsSQL + QString::number(docId));
      DmQrTemp.SetSQL(kRefDocsSQL + QStringLiteral(":DocId"));
      DmQrTemp.ParamByName(QStringLiteral("DocId")).SetAsInteger(docId);
      try {
        payment->RefDocs.LoadFromDataSet(&DmQrTemp);
      } catch (...) {
        DmQrTemp.Close();
        CommitIfActive(IBTransactSQL);
        throw;
      }
      DmQrTemp.Close();
      CommitIfActive(IBTransactSQL);
      body = std::move(payment);
      break;
    }
    case 3: {
      auto notice = std::make_unique<TOrvaneReqNotice>(*this);
      ibqPrintNoticeCurr.Close();
      ibqPrintNoticeCurr.ParamByName(QStringLiteral("Id")).SetAsInteger(docId);
      notice->LoadFromDataSet(&ibqPrintNoticeCurr);
      body = std::move(notice);
      break;
    }
    case 4: {
      auto statement = std::make_unique<TOrvaneContrStat>(*this);
      ibqPrintContStat.Close();
      ibqPrintContStat.ParamByName(QStringLiteral("DocId")).SetAsInteger(docId);
      ibqPrintContStat.ParamByName(QStringLiteral("ISCURRACTIVE")).SetAsInteger(1);
      statement->LoadFromDataSet(&ibqPrintContStat);
      body = std::move(statement);
      break;
    }
    default: return false;
  }
  body->CreateEDoc(&stream.device, Adapter());
  return StoreEDoc(stream.device, docId, -1, QString()) != -1;
}

// ---------------------------------------------------------------- signatures

bool TDM::HasCertificateData(QIODevice& signedData) {
  const auto doc = XmlDocument::parse(wholeContent(signedData));
  if (!doc) return false;
  auto has = [&](const char* name) { return FindXMLElem(doc->root(), QLatin1String(name), true) != nullptr; };
  return (has("Organization") || has("OrgName")) && has("OwnerName") && has("StartTime") && has("FinishTime") &&
         has("SerialNumber");
}

bool TDM::SignEDoc(int eDocId) {
  MemoryStream source, result;
  int docId = -1;
  ibqEDocData.Close();
  ibqEDocData.ParamByName(QStringLiteral("EDocId")).SetAsInteger(eDocId);
  ibqEDocData.Open();
  if (!ibqEDocData.IsEmpty()) {
    docId = ibqEDocData.FieldByName(QStringLiteral("DOCID")).AsInteger();
    BlobToStream(&ibqEDocData.FieldByName(QStringLiteral("ECP")), &source.device);
  }
  ibqEDocData.Close();
  if (IsXMLWithElem(source.data, QStringLiteral("Signature"))) throw std::runtime_error(kAlreadySigned.toStdString());
  if (!Adapter().CSSignData(source.device, result.device, QStringLiteral("CommonBox"))) return false;
  if (!HasCertificateData(result.device)) throw std::runtime_error(kNoCertificate.toStdString());
  result.device.seek(0);
  return StoreEDoc(result.device, docId, eDocId, QString()) > 0;
}

bool TDM::IsEDocSigned(int eDocId) {
  CommitIfActive(IBTransactSign);
  QByteArray ecp;
  {
    db::Statement s(IBTransactSign, kSignedSQL);
    s.param(QStringLiteral("EDocId")).setInt(eDocId);
    s.open();
    if (s.fetch()) ecp = s.field(QStringLiteral("ECP")).asBytes();
  }
  CommitIfActive(IBTransactSign);
  return IsXMLWithElem(ecp, QStringLiteral("Signature"));
}

int TDM::CountSigns(QIODevice& stream) { return CountEDocSigns(stream, Adapter()); }

bool TDM::VerifyEDoc(QIODevice& source, QIODevice& dest) {
  MemoryStream verified;
  const bool ok = Adapter().CSVerifySignData(source, verified.device);
  if (ok && IsXMLWithElem(verified.data, QStringLiteral("TEDoc"))) {
    verified.device.seek(0);
    Adapter().CSExtractDataFromXMLEDoc(verified.device, dest);
  } else {
    dest.write(verified.data);
  }
  dest.seek(0);
  return ok;
}

void TDM::RemoveEDocSigns(int eDocId) {
  MemoryStream stream;
  LoadEDoc(stream.device, eDocId);
  if (RemoveEDocSignatures(stream.device)) StoreEDoc(stream.device, -1, eDocId, QString());
}

// ---------------------------------------------------------------- the print server

bool TDM::ConnectPDFServer() {
  if (!ProgramArguments.isEmpty() && ProgramArguments.first() == QLatin1String("NV")) return true;
  try {
    if (!PDFServer) {
      const WaitCursor hourglass;
      PDFServer = CoEDocViewer::Create(PDFServerConnection);
    }
    ResetFormatSettings();
    return true;
  } catch (...) {
    ResetFormatSettings();
    return false;
  }
}

void TDM::ShowEDocCopy(QIODevice* stream) {
  if (!stream) return;
  try {
    const QString text = win1251::toUnicode(wholeContent(*stream));
    if (!PDFServer) {
      ConnectPDFServer();
      ClockWait(*clock_, WaitPause).Wait(500);
    }
    if (PDFServer)
      PDFServer->EDocPrint(text);
    else
      LogError(kNoPDFServer);
  } catch (const std::exception& e) {
    PDFServer.reset();
    MsgBox(QString::fromUtf8(e.what()), QString(), mb::OK | mb::ICONERROR);
  }
}
