#include "core/workstations.h"

#include <QStringList>
#include <QSysInfo>

#include "common/strutils.h"
#include "common/winutils.h"
#include "core/dm_rules.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace {

void BindIdentity(db::Statement& s, const WorkstationIdentity& id) {
  s.param(QStringLiteral("FINID")).setInt(id.FinId);
  s.param(QStringLiteral("APPVERS")).setString(id.AppVers);
  s.param(QStringLiteral("FBVERS")).setString(id.FbVers);
  s.param(QStringLiteral("DBGUID")).setString(id.DbGuid);
  s.param(QStringLiteral("COMPUTER_NAME")).setString(id.ComputerName);
  s.param(QStringLiteral("WINVER")).setString(id.WinVer);
  s.param(QStringLiteral("CAPTION")).setString(id.Caption);
  s.param(QStringLiteral("UNN")).setString(id.Unn);
}

}  // namespace

QString OsVersionText() {
  QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
  while (parts.size() < 3) parts << QStringLiteral("0");
  for (int i = 0; i < 3; ++i) {
    int digits = 0;
    while (digits < parts[i].size() && parts[i][digits].isDigit()) ++digits;
    parts[i] = digits ? parts[i].left(digits) : QStringLiteral("0");
  }
  return QStringList{parts[0], parts[1], parts[2], QSysInfo::kernelType()}.join(QLatin1Char('.'));
}

QString Workstations::IdentityCondition() {
  return QStringLiteral(
      " TASK = 24000 and  FINID = :FINID and  APPVERS = :APPVERS and  FBVERS = :FBVERS and  DBGUID = :DBGUID "
      "and  COMPUTER_NAME = :COMPUTER_NAME and  WINVER = :WINVER and  CAPTION = :CAPTION and  UNN = :UNN");
}

WorkstationIdentity Workstations::StoredForm(WorkstationIdentity id) {
  for (QString* text : {&id.AppVers, &id.FbVers, &id.DbGuid, &id.ComputerName, &id.WinVer, &id.Caption, &id.Unn})
    *text = CurlyDoubleQuotes(*text);
  return id;
}

Workstations::Workstations(db::Transaction& writeTransaction) : t_(writeTransaction) {}

void Workstations::Log(const QString& text) const {
  if (errorLog_) errorLog_(text);
}

bool Workstations::UseWorkSt() {
  if (!useWorkSt_.tested()) useWorkSt_.set(UserTableExists(t_, QStringLiteral("WORKSTATIONS")));
  return useWorkSt_.yes();
}

void Workstations::SetUseWorkSt(bool value) {
  if (value)
    useWorkSt_.set(true);
  else
    useWorkSt_.reset();
}

void Workstations::UpdateWorkstation(const WorkstationIdentity& given) {
  const WorkstationIdentity id = StoredForm(given);
  try {
    if (!UseWorkSt()) return;
    qint64 rowId = 0;
    bool found = false;
    {
      db::Statement s(t_, QStringLiteral("Select ID from WORKSTATIONS where ") + IdentityCondition());
      BindIdentity(s, id);
      s.open();
      if (s.fetch()) {
        found = true;
        rowId = s.field(0).asInt64();
      }
    }
    if (!found) {
      CommitIfActive(t_);
      db::Statement s(t_, QStringLiteral(
                              "INSERT INTO WORKSTATIONS (TASK, FINID, APPVERS, FBVERS, DBGUID, COMPUTER_NAME, WINVER, "
                              "CAPTION, UNN, DATE_UPDAPP, LASTDATEON) VALUES (24000, :FINID, :APPVERS, :FBVERS, "
                              ":DBGUID, :COMPUTER_NAME, :WINVER, :CAPTION, :UNN, cast('NOW' as TIMESTAMP), "
                              "cast('NOW' as TIMESTAMP))"));
      BindIdentity(s, id);
      s.execute();
    } else {
      db::Statement s(t_, QStringLiteral("UPDATE WORKSTATIONS SET LASTDATEON = cast('NOW' as TIMESTAMP) WHERE (ID = :ID)"));
      s.param(QStringLiteral("ID")).setInt(rowId);
      s.execute();
    }
    CommitIfActive(t_);
  } catch (const db::Error& e) {
    Log(e.text());
    try {
      if (t_.active()) t_.rollback();
    } catch (const db::Error&) {
    }
  }
}

QString Workstations::DBGUID() {
  if (!dbGuid_.isEmpty()) return dbGuid_;
  QString stored;
  bool hasRow = false;
  try {
    CommitIfActive(t_);
    db::Statement s(t_, QStringLiteral("SELECT PARAMNAME, PARAMVALUE FROM DBSETTINGS WHERE PARAMNAME = 'DBGUID'"));
    s.open();
    if (s.fetch()) {
      hasRow = true;
      stored = s.field(QStringLiteral("PARAMVALUE")).asString();
    }
  } catch (const db::Error& e) {
    Log(e.text());
    hasRow = false;
  }
  if (hasRow && dmrules::IsBracedGuid(stored)) {
    dbGuid_ = stored;
    CommitIfActive(t_);
    return dbGuid_;
  }
  QString fresh;
  NewGUIDString(fresh);
  try {
    db::Statement s(t_, hasRow ? QStringLiteral("UPDATE DBSETTINGS SET PARAMVALUE = :GUID where PARAMNAME = 'DBGUID'")
                               : QStringLiteral("INSERT INTO DBSETTINGS (PARAMNAME, PARAMVALUE) VALUES ('DBGUID', :GUID)"));
    s.param(QStringLiteral("GUID")).setString(fresh);
    s.execute();
    CommitIfActive(t_);
    dbGuid_ = fresh;
  } catch (const db::Error& e) {
    Log(QStringLiteral("DBSETTINGS: ") + e.text());
    try {
      if (t_.active()) t_.rollback();
    } catch (const db::Error&) {
    }
  }
  return dbGuid_;
}
