#include "mail/ui/mail_send_rules.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>

#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/vossel.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/dm.h"
#include "core/dm_rules.h"
#include "core/log_thread.h"
#include "data/dataset.h"
#include "data/field.h"
#include "data/query.h"
#include "db/transaction.h"
#include "edocs/edoc_kinds.h"

namespace mailsend {
const QString kLockWarning =
    QStringLiteral("\r\nВНИМАНИЕ !!!! \r\nДокумент заблокирован другим пользователем для изменения:\r\n");
const QString kAlreadySigned = QStringLiteral("Документ уже имеет подпись.");
const QString kNoContractLinks = QStringLiteral(
    "Документ \"Краткая информация об условиях договора\" \n\r не будет отправлен без привязки к другим документам.");
const QString kContractFormat = QStringLiteral("Выгружаемые данные не соответствуют формату документа. ");
QString CrcBrokenLine(int id) {
  return QStringLiteral("Нарушение контрольного числа документа.(ID = %1)").arg(id);
}
QString ListSQL() {
  return QStringLiteral(
      "select FINID, EDOCNAME, ID, FINID_1, DOCNUMBER, PERSONALNUMBER, DOCDATE, ORGANIZATION, STATEDOCCODE, "
      "STATEDOCCODENAME, TOTALSUM, BANKCODEPROVIDER, ACCOUNTPROVIDER, EDOCID, EDOCCODE, SIGNCOUNT, SIGNNAME, "
      "FILENAME, GROUPINGLEVEL\n"
      "from sel_MailDocs(:SetId, :FinId, :OwnerId, :EDocCode, 1, :EDocType, :Chapter, :Section, :SubSection, "
      ":DView, :Paragraph, :Program, :SubProgram, :Article, :SubArticle, :Item, :UserName)\n"
      "where FINID <> 0 and\n"
      "/*Filter*/ 1=1");
}
QString TotalSQL() {
  return QStringLiteral(
      "select count(*) as GROUPCOUNT, sum(TOTALSUM) as TOTALSUM from sel_MailDocs(:SetId, :FinId, :OwnerId, "
      ":EDocCode, 1) where GROUPINGLEVEL = 1");
}
}  // namespace mailsend

namespace {

data::Field* field(const data::DataSet& d, const char* name) { return d.FindField(QLatin1String(name)); }

int intOf(const data::DataSet& d, const char* name) {
  const data::Field* f = field(d, name);
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

QString textOf(const data::DataSet& d, const char* name) {
  const data::Field* f = field(d, name);
  return f && !f->IsNull() ? f->AsString() : QString();
}

bool isNull(const data::DataSet& d, const char* name) {
  const data::Field* f = field(d, name);
  return !f || f->IsNull();
}

// The lock types of the kinds whose documents another user can be editing.
bool isLockableKind(int code) { return code == 1 || code == 31 || code == 83 || code == 84; }

}  // namespace

bool MailSendingAllowed(const QDate& today) { return today != QDate(2016, 7, 1); }

// ---------------------------------------------------------------- enabling rules

void MailSendEnabling::copyHolds(Rule rule, const QString& expression, bool& state) {
  if (FilterCache[rule] == expression) return;
  FilterCache[rule] = expression;
  ++FilterApplications;
  copy_.SetFiltered(false);
  copy_.SetFilter(expression);
  copy_.SetFiltered(true);
  state = copy_.Active() && !copy_.IsEmpty();
}

void MailSendEnabling::Update(const data::DataSet& list, const MailSendRuleInputs& in, MailSendEnables& s) {
  s.send = in.hasIncluded;
  s.sendRepeat = s.sendMail = s.sendMailBux = in.sendingAllowed;
  s.openDoc = true;
  if (!list.Active() || list.IsEmpty()) {
    s.ecp = s.prepare = s.unEcp = s.unPrepare = false;
    return;
  }
  const bool docRow = !textOf(list, "DOCNUMBER").isEmpty();
  const QString kind = textOf(list, "EDOCCODE");
  const bool kind0 = kind == QLatin1String("0");
  const int signCount = intOf(list, "SIGNCOUNT");
  const int state = intOf(list, "STATEDOCCODE");
  const QString ofKind = QStringLiteral("([EDOCCODE] = %1)").arg(kind.isEmpty() ? QStringLiteral("null") : kind);

  if (in.cryptDocMode) {
    if (docRow) {
      s.ecp = !kind0 && signCount == 0 && in.rightSign;
      s.prepare = signCount > 0 && state == 0;
      s.unEcp = !kind0 && in.rightUnsign && signCount == 1 && state == 0;
      s.unPrepare = state == 1 && (kind0 || signCount == 1);
    } else {
      s.ecp = in.rightSign;
      copyHolds(RulePrepare,
                ofKind + (kind0 ? QStringLiteral(" and ([SIGNCOUNT] > 0) and ([STATEDOCCODE] = 0)")
                                : QStringLiteral(" and ([SIGNCOUNT] = 1) and ([STATEDOCCODE] = 0)")),
                s.prepare);
      if (kind0 || !in.rightUnsign)
        s.unEcp = false;
      else
        copyHolds(RuleUnEcp, ofKind + QStringLiteral(" and ([SIGNCOUNT] = 1)  and ([STATEDOCCODE] = 0)"), s.unEcp);
      copyHolds(RuleUnPrepare, ofKind + QStringLiteral(" and ([STATEDOCCODE] = 1)"), s.unPrepare);
    }
    return;
  }
  s.ecp = s.unEcp = false;
  const int level = intOf(list, "GROUPINGLEVEL");
  if (level == 0) {
    s.unPrepare = state == 1;
    if (docRow) s.prepare = state == 0;
  } else if (level == 1) {
    copyHolds(RulePrepare,
              ofKind + QStringLiteral(" and ([SIGNCOUNT] >= 0) and ([STATEDOCCODE] = 0) and [GroupingLevel] = 0"),
              s.prepare);
    copyHolds(RuleUnPrepare, ofKind + QStringLiteral(" and ([SIGNCOUNT] >= 0) and ([STATEDOCCODE] = 1)"),
              s.unPrepare);
  }
}

// ---------------------------------------------------------------- row actions

void MailSendRowActions::red(const QString& text) {
  if (LogRed)
    LogRed(text);
  else if (MainLog)
    MainLog->AddError(text);
  else
    LogError(text);
}

void MailSendRowActions::ChangeRows(MailRowMode mode) {
  mode_ = mode;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LockedDocs.clear();
  enableControls(false);
  query_ = dm_.NewQuery();
  struct Restore {
    MailSendRowActions& a;
    ~Restore() {
      if (a.RefreshList) a.RefreshList();
      if (a.ReloadCopy) a.ReloadCopy();
      a.dm_.FreeQuery(a.query_);
      a.enableControls(true);
      QApplication::restoreOverrideCursor();
    }
  } restore{*this};
  if (RefreshList) RefreshList();
  if (list_.Active() && !list_.IsEmpty()) {
    ActionKind = intOf(list_, "EDOCCODE");
    ProcessGroup();
  }
  if (!LockedDocs.isEmpty()) {
    QString text = LockedDocs.join(QLatin1Char(';'));
    text.replace(QLatin1Char(';'), QStringLiteral("\r\n"));
    text.remove(QLatin1Char('"'));
    MsgBox(mailsend::kLockWarning + text, QString(), mb::OK | mb::ICONWARNING);
  }
}

void MailSendRowActions::ProcessGroup() {
  const int level = intOf(list_, "GROUPINGLEVEL");
  if (level == 0) {
    ProcessRow();
    NextInGroup();
    return;
  }
  if (!NextInGroup()) return;
  while (intOf(list_, "GROUPINGLEVEL") != level && !list_.Eof()) {
    if (intOf(list_, "GROUPINGLEVEL") == 0) ProcessRow();
    if (!NextInGroup()) break;
  }
}

bool MailSendRowActions::NextInGroup() {
  const int finId = intOf(list_, "FINID");
  list_.Next();
  if (list_.Eof()) return false;
  if (intOf(list_, "FINID") == finId) return true;
  list_.Prior();
  return false;
}

bool MailSendRowActions::IsRowLocked(int key, int lockType) {
  if (!dm_.IsDocLockedByOther(key, lockType)) return false;
  QStringList lines;
  dm_.GetDocLockInfo(key, lockType, lines);
  LockedDocs << lines;
  LockedDocs << QString();
  return true;
}

void MailSendRowActions::ProcessRow() {
  const int finId = intOf(list_, "FINID");
  const data::Field* budgetField = field(list_, "BUDGET");
  const int budget = budgetField && !budgetField->IsNull() ? budgetField->AsInteger() : dmrules::BudgetOfFinId(finId);
  const int signCount = intOf(list_, "SIGNCOUNT");
  const int code = intOf(list_, "EDOCCODE");
  const int state = intOf(list_, "STATEDOCCODE");
  const int id = intOf(list_, "ID");
  const int eDocId = intOf(list_, "EDOCID");
  const bool signing = dm_.IsCryptDocBudget(budget);
  const int kindIndex = EDocKindOf(code);
  const int lockType = isLockableKind(code) ? TDM::EDocCodeOfKind(EDocKindOf(code)) : 0;
  auto locked = [&](bool lockable) { return lockable && IsRowLocked(id, lockType); };

  switch (mode_) {
    case MailRowMode::Include:
    case MailRowMode::Exclude: {
      if (signing && signCount == 0) return;
      const bool include = mode_ == MailRowMode::Include;
      if (code == 72) {
        if (signCount == 0 || signCount == 2) SetRowState(include ? 1 : 0);
        return;
      }
      if (!include) {
        if (state == 1 && !locked(code == 1)) SetRowState(0);
        return;
      }
      if (code == 1) {
        if (!dm_.CheckDocCRC(id)) {
          red(mailsend::CrcBrokenLine(id));
          return;
        }
        if (state == 0 && !locked(true)) SetRowState(1);
        return;
      }
      if (state == 0) SetRowState(1);
      return;
    }
    case MailRowMode::Sign: {
      if (!signing || !(signCount == 0 || (code == 72 && signCount == 1))) return;
      if (dm_.IsEDocSigned(eDocId)) {
        MsgBox(mailsend::kAlreadySigned, QString(), mb::OK | mb::ICONINFORMATION);
        return;
      }
      if (locked(isLockableKind(code))) return;
      if (dm_.SignEDoc(eDocId) && code == 1) dm_.UpdateDocCRC(id);
      return;
    }
    case MailRowMode::Unsign: {
      if (signCount <= 0 || state != 0) return;
      switch (kindIndex) {
        case 1: case 2: case 3: case 5: case 6: case 7: case 8: case 9:
          if (!locked(isLockableKind(code))) dm_.CreateDocEDoc(id, code);
          return;
        default:
          if (!locked(isLockableKind(code))) dm_.RemoveEDocSigns(eDocId);
          return;
      }
    }
  }
}

void MailSendRowActions::SetRowState(int state) {
  const int id = intOf(list_, "ID");
  QString table = QStringLiteral("EDocData"), column = QStringLiteral("statedoccode");
  switch (ActionKind == 0 ? -1 : EDocKindOf(ActionKind)) {
    case 1: table = QStringLiteral("PaymentDoc"); break;
    case 3: table = QStringLiteral("Notice"); break;
    case 4: table = QStringLiteral("ContractStatement"); break;
    case -1: column = QStringLiteral("statedoccodeitems"); break;
    default: break;
  }
  const QString logged = QStringLiteral("update %1 set %2 = %3 where id = %4").arg(table, column, QString::number(state), QString::number(id));
  Executed << logged;
  dm_.LogStatement(logged);
  data::Query* q = query_;
  data::Query* own = nullptr;
  if (!q) q = own = dm_.NewQuery();
  q->Close();
  q->SetSQL(QStringLiteral("update %1 set %2 = :N where id = :ID").arg(table, column));
  q->ParamByName(QStringLiteral("N")).SetAsInteger(state);
  q->ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  if (!q->Transaction->active()) q->Transaction->start();
  q->ExecSQL();
  q->Transaction->commit();
  if (own) dm_.FreeQuery(own);
}

// ---------------------------------------------------------------- checks

bool MailSendRowActions::CheckContractTerms() {
  if (!list_.Active() || list_.IsEmpty() || intOf(list_, "EDOCCODE") != 228) return true;
  if (!isNull(list_, "EDOCID")) return CheckContractTermsDoc(intOf(list_, "EDOCID"));
  const int position = list_.RecNo();
  enableControls(false);
  bool result = true;
  list_.Next();
  while (!list_.Eof() && intOf(list_, "EDOCCODE") == 228) {
    if (isNull(list_, "EDOCID") || !CheckContractTermsDoc(intOf(list_, "EDOCID"))) {
      result = false;
      break;
    }
    list_.Next();
  }
  list_.SetRecNo(position);
  enableControls(true);
  return result;
}

bool MailSendRowActions::CheckContractTermsDoc(int eDocId) {
  data::Query* q = dm_.NewQuery();
  struct Free {
    TDM& dm;
    data::Query*& q;
    ~Free() {
      if (q->Transaction->active()) q->Transaction->commit();
      dm.FreeQuery(q);
    }
  } free{dm_, q};
  q->SetSQL(QStringLiteral(
      "select count(1) from edoclinks edl where edl.parent_uid in (select Uid from EDocData edd where edd.id = :ID "
      "and edd.edoccode = 228) or  edl.child_uid in (select Uid from EDocData edd where edd.id = :ID and "
      "edd.edoccode = 228)"));
  q->ParamByName(QStringLiteral("ID")).SetAsInteger(eDocId);
  q->Transaction->start();
  q->Open();
  const int links = q->IsEmpty() ? 0 : q->GetField(0)->AsInteger();
  q->Close();
  if (links == 0) {
    MsgBox(mailsend::kNoContractLinks, QString(), mb::OK | mb::ICONINFORMATION);
    return false;
  }
  // The data part has to be a contract-terms file of either layout.
  bool accepted = false;
  try {
    q->Close();
    q->SetSQL(QStringLiteral("select ECP from EDocdata where id = :ID"));
    q->ParamByName(QStringLiteral("ID")).SetAsInteger(eDocId);
    q->Open();
    QByteArray ecp = q->IsEmpty() ? QByteArray() : q->GetField(0)->AsBytes();
    q->Close();
    QByteArray data;
    QBuffer source(&ecp), dest(&data);
    source.open(QIODevice::ReadOnly);
    dest.open(QIODevice::WriteOnly);
    dm_.Adapter().CSExtractDataFromXMLEDoc(source, dest);
    accepted = DMContractsAddInfo && DMContractsAddInfo->IsContractTermsData(data);
  } catch (const std::exception&) {
    accepted = false;
  }
  if (accepted) return true;
  MsgBox(mailsend::kContractFormat, QString(), mb::OK | mb::ICONINFORMATION);
  return false;
}

QList<int> MailSendRowActions::CheckIncludedCRC() {
  QList<int> broken;
  data::Query* q = dm_.NewQuery();
  struct Free {
    TDM& dm;
    data::Query*& q;
    ~Free() {
      if (q->Transaction->active()) q->Transaction->commit();
      dm.FreeQuery(q);
    }
  } free{dm_, q};
  const QString text = QStringLiteral(
      "select P.id  from  paymentdoc p left join v_ecpdocs ed on ed.docid = p.id and  ed.doctype = 'DOC' and "
      "ed.edoccode = 1 where p.setid = %1 and p.Finid = %2 and p.ownerid = '%3' and p.postrelnumber is null and "
      "p.statedoccode = 1");
  dm_.LogStatement(text.arg(QString::number(dm_.SetId), QString::number(dm_.FinId), dm_.OwnerUnp));
  QString bound = text;
  bound.replace(QStringLiteral("'%3'"), QStringLiteral(":OWNERID"));
  q->SetSQL(bound.arg(QStringLiteral(":SETID"), QStringLiteral(":FINID")));
  q->ParamByName(QStringLiteral("SETID")).SetAsInteger(dm_.SetId);
  q->ParamByName(QStringLiteral("FINID")).SetAsInteger(dm_.FinId);
  q->ParamByName(QStringLiteral("OWNERID")).SetAsString(dm_.OwnerUnp);
  q->Transaction->start();
  q->Open();
  QList<int> ids;
  for (; !q->Eof(); q->Next()) ids << q->GetField(0)->AsInteger();
  q->Close();
  for (int id : ids) {
    if (dm_.CheckDocCRC(id)) continue;
    broken << id;
    red(mailsend::CrcBrokenLine(id));
  }
  return broken;
}
