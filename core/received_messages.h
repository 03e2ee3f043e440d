#pragma once
// Messages received from the treasury office (MESS_RMAIL with MESS_RDATA and
// MESS_USERS_READ): a message is new for a user on a computer until that user has read it
// there. Optional: without MESS_RMAIL nothing is polled.
#include <QList>
#include <QString>

#include "core/db_facts.h"

namespace db {
class Transaction;
}

class ReceivedMessages {
 public:
  // Polling and deletion run on their own transaction (TransactRMess), the table test on
  // the write transaction (QrTemp's).
  ReceivedMessages(db::Transaction& messageTransaction, db::Transaction& writeTransaction);

  bool UseRMess();
  void SetUseRMess(bool value);  // true: yes; false: test again on the next read

  // Ids of the owner's messages that the user has not read on this computer, newest first.
  QList<int> PollNewMessages(const QString& ownerUnp, const QString& userName, const QString& computerName);
  // Removes the messages created more than 30 days ago.
  void DeleteOldMessages();

 private:
  db::Transaction& t_;
  db::Transaction& write_;
  TriState useRMess_;
};
