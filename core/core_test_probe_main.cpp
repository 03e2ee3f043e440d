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
//   lock-rounds <database> <user> <password> <administrator's password>
//     a workstation of the edit locks, as a user with the program's role: prints "ready"
//     when attached, then reads commands: "lock <document>" asks whether another holds the
//     document and locks it, as a window does, and prints "mine" or "another" (and
//     "error <text>" before it for any failure), "reattach" ends the
//     attachment without unlocking and attaches anew ("ready"), "quit" ends.
//   embedded-security <password> <database>
//     creates the database on the embedded engine's own configuration, with the password of
//     its security database set first, and prints that security database and its users.
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include <iostream>
#include <memory>
#include <string>

#include "core/edit_locks.h"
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

int lockRounds(const QStringList& a) {
  struct Station {
    explicit Station(const QStringList& a)
        : database(a.value(0)), lockTransaction(database, EditLocks::TransactionParams()),
          locks(database, lockTransaction) {
      database.setUser(a.value(1));
      database.setPassword(a.value(2));
      database.setRole(QStringLiteral("ORVANE_USER"));
      database.open();
      const QString admin = a.value(3);
      locks.SetMonitorLogin([admin] { return EditLocks::MonitorLogin{QStringLiteral("SYSDBA"), admin}; });
      locks.SetComputerName(QStringLiteral("PROBE"));
      locks.SetErrorLog([](const QString& text) {
        std::printf("error %s\n", text.simplified().toUtf8().constData());
      });
      locks.AttachmentId();
    }
    db::Database database;
    db::Transaction lockTransaction;
    EditLocks locks;
  };
  try {
    auto station = std::make_unique<Station>(a);
    say("ready");
    for (std::string line; std::getline(std::cin, line);) {
      const QStringList command = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
      if (command.value(0) == QLatin1String("lock")) {
        // As a window opens a document for editing.
        const int doc = command.value(1).toInt();
        bool mine = false;
        try {
          mine = !station->locks.IsDocLockedByOther(doc, 1) && station->locks.LockDoc(doc, 1);
        } catch (const std::exception& e) {
          std::printf("error %s\n", e.what());
        }
        say(mine ? "mine" : "another");
      } else if (command.value(0) == QLatin1String("reattach")) {
        station->database.close();
        station = std::make_unique<Station>(a);
        say("ready");
      } else if (command.value(0) == QLatin1String("quit")) {
        return 0;
      }
    }
  } catch (const std::exception& e) {
    std::printf("error %s\n", e.what());
    say("failed");
    return 1;
  }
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
    if (command == QLatin1String("lock-rounds")) return lockRounds(args.mid(1));
    if (command == QLatin1String("embedded-security")) return embeddedSecurity(args.mid(1));
  } catch (const IniFileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
