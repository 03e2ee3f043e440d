#pragma once
// The stored procedures of the mail exchange as the listeners call them. A procedure object
// is prepared once: its inputs are read from the database's declaration ("@"-named after the
// item's fields), and the values set on them stay between calls, so that a value set before
// an apply holds for every record that does not bring its own. A call passes every input in
// its position and leaves the outputs (RESULT, NEWPROV) to be read by name.
//
// TMailProcedures holds one object per procedure name with the two transactions of the mail
// work: the mail transaction of every load procedure, query and packet, and the log
// transaction of the data log.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "data/query.h"
#include "db/transaction.h"

namespace db {
class Database;
class Statement;
}  // namespace db

// The name under which the database keeps a mail procedure: Firebird 3 allows 31 characters
// in a name, and four names of the exchange are longer; the others are kept as they are.
QString MailProcDatabaseName(const QString& name);

class TMailProc {
 public:
  TMailProc(const QString& name, db::Transaction& transaction);
  ~TMailProc();
  TMailProc(const TMailProc&) = delete;
  TMailProc& operator=(const TMailProc&) = delete;

  const QString& StoredProcName() const { return name_; }
  // The procedure's name in the database (MailProcDatabaseName).
  QString DatabaseName() const { return MailProcDatabaseName(name_); }
  db::Transaction& Transaction() const { return *transaction_; }

  // False again once the attachment was closed (a new attachment prepares the call anew).
  bool Prepared() const;
  // Reads the declaration and prepares the call; raises when the database has no such
  // procedure. Values set before stay.
  void Prepare();

  // The inputs with their declared names and types; looked up in any letter case.
  data::Params& Params();
  data::Param* FindParam(const QString& name);
  bool HasParam(const QString& name) { return FindParam(name) != nullptr; }
  // Sets an input when the procedure has it; false when it has none of that name.
  bool SetParam(const QString& name, const QVariant& value);
  // The inputs of blob type.
  bool IsBlobParam(const data::Param& p) const;

  // Runs the procedure with the inputs in their positions.
  void ExecProc();
  bool HasOutput(const QString& name);
  // An output of the last call; an invalid variant for NULL.
  QVariant Output(const QString& name) const;

 private:
  QString name_;
  db::Transaction* transaction_;
  data::Params params_;
  QStringList outputs_;
  std::unique_ptr<db::Statement> statement_;
  bool declared_ = false;
  void declare();
};

class TMailProcedures {
 public:
  explicit TMailProcedures(db::Database& database);
  ~TMailProcedures();
  TMailProcedures(const TMailProcedures&) = delete;
  TMailProcedures& operator=(const TMailProcedures&) = delete;

  db::Database& Database() const { return *database_; }
  db::Transaction IBTransactMail;
  db::Transaction IBTransactLog;

  // The procedure of that name, made on first use: MAIL_INSERTDATALOG on the log
  // transaction, every other one on the mail transaction.
  TMailProc& Proc(const QString& name);

 private:
  db::Database* database_;
  QHash<QString, std::shared_ptr<TMailProc>> procs_;
};
