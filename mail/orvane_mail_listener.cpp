#include "mail/orvane_mail_listener.h"

#include <QBuffer>

#include "common/codec.h"
#include "common/format.h"
#include "common/strutils.h"
#include "common/xml_service.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/readme_window.h"
#include "data/dataset.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "edocs/card_line.h"
#include "edocs/orvane_bodies.h"
#include "mail/mail_kinds.h"
#include "mail/mail_procedures.h"
#include "mail/orvane_mail_packet.h"

const QStringList TOrvaneMailListener::ContractErrors = {
    QStringLiteral("Неизвестный код документа"), QStringLiteral("Договор не найден"), QStringLiteral("Этап не найден"),
    QStringLiteral("Документ не найден")};
const QStringList TOrvaneMailListener::PaymentDocErrors = {
    QStringLiteral("Попытка аннулировать ранее подтвержденный документ"), QStringLiteral("Документ ещё не прошел отправку"),
    QStringLiteral("Документ не найден"), QStringLiteral("Неизвестное состояние входного документа")};
const QStringList TOrvaneMailListener::PaymentDocDetailErrors = {QStringLiteral("Документ не найден")};
const QStringList TOrvaneMailListener::NsiErrors = {QStringLiteral("Справочник для данного кода не найден")};
const QStringList TOrvaneMailListener::SignStateErrors = {QString()};
const QStringList TOrvaneMailListener::OtherErrors = {QStringLiteral("?")};

TOrvaneMailListener::TOrvaneMailListener() : MaskFiles(GetDefaultMasks()) {
  PacketClass = [](TMailPacketOwner* owner) { return std::make_unique<TOrvaneMailPacket>(owner); };
  ShowUpdateNote = [](const QString& text) {
    TFormShowReadme window;
    window.RxRichEdit->setPlainText(text);
    window.exec();
  };
}

TOrvaneMailListener::~TOrvaneMailListener() = default;

void TOrvaneMailListener::SetDomenCode(int value) {
  domenCode_ = value;
  if (!DM || !DM->cdsMailPath.Active()) return;
  data::MemTable& paths = DM->cdsMailPath;
  InFolders.Clear();
  OutFolders.Clear();
  // The copy is shared: its current row stays where it was.
  const data::Bookmark place = paths.GetBookmark();
  paths.DisableControls();
  struct Restore {
    data::MemTable& t;
    data::Bookmark b;
    ~Restore() {
      if (b && t.BookmarkValid(b)) t.GotoBookmark(b);
      t.EnableControls();
    }
  } restore{paths, place};
  if (!paths.Locate(QStringLiteral("DOMENCODE"), value)) return;
  const auto text = [&](const char* name) { return paths.FieldByName(QLatin1String(name)).AsString(); };
  if (!text("MAILIN").isEmpty()) InFolders.Add(ResolveMailPath(text("MAILIN")));
  if (!text("MAILOUT").isEmpty()) OutFolders.Add(ResolveMailPath(text("MAILOUT")));
  SetArchivePath(ResolveMailPath(text("MAILARCH")));
  SetErrorPath(ResolveMailPath(text("MAILERR")));
  FoldersChanged = false;
}

void TOrvaneMailListener::SaveSettings() {
  FoldersChanged = false;
  TMailListener::SaveSettings();
}

void TOrvaneMailListener::SetProcedures(TMailProcedures* procedures) {
  procedures_ = procedures;
  MailTransaction = procedures ? &procedures->IBTransactMail : nullptr;
}

TMailProc& TOrvaneMailListener::Proc(const QString& name) {
  if (!procedures_) throw EMailPacketError(QStringLiteral("Не заданы процедуры почты (") + name + u')');
  return procedures_->Proc(name);
}

void TOrvaneMailListener::ExecAndCommit(TMailProc& proc) {
  proc.ExecProc();
  if (proc.Transaction().active()) proc.Transaction().commit();
}

bool TOrvaneMailListener::ApplyItem(TMailPacketItem& item, const QStringList& errorTexts, TMailProc& proc) {
  data::DataSet* ds = item.DataSet();
  if (!ds) return true;
  if (!ds->Active()) ds->Open();
  return ApplyDataSet(item.Packet(), *ds, errorTexts, proc);
}

int TOrvaneMailListener::GetTreasuryCode() { return DM ? DM->TreasuryCode : 0; }

void TOrvaneMailListener::GetSelectSql(int kind, int receiver, QString& sql) {
  sql.clear();
  if (receiver == 0) {
    DoProgress(lmInfo, QStringLiteral("Не задан получатель!"));
    return;
  }
  const bool other = receiver != GetTreasuryCode();
  sql = MailSelectSqlOf(kind, other && HasSecondSelect(kind));
}

// ---------------------------------------------------------------- data log

void TOrvaneMailListener::LogItem(TMailPacketItem& item, bool success) {
  TMailPacket& packet = item.Packet();
  // A received packet was read from its file; a sent one was built here.
  const bool sent = packet.SourcePath.isEmpty();
  TMailProc& log = Proc(QStringLiteral("MAIL_INSERTDATALOG"));
  const int currentSet = DM ? DM->SetId : 0;
  log.SetParam(QStringLiteral("@SetId"), StrToIntDef(item.Prop(QStringLiteral("DSC")), currentSet));
  log.SetParam(QStringLiteral("@FinId"),
               sent ? packet.Budget : StrToIntDef(item.Prop(QStringLiteral("FinId")), packet.Budget));
  log.SetParam(QStringLiteral("@AskNumber"), StrToIntDef(item.Prop(QStringLiteral("RequestNumber")), 0));
  log.SetParam(QStringLiteral("@RCount"), item.RecordCount());
  log.SetParam(QStringLiteral("@State"), success ? 0 : -1);
  log.SetParam(QStringLiteral("@FileName"), packet.FileName().toLower());
  QString kindName = MailKindName(item.Kind);
  if (item.IsDetail) kindName += QString::fromUtf8(kMailDetailSuffix);
  log.SetParam(QStringLiteral("@NameData"), kindName);
  log.SetParam(QStringLiteral("@PacketNumber"), packet.Number());
  log.SetParam(QStringLiteral("@Direct"), sent ? 1 : 0);
  log.SetParam(QStringLiteral("@OwnerId"), DM ? DM->GetOwnerId() : 0);
  db::Transaction& t = log.Transaction();
  if (!t.active()) t.start();
  try {
    log.ExecProc();
    t.commit();
  } catch (...) {
    if (t.active()) t.rollback();
    throw;
  }
}

bool TOrvaneMailListener::PacketLogged(const QString& fileName) {
  if (!MailTransaction) return false;
  db::Transaction t(MailTransaction->database(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
  db::Statement s(t, QStringLiteral("select count(*) from MAILOUTLOG where FILENAME = :FILENAME"));
  s.param(QStringLiteral("FILENAME")).setString(fileName.toLower());
  s.open();
  const bool logged = s.fetch() && s.field(0).value().toInt() > 0;
  s.close();
  t.commit();
  return logged;
}

// ---------------------------------------------------------------- each record

namespace {

bool isXml(const QByteArray& bytes) { return !bytes.isEmpty() && CreateXMLDoc(bytes) != nullptr; }

[[noreturn]] void unreadableStatement() {
  throw EMailPacketError(QStringLiteral("Не удалось прочитать заявление о закупках из электронного документа"));
}

QVariant currencyValue(Currency value) { return QVariant(double(value) / double(kCurrencyScale)); }

}  // namespace

void TOrvaneMailListener::BeforeApplyRecord(TMailPacket&, data::DataSet& dataSet, TMailProc& proc) {
  const QString name = proc.StoredProcName().toUpper();
  // The card line is the record's own: one that a record brings no e-document for is empty,
  // never the line of the record before.
  if (data::Param* card = proc.FindParam(QStringLiteral("@EDOCCARD")); card && !dataSet.FindField(QStringLiteral("EDOCCARD")))
    card->Clear();
  QByteArray eDoc;
  for (const char* blob : {"ECP", "REPORT"}) {
    data::Param* p = proc.FindParam(QStringLiteral("@") + QLatin1String(blob));
    if (!p) continue;
    const data::Field* field = dataSet.FindField(QLatin1String(blob));
    const QByteArray bytes = field && !field->IsNull() ? field->AsBytes() : QByteArray();
    if (!isXml(bytes)) {
      p->Clear();
      continue;
    }
    if (QString(QLatin1String(blob)) == QLatin1String("ECP")) eDoc = bytes;
    if (data::Param* card = proc.FindParam(QStringLiteral("@EDOCCARD"))) {
      QByteArray copy = bytes;
      QBuffer stream(&copy);
      stream.open(QIODevice::ReadOnly);
      QString line;
      MakeEDocCardLine(stream, QString(), line, DM ? DM->Adapter() : AdapterLibrary());
      card->SetValue(line);
    }
  }
  if (name == QLatin1String("MAIL_LOADCONTRACTSTATMENT")) {
    // A statement of empty values is never applied: the record fails with its reason.
    if (eDoc.isEmpty() || !DM) unreadableStatement();
    QByteArray source = eDoc, extracted;
    QBuffer in(&source), out(&extracted);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    try {
      DM->Adapter().CSExtractDataFromXMLEDoc(in, out);
    } catch (const ECSException&) {
      unreadableStatement();
    }
    if (extracted.trimmed().isEmpty()) unreadableStatement();
    TOrvaneContrStat statement(*DM);
    if (!isXml(extracted) || !statement.LoadFromStream(extracted)) unreadableStatement();
    QDate docDate;
    if (!TryStrToDate(statement.DocDate, docDate)) unreadableStatement();
    proc.SetParam(QStringLiteral("@docnumber"), statement.DocNumber);
    proc.SetParam(QStringLiteral("@docdate"), docDate);
    proc.SetParam(QStringLiteral("@organization"), statement.Organization);
    proc.SetParam(QStringLiteral("@bankcodeprovider"), statement.Provider.BankCode);
    proc.SetParam(QStringLiteral("@accountprovider"), statement.Provider.Account);
    proc.SetParam(QStringLiteral("@totalsum"), currencyValue(statement.TotalSum));
    proc.SetParam(QStringLiteral("@country"), statement.Country);
    proc.SetParam(QStringLiteral("@currencysum"), currencyValue(statement.CurrSum));
    proc.SetParam(QStringLiteral("@currencycode"), int(statement.CurrCode));
    proc.SetParam(QStringLiteral("@reason"), statement.Reason);
    proc.SetParam(QStringLiteral("@kindbuying"), statement.KindBuying);
    proc.SetParam(QStringLiteral("@calculationinfo"), statement.CalcInfo);
    proc.SetParam(QStringLiteral("@basisinfo"), statement.BasisInfo);
  }
  if (name == QLatin1String("MAIL_LOADREPORT")) {
    if (data::Param* p = proc.FindParam(QStringLiteral("@BDATE")); p && !p->IsNull()) {
      const QVariant& v = p->Value;
      const bool zero = v.typeId() == QMetaType::QDate       ? v.toDate() == QDate(1899, 12, 30)
                        : v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() == QDate(1899, 12, 30)
                                                             : v.toString().trimmed() == QLatin1String("0");
      if (zero) p->Clear();
    }
  }
}

void TOrvaneMailListener::RecordApplied(TMailPacket&, data::DataSet& dataSet, TMailProc& proc, int result, bool failed) {
  if (proc.StoredProcName().compare(QLatin1String("MAIL_LOADFREEDOC_215"), Qt::CaseInsensitive) != 0) return;
  // A record that did not load leaves no e-document to link and no answer to record.
  if (failed) return;
  AnswerRecord r;
  const auto text = [&](const char* name, bool* present = nullptr) {
    const data::Field* f = dataSet.FindField(QLatin1String(name));
    if (present) *present = f != nullptr;
    return f ? f->AsString() : QString();
  };
  r.eDocCode = text("EDocCode", &r.hasEDocCode).trimmed();
  r.note = text("Note", &r.hasNote);
  if (const data::Field* ecp = dataSet.FindField(QStringLiteral("ECP")); ecp && !ecp->IsNull()) r.ecp = ecp->AsBytes();
  r.stateDocCode = text("StateDocCode").trimmed();
  r.uid = text("UID");
  r.result = result;
  // The contracts module keeps the contract that this record's card line gave it.
  if (IContractsHook* hook = ContractsHook()) r.contractId = hook->LastContractId();
  answers_.push_back(r);
}

void TOrvaneMailListener::ContractTermsUpdate(TMailPacket&, data::DataSet&, TMailProc& proc) {
  std::vector<AnswerRecord> answers;
  answers.swap(answers_);
  db::Transaction& t = proc.Transaction();
  const auto commit = [&] {
    if (t.active()) t.commit();
  };
  for (const AnswerRecord& r : answers) {
    if (r.hasEDocCode && r.eDocCode != QLatin1String("228")) continue;
    const QString c = r.contractId.isEmpty() ? QStringLiteral("-1") : r.contractId;
    const QString e = QString::number(r.result);
    int linked = 0;
    {
      const QString shown = QStringLiteral("select count(*) from edoctodoc where edocid =  ") + e + QStringLiteral(" and Docid = ") +
                            c + QStringLiteral(" and Doctype = 'FREE'");
      if (DM) DM->LogStatement(shown);
      db::Statement s(t, QStringLiteral("select count(*) from edoctodoc where edocid = :E and Docid = :C and Doctype = 'FREE'"));
      s.param(QStringLiteral("E")).setInt(r.result);
      s.param(QStringLiteral("C")).setString(c);
      s.open();
      if (s.fetch()) linked = s.field(0).asInt();
    }
    if (linked == 0) {
      if (DM)
        DM->LogStatement(QStringLiteral("Update edoctodoc Set edocid =  ") + e + QStringLiteral(", Docid = ") + c +
                         QStringLiteral(", Doctype = 'FREE' where edocid =  ") + e +
                         QStringLiteral(" and Docid = -1 and Doctype = 'FREE'"));
      db::Statement u(t, QStringLiteral("Update edoctodoc Set edocid = :E, Docid = :C, Doctype = 'FREE' where edocid = :E "
                                        "and Docid = -1 and Doctype = 'FREE'"));
      u.param(QStringLiteral("E")).setInt(r.result);
      u.param(QStringLiteral("C")).setString(c);
      u.execute();
    }
    commit();

    QString note = r.hasNote ? r.note : QString();
    if (!r.ecp.isEmpty()) {
      if (const std::unique_ptr<XmlDocument> doc = CreateXMLDoc(r.ecp)) {
        if (const XmlNode* refusal = FindXMLElem(static_cast<const XmlNode*>(doc->root()), QStringLiteral("NotConfirmationDoc"), true))
          if (const XmlNode* n = FindXMLElem(refusal, QStringLiteral("Note"), true)) {
            note = n->text();
            note.remove(u'\n');
            note.remove(u'\t');
            note = note.trimmed();
          }
      } else {
        DoProgress(lmInfo, QStringLiteral("Ответ по договору ") + r.uid +
                               QStringLiteral(": электронный документ не читается как XML, причина отказа взята из записи"));
      }
    }
    const bool refused = !note.isEmpty();
    const QString state = refused ? QStringLiteral("6") : r.stateDocCode;
    if (DM)
      DM->LogStatement(QStringLiteral("Update ORVANE_CONTR set STATECODE = ") + state +
                       (refused ? QStringLiteral(", REASONOFREFUSAL = '") + note + u'\'' : QString()) +
                       QStringLiteral(" where CONTR_GUID = '") + r.uid + u'\'');
    db::Statement s(t, refused ? QStringLiteral("Update ORVANE_CONTR set STATECODE = :S, REASONOFREFUSAL = :NOTE where "
                                                "CONTR_GUID = :UID")
                               : QStringLiteral("Update ORVANE_CONTR set STATECODE = :S where CONTR_GUID = :UID"));
    s.param(QStringLiteral("S")).setString(state);
    if (refused) s.param(QStringLiteral("NOTE")).setString(note);
    s.param(QStringLiteral("UID")).setString(r.uid);
    s.execute();
    commit();
  }
}
