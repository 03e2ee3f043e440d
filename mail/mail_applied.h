#pragma once
// What the received files applied, kept in the table MAILAPPLIED and keyed by a content key
// (MailContentKey: the bytes' hash with the file's name): the records of an item that a
// procedure took, the items applied whole, and the file itself once it was archived after
// applying (keyed with its name without the packet number). A file put back from the error
// folder therefore applies only what it did not apply before, and a content that was taken in
// already is known again under another packet number.
//
// Items and records are numbered from 1. A database without the table keeps no record: every
// question then answers "not applied" and nothing is written.
#include <QSet>
#include <QString>

namespace db {
class Transaction;
}

namespace mailapplied {

// The database has the table.
bool Available(db::Transaction& t);

// The records of the item that the procedure took.
QSet<int> Records(db::Transaction& t, const QString& key, int item, const QString& proc);
// Records them all, in one row of the item and the procedure.
void SaveRecords(db::Transaction& t, const QString& key, int item, const QString& proc, const QSet<int>& records,
                 const QString& fileName);
// The records of the item are forgotten: an item that first clears what it loads applies
// whole again.
void ForgetRecords(db::Transaction& t, const QString& key, int item);

bool ItemApplied(db::Transaction& t, const QString& key, int item);
void AddItem(db::Transaction& t, const QString& key, int item, const QString& fileName);

// The name under which the content was archived after it was applied; empty when it was not.
QString FileApplied(db::Transaction& t, const QString& key);
void AddFile(db::Transaction& t, const QString& key, const QString& fileName);

// Record numbers as ranges ("1-5,7") and back; what does not read as numbers is left out.
QByteArray RangesText(const QSet<int>& records);
QSet<int> RangesOf(const QByteArray& text);

}  // namespace mailapplied
