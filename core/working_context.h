#pragma once
// The working context that every window reads from the main data module: the year data
// set, the budget, the finance body and its treasury code, the organisation and the owner.
// The main data module carries it; the one-statement routines read it.
#include <QString>

struct WorkingContext {
  int SetId = 0;
  bool IsClosingDB = false;
  int Budget = 0;
  int FinId = 0;
  int TreasuryCode = 0;
  int Organization = 0;
  QString OwnerUnp = QStringLiteral("0");
  QString OwnerName;

  // The owner UNP as a number, 0 when it is not one.
  int GetOwnerId() const {
    bool ok = false;
    const int id = OwnerUnp.trimmed().toInt(&ok);
    return ok ? id : 0;
  }
};
