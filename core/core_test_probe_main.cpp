// A small program that the tests of core start several times at once, to try the single
// instance and the settings files across real processes.
//   instance <title> <start at, ms since the epoch> <raises to wait for> <time-out ms> [retitle]
//     prints "running" when it took the title (and, with "retitle", gives it up for "3115"
//     and prints "retitled") or "raised" when another instance holds it; a running one
//     prints "activations <n>" and ends once it was raised that often or at the time-out.
//   ini-write <file> <start at> <key prefix> <count>
//     writes that many keys into section [Keys], one call each.
//   ini-loop <file> <value size>
//     writes two long values in turns until it is killed.
//   embedded-security <password> <database>
//     creates the database on the embedded engine's own configuration, with the password of
//     its security database set first, and prints that security database and its users.
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "core/ini_file.h"
#include "db/database.h"
#include "db/embedded.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "core/single_instance.h"

namespace {

void waitUntil(qint64 epochMs) {
  const qint64 left = epochMs - QDateTime::currentMSecsSinceEpoch();
  if (left > 0) QThread::msleep(static_cast<unsigned long>(left));
}

void say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

int instance(const QStringList& a) {
  const QString title = a.value(0);
  waitUntil(a.value(1).toLongLong());
  const int wanted = a.value(2).toInt();
  SingleInstance single;
  if (single.ActivatePrevious(title)) {
    say("raised");
    return 0;
  }
  say("running");
  if (a.value(4) == QLatin1String("retitle")) {
    single.Retitle(QStringLiteral("3115"));
    say("retitled");
  }
  int activations = 0;
  QObject::connect(&single, &SingleInstance::activateRequested, [&] {
    if (++activations >= wanted) QCoreApplication::quit();
  });
  QTimer::singleShot(a.value(3).toInt(), &QCoreApplication::quit);
  if (wanted > 0) QCoreApplication::exec();
  std::printf("activations %d\n", activations);
  return 0;
}

int iniWrite(const QStringList& a) {
  IniFile ini(a.value(0));
  waitUntil(a.value(1).toLongLong());
  const int count = a.value(3).toInt();
  for (int i = 0; i < count; ++i) ini.WriteInteger(QStringLiteral("Keys"), a.value(2) + QString::number(i), i);
  return 0;
}

int iniLoop(const QStringList& a) {
  IniFile ini(a.value(0));
  const int size = a.value(1).toInt();
  const QString values[] = {QString(size, u'A'), QString(size, u'B')};
  for (int i = 0;; ++i) ini.WriteString(QStringLiteral("S"), QStringLiteral("V"), values[i % 2]);
}

int embeddedSecurity(const QStringList& a) {
  db::SetEmbeddedSecurityPassword(a.value(0));
  try {
    db::Database d(a.value(1));
    d.setUser(QStringLiteral("SYSDBA"));
    d.create();
    d.close();
    const QString security = db::OwnEmbeddedSecurityDatabase();
    std::printf("security %s\n", security.toLocal8Bit().constData());
    db::Database s(security);
    s.setUser(QStringLiteral("SYSDBA"));
    s.open();
    db::Transaction t(s);
    db::Statement q(t, QStringLiteral("select PLG$USER_NAME from PLG$SRP"));
    for (q.open(); q.fetch();) std::printf("user %s\n", q.field(0).asString().trimmed().toLocal8Bit().constData());
    q.close();
    t.commit();
  } catch (const db::Error& e) {
    std::fprintf(stderr, "%s\n", e.text().toLocal8Bit().constData());
    return 1;
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  const QString command = args.value(0);
  try {
    if (command == QLatin1String("instance")) return instance(args.mid(1));
    if (command == QLatin1String("ini-write")) return iniWrite(args.mid(1));
    if (command == QLatin1String("ini-loop")) return iniLoop(args.mid(1));
    if (command == QLatin1String("embedded-security")) return embeddedSecurity(args.mid(1));
  } catch (const IniFileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
