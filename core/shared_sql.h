#pragma once
// Routines that each run one statement or procedure on the program's database through the
// one shared statement object, in the main data module's transaction IBTransactSQL. Each
// commits at once; after an error it rolls the transaction back, so that the next routine
// never commits what a failed one left behind.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

#include "core/working_context.h"

namespace db {
class Database;
class Transaction;
class Statement;
}  // namespace db

// The program-wide single statement object, bound to the connection, its transaction and
// the working context by the main data module (and by tests).
class TSharedSql {
 public:
  void Bind(db::Database* database, db::Transaction* transaction, const WorkingContext* context);
  bool IsBound() const { return database_ && transaction_ && context_; }
  const WorkingContext* BoundContext() const { return context_; }

  // Connects when needed and gives a new statement of that text on the transaction.
  db::Statement& Prepare(const QString& sql);
  // Executes the prepared statement and commits.
  void Run();
  void Commit();
  void Rollback();  // when the transaction is active

  db::Transaction& Transaction();
  const WorkingContext& Context() const;
  // The statement that ran last, for logs and tests.
  const QString& LastSql() const { return lastSql_; }

  ~TSharedSql();

 private:
  db::Database* database_ = nullptr;
  db::Transaction* transaction_ = nullptr;
  const WorkingContext* context_ = nullptr;
  std::unique_ptr<db::Statement> statement_;
  QString lastSql_;
};

extern TSharedSql SharedSql;

bool DeletePaymentDoc(int docId);
void SetUserRights(const QString& userName, qint64 shares, int ownerId);
int YearOfDataSet(int setId);
void ClearBudgetData(int mode);
void SetUserEDocAccess(const QString& userName, int eDocCode, bool enable);
// The mail logs of the data set, budget and owner from the first midnight to the second.
void DeleteMailLogs(const QDate& bDate, const QDate& eDate);
// The same between two moments, passed as they are (both included).
void DeleteMailLogs(const QDateTime& bMoment, const QDateTime& eMoment);
// A null date when the finance body has no executed document.
QDate LastBankDate();
void DeleteEDoc(int eDocId);
void LinkEDocs(const QString& parentUid, const QString& childUid);
void UnlinkEDocs(const QString& parentUid, const QString& childUid);
void CheckOutFile(int setId, int ownerId, const QString& fileName);
int MaxEDocId();
void DeleteProvider(int providerCode);
bool IsClosingTurnoverDB(int setId);
// Registers this attachment, from this computer, with the display currency.
void RegisterSession(int currencyCode);
QString BankNameOf(const QString& code);
bool CheckBankAccount(const QString& bankCode, const QString& account);
