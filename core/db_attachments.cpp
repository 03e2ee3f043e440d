#include "core/db_attachments.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db/database.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

QString ForeignAttachmentsSql() {
  return QStringLiteral("select count(*) as cnt from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                        "and MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$ATTACHMENT_ID <> :MAIN_ID");
}

int CountForeignAttachments(db::Database& own, qint64 otherOwn) {
  db::Transaction t(own, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read"),
                          QStringLiteral("nowait")});
  db::Statement s(t, ForeignAttachmentsSql());
  s.param("MAIN_ID").setInt(otherOwn);
  s.open();
  const int n = s.fetch() ? s.field(0).asInt() : 0;
  s.close();
  t.commit();
  return n;
}

qint64 AttachmentIdOf(db::Database& database) {
  if (!database.connected()) return 0;
  try {
    return database.info().attachmentId;
  } catch (const db::Error&) {
    return 0;
  }
}

QString HostNameOfAddress(const QString& address) {
  const QByteArray ip = address.section(u'/', 0, 0).trimmed().toLatin1();
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  if (inet_pton(AF_INET, ip.constData(), &sa.sin_addr) != 1) return {};
  char host[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
    return {};
  return QString::fromLocal8Bit(host);
}

QString SystemUserName() {
  const passwd* pw = getpwuid(geteuid());
  return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

ServerDatabase ServerDatabaseOf(const QString& connectionString) {
  const qsizetype colon = connectionString.indexOf(u':');
  if (colon < 0) return {QString(), connectionString.trimmed()};
  return {connectionString.left(colon).trimmed(), connectionString.mid(colon + 1).trimmed()};
}
