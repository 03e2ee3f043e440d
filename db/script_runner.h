#pragma once
// Runs SQL scripts as the administrator's tools do: statements split by db::SplitScript, DDL
// committed as it runs (SET AUTODDL), COMMIT and ROLLBACK, a CONNECT or CREATE DATABASE header
// that attaches the script to its database, SET NAMES for that attachment's character set.
//
//   db::ScriptRunner runner;                      // attaches through the script's CONNECT
//   db::ScriptEvents events;
//   events.error = [](const db::ScriptStatement& st, const db::Error& e) { log(st.sql, e.text()); return true; };
//   bool clean = runner.run(script, events);      // false when a statement failed
//
// The statements that reach the events have the literal after PASSWORD masked, so that no
// log or record made from them holds the password. Work that is not committed when the script
// ends is committed when no statement failed since the last commit, and rolled back otherwise.
#include <QString>
#include <functional>
#include <memory>

#include "db/schema_loader.h"

namespace db {

class Database;
class Error;
class Transaction;

struct ScriptEvents {
  // Before each statement; false skips it.
  std::function<bool(const ScriptStatement& statement)> before;
  // After each statement that ran, ok false when it failed; true stops the script.
  std::function<bool(const ScriptStatement& statement, bool ok)> after;
  // For each failed statement, with the server's message; true goes on with the next one,
  // false (or no handler) stops the script.
  std::function<bool(const ScriptStatement& statement, const Error& error)> error;
};

class ScriptRunner {
 public:
  // Statements before any CONNECT run on the given attachment (which the runner does not own);
  // without one, a script must attach itself first.
  explicit ScriptRunner(Database* database = nullptr);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // CONNECT and CREATE DATABASE are refused when off (a script applied to a given database).
  void setConnectAllowed(bool on) { connectAllowed_ = on; }

  // True when every statement ran. An attachment the script made itself is closed at the end.
  bool run(const QString& script, const ScriptEvents& events = {});
  int errorCount() const { return errors_; }
  int statementCount() const { return statements_; }

 private:
  void execute(const ScriptStatement& statement, const QString& command);
  void attach(std::unique_ptr<Database> database, bool create, int pageSize);
  void finishUnit();
  Database& current();
  Transaction& transaction();

  Database* given_;
  std::unique_ptr<Database> own_;
  Database* current_ = nullptr;
  std::unique_ptr<Transaction> transaction_;
  QString charSet_;
  bool autoDdl_ = true;
  bool connectAllowed_ = true;
  bool failedSinceCommit_ = false;
  int errors_ = 0;
  int statements_ = 0;
};

}  // namespace db
