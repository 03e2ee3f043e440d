#include "core/shared_sql.h"

#include <stdexcept>

#include "common/msgbox.h"
#include "common/winutils.h"
#include "db/database.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

TSharedSql SharedSql;

TSharedSql::~TSharedSql() = default;

void TSharedSql::Bind(db::Database* database, db::Transaction* transaction,
                      const WorkingContext* context) {
  statement_.reset();
  database_ = database;
  transaction_ = transaction;
  context_ = context;
}

db::Transaction& TSharedSql::Transaction() {
  if (!IsBound()) throw std::logic_error("Общий запрос не связан с базой данных");
  return *transaction_;
}

const WorkingContext& TSharedSql::Context() const {
  if (!context_) throw std::logic_error("Общий запрос не связан с базой данных");
  return *context_;
}

db::Statement& TSharedSql::Prepare(const QString& sql) {
  db::Transaction& t = Transaction();
  if (!database_->connected()) database_->open();
  statement_.reset();
  lastSql_ = sql;
  t.ensureActive();
  statement_ = std::make_unique<db::Statement>(t, sql);
  return *statement_;
}

void TSharedSql::Run() {
  Transaction().ensureActive();
  statement_->execute();
  Commit();
}

void TSharedSql::Commit() {
  if (transaction_ && transaction_->active()) transaction_->commit();
}

void TSharedSql::Rollback() {
  try {
    if (transaction_ && transaction_->active()) transaction_->rollback();
  } catch (const db::Error&) {
    // The attachment is gone; the error that brought us here is the one to report.
  }
}

namespace {

// Runs one routine's work; on any error the transaction is rolled back before the error
// reaches the caller.
template <class F>
auto Guarded(F&& work) -> decltype(work()) {
  try {
    return work();
  } catch (...) {
    SharedSql.Rollback();
    throw;
  }
}

// Commits what an earlier caller left open, so that the routine starts clean.
void CommitPending() { SharedSql.Commit(); }

}  // namespace

bool DeletePaymentDoc(int docId) {
  try {
    Guarded([&] {
      CommitPending();
      db::Statement& s = SharedSql.Prepare(QStringLiteral("EXECUTE PROCEDURE PAYDOC_DEL :DocId"));
      s.param(QStringLiteral("DocId")).setInt(docId);
      SharedSql.Run();
    });
    return true;
  } catch (const db::Error& e) {
    MsgBox(e.text(), QString(), mb::OK);
  } catch (const std::exception& e) {
    MsgBox(QString::fromUtf8(e.what()), QString(), mb::OK);
  }
  return false;
}

void SetUserRights(const QString& userName, qint64 shares, int ownerId) {
  Guarded([&] {
    db::Statement& s =
        SharedSql.Prepare(QStringLiteral("EXECUTE PROCEDURE SP_USER_RIGHTS :USERNAME, :SHARES, :OWNERID"));
    s.param(QStringLiteral("USERNAME")).setString(userName);
    s.param(QStringLiteral("SHARES")).setInt(shares);
    if (ownerId == 0)
      s.param(QStringLiteral("OWNERID")).setNull();
    else
      s.param(QStringLiteral("OWNERID")).setInt(ownerId);
    SharedSql.Run();
  });
}

int YearOfDataSet(int setId) {
  return Guarded([&] {
    db::Statement& s = SharedSql.Prepare(QStringLiteral("EXECUTE PROCEDURE UTILS_SETIDTOYEAR :SETID"));
    s.param(QStringLiteral("SETID")).setInt(setId);
    s.execute();
    const int year = s.field(QStringLiteral("DYEAR")).asInt();
    SharedSql.Commit();
    return year;
  });
}

void ClearBudgetData(int mode) {
  Guarded([&] {
    const WorkingContext& c = SharedSql.Context();
    if (mode == 400) {
      db::Statement& s = SharedSql.Prepare(QStringLiteral(
          "DELETE FROM GIASLTRESERVSUM S WHERE S.UNK = :UNK AND (S.TKID = :TKID OR S.TKID = :TKID1)"));
      s.param(QStringLiteral("UNK")).setInt(c.Organization);
      s.param(QStringLiteral("TKID")).setInt(c.TreasuryCode);
      // A treasury code of whole hundreds also clears the code just after it.
      s.param(QStringLiteral("TKID1")).setInt(c.TreasuryCode % 100 == 0 ? c.TreasuryCode + 1 : -1);
    } else {
      db::Statement& s = SharedSql.Prepare(
          QStringLiteral("EXECUTE PROCEDURE utils_delete :Mode, :SetId, :FinId, :Budget, :OwnerId"));
      s.param(QStringLiteral("Mode")).setInt(mode);
      s.param(QStringLiteral("SetId")).setInt(c.SetId);
      s.param(QStringLiteral("FinId")).setInt(c.FinId);
      s.param(QStringLiteral("Budget")).setInt(c.Budget);
      s.param(QStringLiteral("OwnerId")).setInt(c.GetOwnerId());
    }
    SharedSql.Run();
  });
}

void SetUserEDocAccess(const QString& userName, int eDocCode, bool enable) {
  Guarded([&] {
    db::Statement& s =
        SharedSql.Prepare(QStringLiteral("EXECUTE PROCEDURE SP_USERTOEDOC(:USERNAME, :EDOCCODE, :ENABLE)"));
    s.param(QStringLiteral("USERNAME")).setString(userName);
    s.param(QStringLiteral("EDOCCODE")).setInt(eDocCode);
    s.param(QStringLiteral("ENABLE")).setInt(enable ? 1 : 0);
    SharedSql.Run();
  });
}

void DeleteMailLogs(const QDate& bDate, const QDate& eDate) {
  DeleteMailLogs(QDateTime(bDate, QTime(0, 0)), QDateTime(eDate, QTime(0, 0)));
}

void DeleteMailLogs(const QDateTime& bMoment, const QDateTime& eMoment) {
  Guarded([&] {
    const WorkingContext& c = SharedSql.Context();
    db::Statement& s = SharedSql.Prepare(
        QStringLiteral("EXECUTE PROCEDURE SP_DEL_MAILLOGS (:setid, :finid, :ownerid, :bdate, :edate)"));
    s.param(QStringLiteral("setid")).setInt(c.SetId);
    // The mail logs keep the budget in their finance-body column.
    s.param(QStringLiteral("finid")).setInt(c.Budget);
    s.param(QStringLiteral("ownerid")).setInt(c.GetOwnerId());
    s.param(QStringLiteral("bdate")).setValue(bMoment);
    s.param(QStringLiteral("edate")).setValue(eMoment);
    SharedSql.Run();
  });
}

QDate LastBankDate() {
  return Guarded([&] {
    const WorkingContext& c = SharedSql.Context();
    db::Statement& s = SharedSql.Prepare(QStringLiteral(
        "select Max(BankDate) BankDate from PaymentDoc where SetId = :SetId and FinId = :FinId and "
        "OwnerId = :OwnerId and StateDocCode = 9"));
    s.param(QStringLiteral("SetId")).setInt(c.SetId);
    s.param(QStringLiteral("FinId")).setInt(c.FinId);
    s.param(QStringLiteral("OwnerId")).setInt(c.GetOwnerId());
    s.open();
    QDate date;
    if (s.fetch()) date = s.field(QStringLiteral("BankDate")).asDate();
    s.close();
    SharedSql.Commit();
    return date;
  });
}

void DeleteEDoc(int eDocId) {
  // The three steps are one unit: a failure in any of them leaves the e-document, its
  // links and its contract-terms record as they were.
  Guarded([&] {
    db::Statement& contr = SharedSql.Prepare(QStringLiteral(
        "update orvane_contr ki set ki.statecode = 0 where ki.contr_guid in (select uid from edocdata ed "
        "where ed.edoccode = 228 and ed.id = :EDocId)"));
    contr.param(QStringLiteral("EDocId")).setInt(eDocId);
    contr.execute();

    db::Statement& uidQuery =
        SharedSql.Prepare(QStringLiteral("select uid from edocdata ed where ed.id = :EDocId"));
    uidQuery.param(QStringLiteral("EDocId")).setInt(eDocId);
    uidQuery.open();
    const bool hasRow = uidQuery.fetch();
    const bool hasUid = hasRow && !uidQuery.field(0).isNull();
    const QString uid = hasRow ? uidQuery.field(0).asString() : QString();
    uidQuery.close();
    if (hasUid) {
      for (const char* sql : {"delete from eDocLinks where Parent_uid = :UID",
                              "delete from eDocLinks where Child_uid = :UID"}) {
        db::Statement& links = SharedSql.Prepare(QString::fromLatin1(sql));
        links.param(QStringLiteral("UID")).setString(uid);
        links.execute();
      }
    }

    db::Statement& row = SharedSql.Prepare(QStringLiteral("delete from EDocData where Id = :EDocId"));
    row.param(QStringLiteral("EDocId")).setInt(eDocId);
    row.execute();
    SharedSql.Commit();
  });
}

namespace {
void EDocRelation(const QString& sql, const QString& parentUid, const QString& childUid) {
  db::Statement& s = SharedSql.Prepare(sql);
  s.param(QStringLiteral("PARENT_UID")).setString(parentUid);
  s.param(QStringLiteral("CHILD_UID")).setString(childUid);
  SharedSql.Run();
}
}  // namespace

void LinkEDocs(const QString& parentUid, const QString& childUid) {
  Guarded([&] {
    CommitPending();
    EDocRelation(QStringLiteral("EXECUTE PROCEDURE  EDOC_RELATION (:PARENT_UID, :CHILD_UID, 1)"), parentUid,
                 childUid);
  });
}

void UnlinkEDocs(const QString& parentUid, const QString& childUid) {
  Guarded([&] {
    EDocRelation(QStringLiteral("EXECUTE PROCEDURE EDOC_RELATION (:PARENT_UID, :CHILD_UID, -1)"), parentUid,
                 childUid);
  });
}

void CheckOutFile(int setId, int ownerId, const QString& fileName) {
  Guarded([&] {
    db::Statement& s =
        SharedSql.Prepare(QStringLiteral("EXECUTE PROCEDURE MAIL_CHECKOUTFILE (:SETID, :OWNERID, :FILENAME)"));
    s.param(QStringLiteral("SETID")).setInt(setId);
    s.param(QStringLiteral("OWNERID")).setInt(ownerId);
    s.param(QStringLiteral("FILENAME")).setString(fileName);
    SharedSql.Run();
  });
}

int MaxEDocId() {
  return Guarded([&] {
    db::Statement& s = SharedSql.Prepare(QStringLiteral("SELECT MAX(Id) EDocId FROM EDocData"));
    s.open();
    const int id = s.fetch() ? s.field(QStringLiteral("EDocId")).asInt() : 0;
    s.close();
    SharedSql.Commit();
    return id;
  });
}

void DeleteProvider(int providerCode) {
  Guarded([&] {
    db::Statement& s =
        SharedSql.Prepare(QStringLiteral("DELETE FROM PROVIDERS WHERE PROVIDERCODE = :PROVIDERCODE"));
    s.param(QStringLiteral("PROVIDERCODE")).setInt(providerCode);
    SharedSql.Run();
  });
}

bool IsClosingTurnoverDB(int setId) {
  return Guarded([&] {
    db::Statement& s =
        SharedSql.Prepare(QStringLiteral("EXECUTE PROCEDURE UTILS_ISCLOSINGTURNOVERDB (:SETID)"));
    s.param(QStringLiteral("SETID")).setInt(setId);
    s.execute();
    const bool closing = s.field(QStringLiteral("RESULT")).asInt() == 1;
    SharedSql.Commit();
    return closing;
  });
}

void RegisterSession(int currencyCode) {
  Guarded([&] {
    db::Statement& s =
        SharedSql.Prepare(QStringLiteral("EXECUTE PROCEDURE SP_REGISTRSESSION(:CURRENCYCODE, :HOST)"));
    s.param(QStringLiteral("CURRENCYCODE")).setInt(currencyCode);
    s.param(QStringLiteral("HOST")).setString(LocalComputerName());
    SharedSql.Run();
  });
}

QString BankNameOf(const QString& code) {
  return Guarded([&] {
    db::Statement& s =
        SharedSql.Prepare(QStringLiteral("SELECT FIRST 1 Name FROM v_Banks where BankCode = :BankCode"));
    s.param(QStringLiteral("BankCode")).setString(code.trimmed());
    s.open();
    const QString name = s.fetch() ? s.field(0).asString().trimmed() : QString();
    s.close();
    SharedSql.Commit();
    return name;
  });
}

bool CheckBankAccount(const QString& bankCode, const QString& account) {
  if (BankNameOf(bankCode).isEmpty()) return false;
  const QString code = bankCode.trimmed();
  const QString acc = account.trimmed();
  if (code.size() == 9 && acc.size() != 13) return false;
  return Guarded([&] {
    db::Statement& s =
        SharedSql.Prepare(QStringLiteral("EXECUTE PROCEDURE UTILS_CHECKACCOUNT(:BANKCODE, :ACCOUNT)"));
    s.param(QStringLiteral("BANKCODE")).setString(code);
    s.param(QStringLiteral("ACCOUNT")).setString(acc);
    s.execute();
    const bool ok = s.field(QStringLiteral("RESULT")).asInt() == 1;
    SharedSql.Commit();
    return ok;
  });
}
