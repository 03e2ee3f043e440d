#pragma once
// The one exception type of the database layer: what Firebird's status vector said, or what
// the layer itself refused.
#include <QList>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace Firebird {
class IStatus;
}

namespace db {

// GDS codes callers test for, so that they need no Firebird header.
namespace gds {
constexpr std::intptr_t deadlock = 335544336;
constexpr std::intptr_t io_error = 335544344;
constexpr std::intptr_t lock_conflict = 335544345;
constexpr std::intptr_t no_dup = 335544349;
constexpr std::intptr_t update_conflict = 335544451;
constexpr std::intptr_t foreign_key = 335544466;
constexpr std::intptr_t login = 335544472;
constexpr std::intptr_t except = 335544517;
constexpr std::intptr_t shutdown = 335544528;
constexpr std::intptr_t dsql_error = 335544569;
constexpr std::intptr_t unique_key_violation = 335544665;
constexpr std::intptr_t network_error = 335544721;
}  // namespace gds

// What an error is, for callers that act on it; its text is the user's.
enum class ErrorKind {
  Server,                // the engine's status vector (the GDS codes tell more)
  Other,                 // a refusal of the layer's callers in their own words
  NotConnected,          // no attachment (a database, a script)
  AlreadyConnected,
  NoDatabaseName,
  UnknownParameter,      // a connection or transaction parameter the layer does not know
  ParameterTooLong,      // a connection or service parameter over its buffer's limit
  ServiceNotAttached,
  ServiceUnfinished,     // the server never said that its action ended
  NoUserName,
  PasswordNeeded,
  InvalidName,           // a user, role or generator name the layer will not put into SQL
  InvalidPrivileges,
  BadValue,              // a value a parameter or a field cannot take
  NoTransaction,         // a statement (or a BLOB) without its transaction
  TransactionActive,
  TransactionNotActive,
  NotPrepared,           // a statement not prepared, or without an open cursor
  NotFound,              // a parameter, field or script that is not there
  ScriptConnectRefused,  // a script that would create or connect to a database
  DialectNotSupported,
};

class Error : public std::runtime_error {
 public:
  // An error of the layer itself (no status vector): SQLCODE and GDS codes are 0. The text
  // is the user's, in Russian.
  explicit Error(const QString& text);
  Error(ErrorKind kind, const QString& text);
  Error(const QString& text, int sqlCode, QList<std::intptr_t> gdsCodes, QString sqlState);

  static Error fromStatus(const Firebird::IStatus* status);

  ErrorKind kind() const { return kind_; }
  // The full message text, one line per part of the status vector.
  const QString& text() const { return text_; }
  int sqlCode() const { return sqlCode_; }
  // Every GDS code of the vector in order; gdsCode() is the first (0 for the layer's own).
  const QList<std::intptr_t>& gdsCodes() const { return gdsCodes_; }
  std::intptr_t gdsCode() const { return gdsCodes_.isEmpty() ? 0 : gdsCodes_.first(); }
  bool hasGdsCode(std::intptr_t code) const { return gdsCodes_.contains(code); }
  const QString& sqlState() const { return sqlState_; }

 private:
  ErrorKind kind_ = ErrorKind::Other;
  QString text_;
  int sqlCode_ = 0;
  QList<std::intptr_t> gdsCodes_;
  QString sqlState_;
};

}  // namespace db
