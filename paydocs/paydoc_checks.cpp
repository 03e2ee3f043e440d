#include "paydocs/paydoc_checks.h"

#include <QDate>
#include <QSet>
#include <initializer_list>

#include "common/logsink.h"
#include "data/field.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/error.h"
#include "db/transaction.h"
#include "framework/db_glue.h"
#include "framework/sib_sql_list.h"
#include "paydocs/temp_query.h"

namespace {

using paydocs_detail::TempQuery;

// A transaction that commits by itself when its last cursor closes would commit each half of
// a change of two statements; while this lives it does not.
class NoAutoCommit {
 public:
  explicit NoAutoCommit(db::Transaction* tr) : tr_(tr), was_(tr && tr->autoCommit()) {
    if (tr_) tr_->setAutoCommit(false);
  }
  ~NoAutoCommit() {
    if (tr_) tr_->setAutoCommit(was_);
  }
  NoAutoCommit(const NoAutoCommit&) = delete;
  NoAutoCommit& operator=(const NoAutoCommit&) = delete;

 private:
  db::Transaction* tr_;
  bool was_;
};

bool allDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

QString quoted(const QString& value) {
  QString t = value;
  t.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The financial-help kind belongs to the ВБС БО funds: mask 4 and fund 2 in every row, as
// one change.
void fixHelpKind(TempQuery& tq, int docId) {
  const QString id = QString::number(docId);
  NoAutoCommit unit(tq.transaction());
  try {
    tq.prepare(QStringLiteral("Update PaymentDoc set MaskFs = 4 where id = '") + id + QLatin1Char('\''),
               QStringLiteral("update PAYMENTDOC set MASKFS = 4 where ID = :ID"), {{"ID", docId}})
        .ExecSQL();
    tq.prepare(QStringLiteral("Update PAYMENTDOCSCORES set Fs = 2 where MasterId = '") + id + QLatin1Char('\''),
               QStringLiteral("update PAYMENTDOCSCORES set FS = 2 where MASTERID = :ID"), {{"ID", docId}})
        .ExecSQL();
    TrCommit(tq.transaction());
    LogLine(QStringLiteral("Признак налога не соответствует источнику средств документа"));
  } catch (const DbError& e) {
    TrRollback(tq.transaction());
    LogError(QStringLiteral("Ошибка чтения файла: данные повреждены!"));
    LogError(e.text());
  }
}

QStringList codeList(const QString& text) {
  QStringList codes;
  for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString code = part.trimmed();
    if (!code.isEmpty()) codes << code;
  }
  return codes;
}

data::MemTable* openTable(TSIBSQLItem* item) { return item && item->IsOpen(true) ? item->MemTable() : nullptr; }

}  // namespace

int CheckNalogFlag(TSIBSqlList& list, int docId, bool fix) {
  TempQuery tq(list);
  if (!tq) return -1;
  const QString id = QString::number(docId);
  list.CommitTransaction(false);
  data::Query& q =
      tq.prepare(QStringLiteral("Select AssignmentSymbol, NalogFlag, MaskFs from PaymentDoc where id = '") + id +
                     QLatin1Char('\''),
                 QStringLiteral("select ASSIGNMENTSYMBOL, NALOGFLAG, MASKFS from PAYMENTDOC where ID = :ID"),
                 {{"ID", docId}});
  q.Open();
  if (q.IsEmpty()) return -1;
  const QString symbol = q.FieldByName(QStringLiteral("ASSIGNMENTSYMBOL")).AsString().trimmed();
  const int nalogFlag = q.FieldByName(QStringLiteral("NALOGFLAG")).AsInteger();
  const int maskFs = q.FieldByName(QStringLiteral("MASKFS")).AsInteger();
  q.Close();

  if (nalogFlag == 3) {
    if (maskFs != 4) fixHelpKind(tq, docId);
    return -1;
  }
  if (symbol.isEmpty()) return 0;
  if (symbol.size() != 5) return -2;
  const QString sct = symbol.mid(1, 2), ssct = symbol.mid(3, 2);
  if (!allDigits(sct) || !allDigits(ssct)) return -3;
  const int year = QDate::currentDate().year();
  tq.prepare(QStringLiteral("Select F_VBS from bookpaytype where SCt = '") + sct + QStringLiteral("' and SSCT = '") +
                 ssct + QStringLiteral("' and DYEAR = '") + QString::number(year) + QLatin1Char('\''),
             QStringLiteral("select F_VBS from BOOKPAYTYPE where SCT = :SCT and SSCT = :SSCT and DYEAR = :DYEAR"),
             {{"SCT", sct}, {"SSCT", ssct}, {"DYEAR", year}})
      .Open();
  if (q.IsEmpty()) return -4;
  const int fVbs = q.FieldByName(QStringLiteral("F_VBS")).AsInteger();
  q.Close();

  if (fVbs != 0 || nalogFlag == 0) {
    if (fix && fVbs != 0 && nalogFlag != 0 && nalogFlag != 2)
      tq.execAndCommit(QStringLiteral("Update PaymentDoc set NalogFlag = 0 where Id = '") + id + QLatin1Char('\''),
                       QStringLiteral("update PAYMENTDOC set NALOGFLAG = 0 where ID = :ID"), {{"ID", docId}});
    return 2;
  }
  if (fix)
    tq.execAndCommit(QStringLiteral("Update PaymentDoc set NalogFlag = 1 where Id = '") + id + QLatin1Char('\''),
                     QStringLiteral("update PAYMENTDOC set NALOGFLAG = 1 where ID = :ID"), {{"ID", docId}});
  return 1;
}

bool CheckDocSum(TSIBSqlList& list, int docId) {
  TempQuery tq(list);
  if (!tq) return false;
  list.CommitTransaction(false);
  static const QString kSelect = QStringLiteral(
      "select P.AllSumm, (select coalesce(sum(TotalSum), P.AllSumm) from paymentdocscores where (masterId = P.Id)) "
      "as Sum_det from paymentDoc P  where P.id = ");
  data::Query& q = tq.prepare(kSelect + QLatin1Char('\'') + QString::number(docId) + QLatin1Char('\''),
                              kSelect + QStringLiteral(":ID"), {{"ID", docId}});
  q.Open();
  if (q.IsEmpty()) return false;
  return q.FieldByName(QStringLiteral("ALLSUMM")).AsCurrency() == q.FieldByName(QStringLiteral("SUM_DET")).AsCurrency();
}

bool CheckFBenefUnn(TSIBSQLItem* doc) {
  data::MemTable* t = openTable(doc);
  TSIBSqlList* list = doc ? doc->GetSqlList() : nullptr;
  if (!t || !list || !list->IBTransaction) return false;
  const QString unn = t->FieldByName(QStringLiteral("FBENEF_UNN")).AsString();
  if (list->UseDebug()) list->WriteLog(QStringLiteral("select * from utils_checkunn('") + unn + QStringLiteral("')"));
  data::Query q;
  q.Database = DatabaseOf(*list->IBTransaction);
  q.Transaction = list->IBTransaction;
  q.SetSQL(QStringLiteral("select * from UTILS_CHECKUNN(:UNN)"));
  q.ParamByName(QStringLiteral("UNN")).SetAsString(unn);
  q.Open();
  const bool valid = !q.IsEmpty() && q.GetField(0)->AsInteger() == 1;
  q.Close();
  return valid;
}

bool CheckFBenefIdentif(TSIBSQLItem*) { return true; }

bool IsAgencyAccount(TSIBSQLItem* doc) {
  data::MemTable* t = openTable(doc);
  if (!t) return false;
  const QString account = t->FieldByName(QStringLiteral("ACCOUNTPROVIDER")).AsString().trimmed();
  TSIBSqlList* list = doc->GetSqlList();
  if (account.isEmpty() || !list) return false;
  TempQuery tq(*list);
  if (!tq) return false;
  data::Query& q = tq.prepare(QStringLiteral("select count(*) from bookagency  where unn = unpb and account = ") +
                                  quoted(account),
                              QStringLiteral("select count(*) from BOOKAGENCY where UNN = UNPB and ACCOUNT = :ACCOUNT"),
                              {{"ACCOUNT", account}});
  q.Open();
  return !q.IsEmpty() && q.GetField(0)->AsInteger() > 0;
}

bool RefTypesKnown(TSIBSQLItem* refs) {
  if (!refs || !refs->IsOpen(false) || !refs->GetSqlList()) return true;
  TempQuery tq(*refs->GetSqlList());
  if (!tq) return true;
  data::Query& q = tq.prepare(QStringLiteral("select id from Book_REF"), QStringLiteral("select ID from BOOK_REF"), {});
  q.Open();
  QSet<qint64> kinds;
  for (q.First(); !q.Eof(); q.Next()) kinds.insert(q.GetField(0)->AsLargeInt());
  q.Close();
  // Read without moving the cursor, so that the current row and the controls stay as they are.
  data::MemTable& t = *refs->MemTable();
  const data::Field& type = t.FieldByName(QStringLiteral("TYPE_DOC_REF"));
  for (int r = 0; r < t.ViewRowCount(); ++r) {
    const QVariant v = t.ViewValue(r, type);
    if (!v.isValid() || v.isNull() || !kinds.contains(v.toLongLong())) return false;
  }
  return true;
}

QString MergeErrorCodes(const QString& given, const QString& stored) {
  QStringList merged;
  for (const QStringList& codes : {codeList(given), codeList(stored)})
    for (const QString& code : codes)
      if (!merged.contains(code)) merged << code;
  QString text;
  for (const QString& code : merged) text += code + QLatin1Char(';');
  return text;
}

void SetDocumentErroneous(TSIBSqlList& list, const QString& codes) {
  TSIBSQLItem* doc = list.ItemByName(QStringLiteral("Doc"));
  data::MemTable* t = openTable(doc);
  if (!t) return;
  TempQuery tq(list);
  if (!tq) return;
  const QString keyName = doc->KeyName.trimmed().isEmpty() ? QStringLiteral("ID") : doc->KeyName.trimmed();
  const qint64 key = t->FieldByName(keyName).AsLargeInt();
  const QString id = QString::number(key);
  data::Query& q = tq.prepare(QStringLiteral("Select DateGoods from PaymentDoc where Id = ") + id,
                              QStringLiteral("select DATEGOODS from PAYMENTDOC where ID = :ID"), {{"ID", key}});
  q.Open();
  const QString stored = q.IsEmpty() ? QString() : q.GetField(0)->AsString();
  q.Close();
  const QString merged = MergeErrorCodes(codes, stored);
  tq.execAndCommit(QStringLiteral("Update paymentdoc set DATEGOODS = ") + quoted(merged) +
                       QStringLiteral(", STATEDOCCODE = -1  where id = ") + id,
                   QStringLiteral("update PAYMENTDOC set DATEGOODS = :DATEGOODS, STATEDOCCODE = -1 where ID = :ID"),
                   {{"DATEGOODS", merged}, {"ID", key}});
  // The header row says what is stored now, so that a later store of the row keeps it.
  if (t->State() == data::DataSetState::Browse) t->Edit();
  t->FieldByName(QStringLiteral("STATEDOCCODE")).SetAsInteger(-1);
  if (data::Field* f = t->FindField(QStringLiteral("DATEGOODS"))) f->SetAsString(merged);
  t->Post();
}

void DropDocEDoc(TSIBSQLItem* rowsItem) {
  data::MemTable* t = openTable(rowsItem);
  TSIBSqlList* list = rowsItem ? rowsItem->GetSqlList() : nullptr;
  if (!t || !list) return;
  const data::Field* master = t->FindField(rowsItem->MasterId.trimmed());
  const data::Field* key = t->FindField(rowsItem->KeyName.trimmed());
  if (!master || !key || master->AsLargeInt() <= 0 || key->AsLargeInt() <= 0) return;
  DropDocEDoc(*list, master->AsLargeInt());
}

void DropDocEDoc(TSIBSqlList& list, qint64 docId) {
  if (docId <= 0) return;
  TempQuery tq(list);
  if (!tq) return;
  static const QString kDelete = QStringLiteral(
      "delete from Edocdata where id in (select edtd.edocid from edoctodoc edtd  where edtd.docid = :DOCID and "
      "edtd.doctype = 'DOC')");
  list.CommitTransaction(false);
  QString logged = kDelete;
  logged.replace(QStringLiteral(":DOCID"), QString::number(docId));
  tq.execAndCommit(logged, kDelete, {{"DOCID", docId}});
}
