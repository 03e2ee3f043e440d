#pragma once
// Who else works on the database, before the administrator's tools cut it off: the
// attachments of other programs, the name of a client's host, the system user of this
// process, and the server a connection string names.
#include <QString>

namespace db {
class Database;
}

// Attachments to the database of `own` other than `own` itself and `otherOwn` (the
// attachment id of this program's main connection, 0 when it is closed), embedded ones
// included; the server's own system attachments do not count. Raises db::Error.
int CountForeignAttachments(db::Database& own, qint64 otherOwn);
// Its statement, with the parameter MAIN_ID for otherOwn.
QString ForeignAttachmentsSql();

// The attachment id of a connection, 0 when it is closed or cannot be asked.
qint64 AttachmentIdOf(db::Database& database);

// The host name of an IPv4 address (the text before the first "/"), empty when the reverse
// lookup finds none.
QString HostNameOfAddress(const QString& address);

// The login name of the user this process runs as; empty when it cannot be read.
QString SystemUserName();

// The services of a connection string's server: "host/port" or "host" before the first
// ":", empty (the embedded engine) for a plain path; the database as the server names it.
struct ServerDatabase {
  QString server;
  QString database;
};
ServerDatabase ServerDatabaseOf(const QString& connectionString);
