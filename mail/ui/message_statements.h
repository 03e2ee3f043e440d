#pragma once
// The statements of the received-message windows. Each runs with its values bound; the log
// shows its text with the values in place, as the statement would read with them pasted in.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TListCol;

namespace data {
class Query;
}

struct LoggedStatement {
  QString text;  // with ":NAME" parameters
  QList<QPair<QString, QVariant>> values;

  // The text with each ":NAME" replaced by its value's literal: texts in single quotes (a
  // quote inside doubled), moments as 'DD.MM.YYYY HH:NN:SS', numbers as they are, NULL for
  // no value.
  QString LogText() const;
  // The text and the values into the query (closed first).
  void ApplyTo(data::Query& query) const;
};

// The message list's statements, by name: "byUnn" (the messages of an owner UNP, :UNN, each
// with this user's read records, :USER_NAME), "ById" (one message, :ID, with every read
// record) and "ByNew", which has no text.
void FillMessageLists(TListCol& lists);
// The statement of the item with its values; the item's text is empty when there is none.
LoggedStatement MessagesByUnn(TListCol& lists, const QString& unn, const QString& userName);
LoggedStatement MessageById(TListCol& lists, int id);

// The body of a message (MESS_RDATA, its blob DATA).
LoggedStatement MessageBody(int id);
// The read records of a message for this computer and user, counted.
LoggedStatement CountReadRecords(int id, const QString& computerName, const QString& userName);
// One read record of a message at a moment.
LoggedStatement InsertReadRecord(int id, const QDateTime& moment, const QString& computerName, const QString& userName);
