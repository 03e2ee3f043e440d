#include "core/received_messages.h"

#include "db/statement.h"
#include "db/transaction.h"

ReceivedMessages::ReceivedMessages(db::Transaction& messageTransaction, db::Transaction& writeTransaction)
    : t_(messageTransaction), write_(writeTransaction) {}

bool ReceivedMessages::UseRMess() {
  if (!useRMess_.tested()) useRMess_.set(UserTableExists(write_, QStringLiteral("MESS_RMAIL")));
  return useRMess_.yes();
}

void ReceivedMessages::SetUseRMess(bool value) {
  if (value)
    useRMess_.set(true);
  else
    useRMess_.reset();
}

QList<int> ReceivedMessages::PollNewMessages(const QString& ownerUnp, const QString& userName,
                                             const QString& computerName) {
  QList<int> ids;
  try {
    db::Statement s(t_, QStringLiteral(
                            " select id from Mess_RMail MR where (mR.UNN = :UNN) and id not in"
                            "   (select mm.mess_rmail_id  from mess_users_read mm where (mm.User_Name = :USER_NAME) "
                            "and (mm.computer_name = :COMP_NAME) and mm.mess_rmail_id = MR.ID)"
                            "order by id desc"));
    s.param(QStringLiteral("UNN")).setString(ownerUnp);
    s.param(QStringLiteral("USER_NAME")).setString(userName);
    s.param(QStringLiteral("COMP_NAME")).setString(computerName);
    for (s.open(); s.fetch();) ids << s.field(0).asInt();
  } catch (...) {
    if (t_.active()) t_.rollback();
    throw;
  }
  CommitIfActive(t_);
  return ids;
}

void ReceivedMessages::DeleteOldMessages() {
  try {
    db::Statement s(t_, QStringLiteral("Delete from Mess_RMail where cast(Date_create as TimeStamp)  < "
                                       "cast(current_time as TimeStamp) - 30"));
    s.execute();
  } catch (...) {
    if (t_.active()) t_.rollback();
    throw;
  }
  CommitIfActive(t_);
}
