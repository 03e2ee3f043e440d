#pragma once
// The rights set of the logged-in user. Rights are numbered 0 to 15; bit n of the set
// stands for right n. The set is read from the user's row (USERS.SHARES) at every connection.
#include <QString>
#include <cstdint>
#include <optional>

enum TUserRight : quint8 {
  urDocEdit = 1,
  urOthersDocs = 2,
  urAllUsersDocs = 3,
  urMailOut = 4,
  urMailIn = 5,
  urClearData = 6,
  urSettings = 7,
  urAdmin = 8,
  urSign = 9,
  urEDocRegister = 10,
  urOwnUnpOnly = 11,
  urChangeLogin = 12,
  urExport = 13,
};

// Where the stored rights come from: SHARES of the USERS row of an upper-cased user name,
// nothing when the user has no row.
class UserRightsSource {
 public:
  virtual ~UserRightsSource() = default;
  virtual std::optional<qint64> SharesOf(const QString& upperUserName) = 0;
};

namespace db {
class Transaction;
}

// The USERS table: "select * from USERS where USERNAME = :USERNAME" in the given transaction.
class DbUserRightsSource : public UserRightsSource {
 public:
  explicit DbUserRightsSource(db::Transaction& transaction) : transaction_(transaction) {}
  std::optional<qint64> SharesOf(const QString& upperUserName) override;

 private:
  db::Transaction& transaction_;
};

class TSecurityMgr {
 public:
  quint16 Rights = 0;

  bool HasRight(quint8 right) const { return right <= 15 && (Rights >> right) & 1u; }
  void SetRights(qint64 value) { Rights = quint16(value & 0xFFFF); }
  int RightsToInt(quint16 set) const { return int(set); }
  quint16 IntToRights(qint64 value) const { return quint16(value & 0xFFFF); }

  // Reads the set of the connection's user; a user without a row gets no rights at all.
  void LoadRights(UserRightsSource& source, const QString& userName);
};

// The one instance, alive for the whole run.
extern TSecurityMgr SecurityMgr;
