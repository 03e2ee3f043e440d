// The handlers of the item kinds: each applies one received item through its mail procedures.
#include <QDateTime>

#include "common/format.h"
#include "common/objectlist.h"
#include "common/strutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/dm_upd.h"
#include "data/dataset.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "mail/mail_procedures.h"
#include "mail/orvane_mail_listener.h"

namespace {

TDM& dm() {
  if (!DM) throw EMailPacketError(QStringLiteral("Главный модуль данных не создан"));
  return *DM;
}

int scalarCount(db::Transaction& transaction, const QString& sql) {
  db::Statement s(transaction, sql);
  s.open();
  return s.fetch() ? s.field(0).asInt() : 0;
}

void commit(db::Transaction& transaction) {
  if (transaction.active()) transaction.commit();
}

// A blank key of a received record: missing, null or only blanks.
bool blankField(data::DataSet& ds, const char* name, QVariant& value) {
  const data::Field* f = ds.FindField(QLatin1String(name));
  if (!f || f->IsNull() || f->AsString().trimmed().isEmpty()) return true;
  value = f->Value();
  return false;
}

// The date of a property entry "name=value": its value read as a date, invalid when it is none.
QDate entryDate(const QStringList& props, int index) {
  if (index >= props.size()) return {};
  const QString entry = props[index];
  const qsizetype eq = entry.indexOf(u'=');
  const QString text = (eq >= 0 ? entry.mid(eq + 1) : QString()).trimmed();
  QDate date;
  if (TryStrToDate(text, date)) return date;
  QDateTime moment;
  if (TryStrToDateTime(text, moment)) return moment.date();
  return {};
}

}  // namespace

bool TOrvaneMailListener::LoadNsi(TMailPacketItem& item, int) {
  TDM& d = dm();
  TMailProc& del = Proc(QStringLiteral("SP_DEL_INVOBJECTS"));
  del.SetParam(QStringLiteral("@FINID"), d.FinId);
  del.SetParam(QStringLiteral("@UNK"), d.Organization);
  del.ExecProc();
  TMailProc& load = Proc(QStringLiteral("MAIL_LOADNSI"));
  load.SetParam(QStringLiteral("@Budget"), item.Packet().Budget);
  // The look-ups that the directories feed are read again on their next use.
  for (TSIBSQLItem* cached : {d.VBenefItem, d.BookPayTypeItem, d.OrganizationsItem})
    if (cached) cached->Close(false);
  db::Transaction& t = load.Transaction();
  const QString count = QStringLiteral("select count(*) from Dataset");
  const int before = scalarCount(t, count);
  const bool result = ApplyItem(item, NsiErrors, load);
  const int after = scalarCount(t, count);
  commit(t);
  if (after > before) {
    DoProgress(lmError, QStringLiteral("Внимание !!! Появился НОВЫЙ набор данных."));
    d.RefreshMainYears();
  }
  return result;
}

void TOrvaneMailListener::PostLoadAll(TMailPacket& packet) {
  TMailProc& post = Proc(QStringLiteral("MAIL_POSTLOADALL"));
  post.SetParam(QStringLiteral("@PacketNumber"), packet.Number());
  post.SetParam(QStringLiteral("@OwnerId"), packet.Receiver);
  ExecAndCommit(post);
}

bool TOrvaneMailListener::LoadBudgetOrgs(TMailPacketItem& item, int) {
  const bool result = ApplyItem(item, OtherErrors, Proc(QStringLiteral("MAIL_LOADBO")));
  PostLoadAll(item.Packet());
  if (OnReloadBudgetOptions) OnReloadBudgetOptions();
  dm().LoadUnpList();
  return result;
}

bool TOrvaneMailListener::LoadContracts(TMailPacketItem& item, int) {
  const bool result = ApplyItem(item, ContractErrors, Proc(QStringLiteral("MAIL_LOADCONTRACTS")));
  PostLoadAll(item.Packet());
  return result;
}

bool TOrvaneMailListener::LoadPlan(TMailPacketItem& item, int) {
  const bool result = ApplyItem(item, OtherErrors, Proc(QStringLiteral("MAIL_LOADPLAN")));
  TMailPacket& packet = item.Packet();
  TMailProc& post = Proc(QStringLiteral("MAIL_POSTLOADPLAN"));
  post.SetParam(QStringLiteral("@SetId"), StrToIntDef(item.Prop(QStringLiteral("DSC")), dm().SetId));
  post.SetParam(QStringLiteral("@FinId"), StrToIntDef(item.Prop(QStringLiteral("FinId")), packet.Budget));
  post.SetParam(QStringLiteral("@PacketNumber"), packet.Number());
  post.SetParam(QStringLiteral("@OwnerId"), packet.Receiver);
  ExecAndCommit(post);
  return result;
}

bool TOrvaneMailListener::LoadPaymentDocs(TMailPacketItem& item, int) {
  const char* name = item.Kind == 13   ? "MAIL_FROMOSTRELLOADALTDOC_FS"
                     : item.Kind == 14 ? "MAIL_FROMOSTRELLOADRETDOC_FS"
                     : item.Kind == 15 ? "MAIL_FROMOSTRELLOADFINDOC_FS"
                                       : "MAIL_FROMOSTRELLOADPAYDOC_FB_212";
  return ApplyItem(item, PaymentDocErrors, Proc(QLatin1String(name)));
}

bool TOrvaneMailListener::LoadPaymentDocDetails(TMailPacketItem& item, int) {
  const char* name = item.Kind == 13   ? "MAIL_FROMOSTRELLOADALTDOCDETAILS_FS"
                     : item.Kind == 14 ? "MAIL_FROMOSTRELLOADRETDOCDETAILS_FS"
                     : item.Kind == 15 ? "MAIL_FROMOSTRELLOADFINDOCDETAILS_FS"
                                       : nullptr;
  if (!name) return true;
  return ApplyItem(item, PaymentDocDetailErrors, Proc(QLatin1String(name)));
}

bool TOrvaneMailListener::LoadSignStates(TMailPacketItem& item, int) {
  return ApplyItem(item, SignStateErrors, Proc(QStringLiteral("MAIL_LOADFREEDOC_215")));
}

bool TOrvaneMailListener::LoadThirdPartyDocs(TMailPacketItem& item, int) {
  const bool result = ApplyItem(item, OtherErrors, Proc(QStringLiteral("MAIL_LOADFREEDOC_215")));
  if (result) ExportEDoc(item);
  return result;
}

bool TOrvaneMailListener::LoadText(TMailPacketItem& item, QString& text) {
  TMailListener::LoadText(item, text);
  TMailPacket& packet = item.Packet();
  const QString fileName = item.Prop(QStringLiteral("FileName"));
  data::DataSet* ds = item.DataSet();
  // An item that names a file only shows its texts: its rows are not kept.
  if (fileName.isEmpty() && ds && ds->Active()) ds->First();
  TMailProc& raw = Proc(QStringLiteral("MAIL_LOADRAWTEXT"));
  raw.SetParam(QStringLiteral("@SetId"), dm().SetId);
  raw.SetParam(QStringLiteral("@FinId"), packet.Budget);
  const bool result = ApplyItem(item, OtherErrors, raw);
  TMailProc& state = Proc(QStringLiteral("MAIL_LOADFILESTATE"));
  state.SetParam(QStringLiteral("@FileName"), fileName);
  state.SetParam(QStringLiteral("@State"), StrToIntDef(item.Prop(QStringLiteral("CodeWorkingFile")), 1));
  QDateTime working;
  if (!TryStrToDateTime(item.Prop(QStringLiteral("DateWorkingFile")), working)) working = ListenerClock().now();
  state.SetParam(QStringLiteral("@DateWorking"), working);
  ExecAndCommit(state);
  return result;
}

bool TOrvaneMailListener::LoadProviders(TMailPacketItem& item, int) {
  return ApplyItem(item, ContractErrors, Proc(QStringLiteral("MAIL_LOADPROVIDERS")));
}

bool TOrvaneMailListener::LoadAccountingDocs(TMailPacketItem& item, int) {
  TDM& d = dm();
  TMailPacket& packet = item.Packet();
  const int budget = packet.Budget;
  int finId = d.FinId;
  int setId = d.SetId;
  if (budget != d.Budget) {
    TObjectStringList finIds;
    d.FillFinIds(budget, &finIds);
    finId = finIds.Count() > 0 ? StrToIntDef(finIds.Strings(0), -1) : -1;
    if (budget == 5) {
      data::Query& unionSet = d.ibqSetIdUnion;
      if (unionSet.Active()) unionSet.Close();
      unionSet.ParamByName(QStringLiteral("SetId")).SetAsInteger(d.SetId);
      unionSet.Open();
      const bool found = !unionSet.IsEmpty();
      if (found) setId = unionSet.FieldByName(QStringLiteral("SETID")).AsInteger();
      unionSet.Close();
      if (!found) throw EMailPacketError(QStringLiteral("Требуется загрузка НСИ по союзному бюджету!"));
    }
  }
  TMailProc& load = Proc(QStringLiteral("MAIL_LOADBUXDOC_FS_FB"));
  load.SetParam(QStringLiteral("@SetId"), setId);
  load.SetParam(QStringLiteral("@FinId"), finId);
  const bool result = d.CheckFinBody(finId) && ApplyItem(item, OtherErrors, load);

  db::Transaction& t = load.Transaction();
  commit(t);
  struct Logged {
    int docId, docNumber, state;
    QString buxNumber;
  };
  QList<Logged> rows;
  {
    db::Statement s(t, QStringLiteral("select distinct DOCID, BUXDOCNUMBER, DOCNUMBER, ORGANIZATION, STATEDOCCODE, "
                                      "STATEDOCCODENAME from MAIL_BUXDOCLOG(:SetId, :FinId, :PacketNumber)"));
    s.param(QStringLiteral("SetId")).setInt(setId);
    s.param(QStringLiteral("FinId")).setInt(finId);
    s.param(QStringLiteral("PacketNumber")).setInt(packet.Number());
    for (s.open(); s.fetch();)
      rows.append({s.field(QStringLiteral("DOCID")).asInt(), s.field(QStringLiteral("DOCNUMBER")).asInt(),
                   s.field(QStringLiteral("STATEDOCCODE")).asInt(), s.field(QStringLiteral("BUXDOCNUMBER")).asString()});
  }
  commit(t);
  for (const Logged& row : rows) {
    int state = row.state;
    if (row.state < 0) {
      QString message, stateName;
      state = d.CheckPaymentDoc(row.docId, message);
      d.DocStateName(state, stateName);
      DoProgress(state == -1 ? lmError : lmSuccess,
                 QStringLiteral(" >>>>  Документ №: ") + row.buxNumber + QStringLiteral(" (ему присвоен номер ") +
                     QString::number(row.docNumber) + QStringLiteral("), сост.: ") + stateName + QStringLiteral(" Id:") +
                     QString::number(row.docId) + QStringLiteral(" был загружен или обновлен."));
      if (!message.isEmpty()) DoProgress(lmError, u'\t' + message);
      d.UnlockDoc(row.docId, TDM::EDocCodeOfKind(1));
    } else {
      DoProgress(lmSuccess, QStringLiteral(" >>>>  Обнаружена попытка повторной загрузки документа № ") + row.buxNumber +
                                QStringLiteral(" (Id: ") + QString::number(row.docId) + u')');
    }
    // A document that is ready, as received or once checked, is signed as an e-document.
    if (state == 0) d.CreateDocEDoc(row.docId, 1);
  }
  return result;
}

bool TOrvaneMailListener::LoadReport(TMailPacketItem& item, int) {
  TMailProc& report = Proc(QStringLiteral("MAIL_LOADREPORT"));
  report.SetParam(QStringLiteral("@FileName"), item.Packet().FileName());
  return ApplyItem(item, OtherErrors, report);
}

bool TOrvaneMailListener::LoadSoftwareUpdate(TMailPacketItem& item, int) {
  if (!DmUpd || !DmUpd->ConnectUpdDb(DbConnectString)) return false;
  // The package goes into the update database through its own connection.
  updateProc_ = std::make_unique<TMailProc>(QStringLiteral("MAIL_LOADPACKUPDATE_221"), DmUpd->TransactUPD);
  const bool result = ApplyItem(item, OtherErrors, *updateProc_);
  if (!result) return false;
  data::DataSet* ds = item.DataSet();
  int number = 0;
  if (ds && ds->Active() && !ds->IsEmpty()) {
    ds->Last();
    if (const data::Field* f = ds->FindField(QStringLiteral("NUMBER"))) number = f->AsInteger();
  }
  if (number >= InstalledUpdateNumber) {
    DoProgress(lmNotice, QStringLiteral("Перезагрузите программу для установки обновления ПО!"));
    updateProc_.reset();
    commit(DmUpd->TransactUPD);
    DmUpd->IBDbUpd.close();
    dm().ShowRestartMenu();
  }
  return result;
}

bool TOrvaneMailListener::LoadNotices(TMailPacketItem& item, int) {
  return ApplyItem(item, OtherErrors, Proc(QStringLiteral("MAIL_LOADNOTICE_FS")));
}

bool TOrvaneMailListener::LoadCryptoUpdate(TMailPacketItem& item, int) {
  const bool result = ApplyItem(item, OtherErrors, Proc(QStringLiteral("MAIL_LOADVARIETYFILE")));
  if (result) DoProgress(lmNotice, QStringLiteral("Обновите СКЗИ!"));
  return result;
}

bool TOrvaneMailListener::LoadContractStatements(TMailPacketItem& item, int) {
  return ApplyItem(item, OtherErrors, Proc(QStringLiteral("MAIL_LOADCONTRACTSTATMENT")));
}

bool TOrvaneMailListener::LoadExtraBudget(TMailPacketItem& item, int) {
  TDM& d = dm();
  data::DataSet* ds = item.DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return false;
  ds->First();
  QVariant setId, finId, unp, unk;
  if (blankField(*ds, "SetID", setId) || blankField(*ds, "FinId", finId) || blankField(*ds, "unp", unp) ||
      blankField(*ds, "UNK", unk))
    return false;
  TMailProc& load = Proc(QStringLiteral("MAIL_LOADEXTRABUDGET_FS"));
  db::Transaction& t = load.Transaction();
  const auto quoted = [](const QVariant& v) { return v.toString(); };
  // The received values are bound; the texts with them written in are what the log shows.
  {
    d.LogStatement(QStringLiteral("delete from extrabudgetdocs e where e.finid = ") + quoted(finId) +
                   QStringLiteral(" and e.ownerid = ") + quoted(unp) + QStringLiteral(" and  e.opertype = 16 and  e.UNK = ") +
                   quoted(unk) + QStringLiteral(" and e.SetId = ") + quoted(setId));
    db::Statement s(t, QStringLiteral("delete from extrabudgetdocs e where e.finid = :finid and e.ownerid = :ownerid and "
                                      " e.opertype = 16 and  e.UNK = :UNK and e.SetId = :SetId"));
    s.param(QStringLiteral("finid")).setValue(finId);
    s.param(QStringLiteral("ownerid")).setValue(unp);
    s.param(QStringLiteral("UNK")).setValue(unk);
    s.param(QStringLiteral("SetId")).setValue(setId);
    s.execute();
  }
  commit(t);
  const QDate begin = entryDate(item.Props, 2), end = entryDate(item.Props, 3);
  if (begin.isValid() && end.isValid() && begin > QDate(1899, 12, 30) && end > QDate(1899, 12, 30)) {
    const QString beginText = begin.toString(QStringLiteral("dd.MM.yyyy")),
                  endText = end.addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    d.LogStatement(QStringLiteral("delete from extrabudgetdocs where finid = ") + quoted(finId) +
                   QStringLiteral(" and  OWNERID = ") + quoted(unp) + QStringLiteral(" and  UNK = ") + quoted(unk) +
                   QStringLiteral(" and  SetId = ") + quoted(setId) + QStringLiteral(" and  DOCDATE between '") + beginText +
                   QStringLiteral("' and '") + endText + u'\'');
    db::Statement s(t, QStringLiteral("delete from extrabudgetdocs where finid = :finid and  OWNERID = :OWNERID and  UNK = :UNK "
                                      "and  SetId = :SetId and  DOCDATE between :BeginDate and :EndDate"));
    s.param(QStringLiteral("finid")).setValue(finId);
    s.param(QStringLiteral("OWNERID")).setValue(unp);
    s.param(QStringLiteral("UNK")).setValue(unk);
    s.param(QStringLiteral("SetId")).setValue(setId);
    s.param(QStringLiteral("BeginDate")).setDate(begin);
    s.param(QStringLiteral("EndDate")).setDate(end.addDays(1));
    s.execute();
    commit(t);
  }
  TMailProc& del = Proc(QStringLiteral("SP_DEL_EXTRABUDGET"));
  del.SetParam(QStringLiteral("@SetId"), d.SetId);
  del.SetParam(QStringLiteral("@FinId"), d.FinId);
  del.SetParam(QStringLiteral("@OwnerId"), d.GetOwnerId());
  ExecAndCommit(del);
  // What this item loaded before is deleted again: it is loaded whole.
  ForgetAppliedRecords();
  return ApplyItem(item, OtherErrors, load);
}

bool TOrvaneMailListener::LoadReservation(TMailPacketItem& item, const QString& fileLetter) {
  TDM& d = dm();
  TMailProc& del = Proc(QStringLiteral("SP_DEL_RESERVSUM"));
  if (del.HasParam(QStringLiteral("@UNN"))) {
    del.SetParam(QStringLiteral("@UNN"), QString::number(d.GetOwnerId()));
    del.SetParam(QStringLiteral("@NameF"), fileLetter);
  } else {
    del.SetParam(QStringLiteral("@UNK"), d.Organization);
    del.SetParam(QStringLiteral("@FinId"), d.FinId);
  }
  ExecAndCommit(del);
  // What this item loaded before is deleted again: it is loaded whole.
  ForgetAppliedRecords();
  return ApplyItem(item, OtherErrors, Proc(QStringLiteral("MAIL_LOADRESERV")));
}

bool TOrvaneMailListener::LoadMessage(TMailPacketItem& item, QString& text) {
  if (!dm().UseRMess()) return true;
  const bool result = TMailListener::LoadMessage(item, text);
  // A message already loaded keeps the GUID it was found with; a new one leaves "-1".
  if (result && DM->RMessGuid == QLatin1String("-1") && DmEvents) ++DmEvents->NewMessages;
  return result;
}
