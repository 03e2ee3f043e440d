#pragma once
// The register of the workstations that use the database (WORKSTATIONS) and the lasting
// identifier of the database (DBSETTINGS row DBGUID). Both are optional: without their
// tables nothing is written. Their database errors go to the log and never interrupt the
// start-up or a reconnection.
#include <QString>
#include <functional>

#include "core/db_facts.h"

namespace db {
class Transaction;
}

// What identifies one workstation row: a change of any value makes a new row.
struct WorkstationIdentity {
  int FinId = 0;
  QString AppVers;
  QString FbVers;
  QString DbGuid;
  QString ComputerName;
  QString WinVer;
  QString Caption;
  QString Unn;
};

// The operating system's version as the register keeps it: kernel major, minor and build
// numbers and the platform, joined by ".".
QString OsVersionText();

class Workstations {
 public:
  // Runs on the write transaction of the main data module.
  explicit Workstations(db::Transaction& writeTransaction);

  void SetErrorLog(std::function<void(const QString&)> log) { errorLog_ = std::move(log); }

  bool UseWorkSt();
  void SetUseWorkSt(bool value);  // true: yes; false: test again on the next read

  // Touches the workstation's row, or adds it when there is none.
  void UpdateWorkstation(const WorkstationIdentity& id);

  // The identifier, created or repaired when missing or malformed; empty when it cannot be
  // stored.
  QString DBGUID();
  void ForgetDBGUID() { dbGuid_.clear(); }

  // The conditions that select a workstation's row, for the register's own statements.
  static QString IdentityCondition();
  // The identity as the rows hold it: the data list stores a double quote as the closing
  // quotation mark, so both registration paths compare and store that form and find the
  // same row again.
  static WorkstationIdentity StoredForm(WorkstationIdentity id);

 private:
  void Log(const QString& text) const;

  db::Transaction& t_;
  TriState useWorkSt_;
  QString dbGuid_;
  std::function<void(const QString&)> errorLog_;
};
