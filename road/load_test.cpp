// Many workstations on one database: W load stations (tools/loadstation, each a process of the
// program's own windows and data modules, attached as an ordinary user with the users' role)
// enter, edit, sign, include, form and take in payment orders against a Firebird server of the
// run's own, over one mail folder tree, while the test's treasury office answers every packet it
// finds. Faults meet them on the way: a station killed between a save's header and its rows,
// one killed while forming a packet (written, not yet committed; committed, not yet in place),
// one killed at a random moment inside whatever step it runs, the server stopped and started
// again, two stations editing one document, two forming and two taking in at the same moment.
// Twice a second the run reads the server's monitoring tables: the record-lock waits and update
// conflicts of the stations' attachments, and the statements running, so that a deadlock is
// reported with both statements. Afterwards the database, the folders, the office's record and
// the stations' journals must agree. The figures tell where the time goes: the stations' CPU
// and run-queue time against their steps' wall time, the server's against the run's. ORVANE_LOAD_STATIONS (a list: one run each) and
// ORVANE_LOAD_SECONDS choose the long form; ORVANE_LOAD_FIGURES names the figures' JSON file.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "common/vossel.h"
#include "core/dm_test_helpers.h"
#include "db/database.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "tools/loadstation/journal.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"
#include "tools/treasurypeer/treasury_peer.h"

namespace {

using loadstation::JournalLine;
using testsupport::WaitFor;

quint16 FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

bool Listening(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  return s.waitForConnected(200);
}

// The CPU time (user and system) a process has used so far, in ms; 0 when it is gone.
qint64 ProcessCpuMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // "pid (comm) state ...": utime and stime are the 12th and 13th fields after the name.
  const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (f.size() < 13) return 0;
  return (f[11].toLongLong() + f[12].toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
}

// How long the threads of a process have waited for a processor while they could run, in ms.
qint64 ProcessQueuedMs(qint64 pid) {
  qint64 ns = 0;
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& t : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(tasks + u'/' + t + QStringLiteral("/schedstat"));
    if (f.open(QIODevice::ReadOnly)) ns += f.readAll().split(' ').value(1).toLongLong();
  }
  return ns / 1000000;
}

double LoadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

// The run's own Firebird server (./dev fb-server), which the run stops and starts again
// without touching the server the other tests share.
class FbServer {
 public:
  FbServer(const QString& dir, quint16 port, const QString& password) : dir_(dir), port_(port), password_(password) {}
  ~FbServer() { Stop(); }
  bool Start() {
    process_.setProgram(QStringLiteral("bash"));
    process_.setArguments({testsupport::SourceDir() + QStringLiteral("/dev"), QStringLiteral("fb-server"), dir_,
                           QString::number(port_), password_});
    process_.setStandardOutputFile(dir_ + QStringLiteral("/server.out"), QIODevice::Append);
    process_.setStandardErrorFile(dir_ + QStringLiteral("/server.out"), QIODevice::Append);
    process_.start();
    if (!process_.waitForStarted(10000)) return false;
    return WaitFor([this] { return Listening(port_) || process_.state() == QProcess::NotRunning; }, 30000) &&
           process_.state() == QProcess::Running;
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    cpuBefore_ += runningCpuMs();
    queuedBefore_ += ProcessQueuedMs(process_.processId());
    testsupport::SignalProcess(process_, SIGTERM);
    if (!process_.waitForFinished(20000)) {
      testsupport::SignalProcess(process_, SIGKILL);
      process_.waitForFinished(5000);
    }
  }
  QString Name() const { return QStringLiteral("localhost/%1").arg(port_); }
  // The CPU time the server has used, over its starts.
  qint64 CpuMs() const { return cpuBefore_ + runningCpuMs(); }
  // The time its threads waited for a processor (the threads that have ended not counted).
  qint64 QueuedMs() const { return queuedBefore_ + (process_.state() == QProcess::NotRunning ? 0 : ProcessQueuedMs(process_.processId())); }

 private:
  qint64 runningCpuMs() const {
    if (process_.state() == QProcess::NotRunning) return 0;
    return ProcessCpuMs(process_.processId());
  }
  QString dir_;
  quint16 port_;
  QString password_;
  QProcess process_;
  qint64 cpuBefore_ = 0, queuedBefore_ = 0;
};

struct StationProcess {
  QString name, folder, user;
  std::unique_ptr<QProcess> process;
  int starts = 0;
  qint64 journalSeen = 0;  // lines of the journal already looked at
};

// What the treasury office saw and answered.
struct PeerRecord {
  std::map<int, QStringList> docPackets;           // document -> the packets that carried it
  std::set<std::pair<int, int>> numbers;           // (receiver, packet number)
  QStringList repeatedNumbers, badPackets;
  std::map<int, QList<std::pair<int, QString>>> answers;  // document -> (state, answer file) in order
  std::map<int, QString> sums;                     // document -> its sum as the packet carried it
  std::map<QString, int> answerItems;              // the answer files written
  int packets = 0;
};

struct Figures {
  int stations = 0;
  double seconds = 0;
  int saved = 0, signedIncluded = 0, sent = 0, answered = 0;
  qint64 p99 = 0, slowest = 0;
  int lockRefusals = 0, slowSteps = 0;
  std::map<QString, int> faults;
  // Where a station's time goes: the CPU of its own process against the wall time of its
  // steps, and the server's CPU against the run's wall time.
  qint64 stationCpuMs = 0, stationQueuedMs = 0, stepMs = 0, serverCpuMs = 0, serverQueuedMs = 0;
  std::map<QString, std::pair<qint64, int>> stepKinds;  // step -> (ms, count) of those done
  double loadBefore = 0, loadAfter = 0;
  // What the server says of its record locks (MON$RECORD_STATS of the stations' attachments).
  qint64 recordWaits = 0, recordConflicts = 0;
  int statementsSeenWaiting = 0;
};

class LoadRunner {
 public:
  void SetUp() {
    ASSERT_TRUE(stub.ok());
    ASSERT_TRUE(library.loaded());
    library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
  }

  // ---- the set-up of one run
  void Prepare(int stations) {
    runDir = std::make_unique<testsupport::TempDir>();
    root = runDir->path();
    QDir().mkpath(root + QStringLiteral("/fb"));
    password = QString::number(QRandomGenerator::global()->generate64(), 36);
    server = std::make_unique<FbServer>(root + QStringLiteral("/fb"), FreePort(), password);
    ASSERT_TRUE(server->Start()) << testsupport::TempDir().path().toStdString();
    dbPath = root + QStringLiteral("/fb/load.fdb");
    ASSERT_TRUE(QFile::copy(testsupport::TemplateDatabase(/*demo=*/true, /*overlay=*/false), dbPath));
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    admin = Attach();
    // The mail folders on the shared disk, the beneficiary the stations pay, and only the run's
    // own orders in the outgoing mail.
    Exec(QStringLiteral("update MAILPATH set MAILIN = '%1' || MAILIN, MAILOUT = '%1' || MAILOUT, "
                        "MAILARCH = '%1' || MAILARCH, MAILERR = '%1' || MAILERR")
             .arg(root + u'/'));
    for (const char* f : {"In", "Out", "Arch", "Err"}) QDir().mkpath(Folder(f));
    Exec(QStringLiteral("insert into PROVIDERS (PROVIDERCODE, NAME, UNNCODE, STATE) values (1010, 'ОАО \"Горсвет\"', '100000007', 0)"));
    Exec(QStringLiteral("insert into PROVIDERSACCOUNT (ID, PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, ACCOUNTSTATE) "
                        "values (1010, 1010, '153001749', 'BY90AKBB30120000000000000021', 0)"));
    Exec(QStringLiteral("update PAYMENTDOC set STATEDOCCODE = 0 where STATEDOCCODE in (1, 2)"));
    firstDoc = Scalar(QStringLiteral("select coalesce(max(ID), 0) from PAYMENTDOC")).toInt();
    for (int i = 0; i < stations; ++i) {
      StationProcess s;
      s.name = QStringLiteral("LOADWS%1").arg(i + 1);
      s.user = QStringLiteral("LOAD%1").arg(i + 1);
      s.folder = root + QStringLiteral("/stations/") + s.name;
      QDir().mkpath(s.folder);
      Exec(QStringLiteral("create user %1 password 'pw%1'").arg(s.user));
      Exec(QStringLiteral("execute procedure SP_USER_RIGHTS '%1', 65535, null").arg(s.user));
      ws.push_back(std::move(s));
    }
    peer = std::make_unique<treasurypeer::TreasuryPeer>(&library);
  }

  std::unique_ptr<db::Database> Attach() {
    auto d = std::make_unique<db::Database>(server->Name() + u':' + dbPath);
    d->setUser(QStringLiteral("SYSDBA"));
    d->setPassword(password);
    d->open();
    return d;
  }
  void Exec(const QString& sql) { admin->executeImmediate(sql); }
  QVariant Scalar(const QString& sql) { return dmtest::Scalar(*admin, sql); }
  QString Folder(const char* kind) const { return root + QStringLiteral("/Mail/Treasury/") + QLatin1String(kind); }
  QStringList Files(const char* kind) const { return QDir(Folder(kind)).entryList(QDir::Files, QDir::Name); }

  void Launch(StationProcess& s, int seconds) {
    // The commands given to a killed predecessor are not the new process's.
    const qint64 commandsFrom = QFileInfo(s.folder + QStringLiteral("/commands")).size();
    s.process = std::make_unique<QProcess>();
    s.process->setProgram(testsupport::BinDir() + QStringLiteral("/loadstation"));
    s.process->setArguments({QStringLiteral("--name"), s.name, QStringLiteral("--folder"), s.folder, QStringLiteral("--run"),
                             root + QStringLiteral("/stations"), QStringLiteral("--database"), server->Name() + u':' + dbPath,
                             QStringLiteral("--user"), s.user, QStringLiteral("--password"), QStringLiteral("pw") + s.user,
                             QStringLiteral("--dba-user"), QStringLiteral("SYSDBA"), QStringLiteral("--dba-password"), password,
                             QStringLiteral("--stub-port"), QString::number(stub.port()), QStringLiteral("--key-password"),
                             QLatin1String(testsupport::kStubAlicePassword), QStringLiteral("--seconds"), QString::number(seconds),
                             QStringLiteral("--seed"), QString::number(1000 * (s.starts + 1) + int(&s - ws.data())),
                             QStringLiteral("--commands-from"), QString::number(commandsFrom)});
    // A home of its own, as every workstation has.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = s.folder + QStringLiteral("/home");
    QDir().mkpath(home);
    env.insert(QStringLiteral("HOME"), home);
    for (const char* x : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) env.remove(QLatin1String(x));
    s.process->setProcessEnvironment(env);
    s.process->setStandardOutputFile(s.folder + QStringLiteral("/stdout"), QIODevice::Append);
    s.process->setStandardErrorFile(s.folder + QStringLiteral("/stdout"), QIODevice::Append);
    s.process->start();
    s.process->waitForStarted(10000);
    ++s.starts;
  }
  void Command(StationProcess& s, const QString& line) {
    QFile f(s.folder + QStringLiteral("/commands"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write((line + u'\n').toUtf8());
  }
  QList<JournalLine> Journal(const StationProcess& s) const {
    return loadstation::ReadJournal(s.folder + QStringLiteral("/journal"), s.name);
  }
  bool Running(const StationProcess& s) const { return s.process && s.process->state() != QProcess::NotRunning; }
  void Kill(StationProcess& s) {
    ASSERT_TRUE(testsupport::SignalProcess(*s.process, SIGKILL)) << s.name.toStdString();
    s.process->waitForFinished(10000);
  }

  // ---- the treasury office: every packet it finds is read, recorded and answered
  void PeerPass() {
    const QDir out(Folder("Out"));
    for (const QString& name : out.entryList(QDir::Files, QDir::Name)) {
      const QString path = out.filePath(name);
      const treasurypeer::OutgoingPacket p = peer->ReadOutgoing(path);
      QDir().mkpath(root + QStringLiteral("/taken"));
      QFile::rename(path, root + QStringLiteral("/taken/") + name);
      ++record.packets;
      if (!p.ok) {
        record.badPackets << name + QStringLiteral(": ") + p.error;
        continue;
      }
      if (!record.numbers.insert({p.receiver, p.number}).second)
        record.repeatedNumbers << QStringLiteral("%1/%2 (%3)").arg(p.receiver).arg(p.number).arg(name);
      QList<treasurypeer::DocAnswer> accept, refuse;
      for (const treasurypeer::PacketDocument& d : p.Documents()) {
        record.docPackets[d.id] << name;
        record.sums[d.id] = d.sum;
        (QRandomGenerator::global()->bounded(100) < 15 ? refuse : accept) << treasurypeer::AnswerFor(d);
      }
      if (!accept.isEmpty()) Answered(peer->WriteAcceptance(Folder("In"), accept), accept, treasurypeer::kStateAccepted);
      if (!refuse.isEmpty())
        Answered(peer->WriteRefusal(Folder("In"), refuse, QStringLiteral("Неверный счет получателя")), refuse, treasurypeer::kStateRefused);
    }
    // A statement executes accepted documents once their acceptance was taken in.
    QList<treasurypeer::DocAnswer> executed;
    for (auto it = awaitingStatement.begin(); it != awaitingStatement.end();) {
      if (QFile::exists(Folder("In") + u'/' + it->second.first)) {
        ++it;
        continue;
      }
      treasurypeer::DocAnswer a = it->second.second;
      a.sum = record.sums[a.id];
      if (QRandomGenerator::global()->bounded(2) == 0) executed << a;
      it = awaitingStatement.erase(it);
    }
    if (!executed.isEmpty())
      Answered(peer->WriteStatement(Folder("In"), executed, QDate::currentDate()), executed, treasurypeer::kStateExecuted);
  }
  void Answered(const QString& path, const QList<treasurypeer::DocAnswer>& docs, int state) {
    ASSERT_FALSE(path.isEmpty()) << peer->lastError().toStdString();
    const QString name = QFileInfo(path).fileName();
    record.answerItems[name] = 1;
    lastAnswer.start();
    for (const treasurypeer::DocAnswer& d : docs) {
      record.answers[d.id] << std::pair{state, name};
      if (state == treasurypeer::kStateAccepted) awaitingStatement[d.id] = {name, d};
    }
  }

  // Lets the stations work for ms, the office answering, killing a station that stopped at a
  // point it was asked to stop at.
  void Work(qint64 ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      PeerPass();
      for (StationProcess& s : ws) {
        const QList<JournalLine> lines = Journal(s);
        for (qsizetype i = s.journalSeen; i < lines.size(); ++i) {
          const JournalLine& l = lines[i];
          if (l.step == QLatin1String("pause") && l.result != QLatin1String("timeout") && Running(s)) {
            Kill(s);
            ++figures.faults[QStringLiteral("killed at ") + l.result];
            killedAt.push_back({s.name, l.result, l.doc, QDateTime::currentMSecsSinceEpoch()});
            Launch(s, int(std::max<qint64>(5, (deadline - QDateTime::currentMSecsSinceEpoch()) / 1000)));
            if (l.result == QLatin1String("save-rows") && l.doc > 0) {
              takeOver = l.doc;
              Command(s, QStringLiteral("edit %1 0").arg(l.doc));
            }
            // Started again after the day's work: it ends, or sends what is left, as its
            // predecessor was told.
            if (mainEnd > 0) Command(s, &s == &ws[0] ? QStringLiteral("drain") : QStringLiteral("stop"));
          }
        }
        s.journalSeen = lines.size();
      }
      Sample();
      testsupport::WaitFor([] { return false; }, 100);
    }
  }

  // ---- what the server says of its record locks, twice a second: the record waits and update
  // conflicts of the stations' attachments (cumulative per attachment), the statements seen
  // waiting, and what each transaction and each station ran last, to name both sides of a
  // deadlock.
  struct Seen {
    qint64 at = 0;
    QString user, sql;
  };
  void Sample() {
    if (!admin || (sampled.isValid() && sampled.elapsed() < 500)) return;
    sampled.start();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    try {
      db::Transaction t(*admin, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
      db::Statement a(t, QStringLiteral("select A.MON$ATTACHMENT_ID, R.MON$RECORD_WAITS, R.MON$RECORD_CONFLICTS from MON$ATTACHMENTS A "
                                        "join MON$RECORD_STATS R on R.MON$STAT_ID = A.MON$STAT_ID where A.MON$USER starting with 'LOAD'"));
      a.open();
      while (a.fetch()) {
        auto& [waits, conflicts] = attachmentLocks[a.field(0).asInt64()];
        waits = std::max(waits, a.field(1).asInt64());
        conflicts = std::max(conflicts, a.field(2).asInt64());
      }
      a.close();
      db::Statement st(t, QStringLiteral("select S.MON$TRANSACTION_ID, trim(A.MON$USER), S.MON$STATE, S.MON$SQL_TEXT, R.MON$RECORD_WAITS, "
                                         "R.MON$RECORD_SEQ_READS + R.MON$RECORD_IDX_READS from MON$STATEMENTS S join MON$ATTACHMENTS A on A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID "
                                         "join MON$RECORD_STATS R on R.MON$STAT_ID = S.MON$STAT_ID "
                                         "where A.MON$USER starting with 'LOAD' and S.MON$TRANSACTION_ID is not null"));
      st.open();
      while (st.fetch()) {
        const Seen seen{now, st.field(1).asString(), st.field(3).asString().simplified().left(300)};
        transactionStatement[st.field(0).asInt64()] = seen;
        qint64& reads = statementReads[seen.sql.left(120)];
        reads = std::max(reads, st.field(5).asInt64());
        if (st.field(2).asInt() == 1) {
          auto& history = userStatements[seen.user];
          history.push_back(seen);
          if (history.size() > 20) history.erase(history.begin());
          if (st.field(4).asInt64() > 0) waitingStatements[seen.sql.left(120)] = std::max(waitingStatements[seen.sql.left(120)], st.field(4).asInt64());
        }
      }
      st.close();
      t.commit();
    } catch (const db::Error&) {
      // The server is going down or coming back.
    }
  }
  // The statement a station was seen running last at or before the moment.
  QString StatementOf(const QString& user, qint64 at) const {
    const auto it = userStatements.find(user);
    if (it == userStatements.end()) return QStringLiteral("(none seen)");
    QString last = QStringLiteral("(none seen)");
    for (const Seen& s : it->second)
      if (s.at <= at + 500) last = s.sql;
    return last;
  }

  // Kills a station at a random moment inside whatever step it is running: once its "current"
  // file names a step, after a random delay of up to 400 ms, if the same step still runs.
  void KillInsideAStep(StationProcess& s) {
    const auto current = [&] {
      QFile f(s.folder + QStringLiteral("/current"));
      return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).simplified() : QString();
    };
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && Running(s)) {
      const QString step = current();
      if (step.isEmpty() || step.startsWith(QLatin1String("idle"))) {
        QThread::msleep(5);
        continue;
      }
      QThread::msleep(QRandomGenerator::global()->bounded(400));
      if (current() != step) continue;
      Kill(s);
      const QString name = step.section(u' ', 0, 0);
      ++figures.faults[QStringLiteral("killed at random inside ") + name];
      killedAt.push_back({s.name, QStringLiteral("random ") + name, step.section(u' ', 1).toInt(), QDateTime::currentMSecsSinceEpoch()});
      Launch(s, int(std::max<qint64>(5, (deadline - QDateTime::currentMSecsSinceEpoch()) / 1000)));
      return;
    }
    ADD_FAILURE() << s.name.toStdString() << " was never seen inside a step";
  }
  // ---- one run
  void RunOnce(int stations, int seconds, bool faults);
  void Check(int stations);
  QJsonObject FiguresJson() const;

  testsupport::CryptoStub stub;
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  std::unique_ptr<testsupport::TempDir> runDir;
  QString root, password, dbPath;
  std::unique_ptr<FbServer> server;
  std::unique_ptr<db::Database> admin;
  std::vector<StationProcess> ws;
  std::unique_ptr<treasurypeer::TreasuryPeer> peer;
  PeerRecord record;
  std::map<int, std::pair<QString, treasurypeer::DocAnswer>> awaitingStatement;
  QElapsedTimer lastAnswer;
  struct Killed {
    QString station, point;
    int doc;
    qint64 at;
  };
  std::vector<Killed> killedAt;
  std::map<qint64, std::pair<qint64, qint64>> attachmentLocks;  // attachment -> (record waits, conflicts)
  std::map<qint64, Seen> transactionStatement;
  std::map<QString, std::vector<Seen>> userStatements;  // the last statements seen active, per user
  std::map<QString, qint64> waitingStatements;          // statement -> the most record waits seen
  std::map<QString, qint64> statementReads;             // statement -> the most records one execution read
  QElapsedTimer sampled;
  int takeOver = 0, sharedDoc = 0, firstDoc = 0;
  qint64 deadline = 0, restartAt = 0, mainEnd = 0, mainStart = 0;
  Figures figures;
};

void LoadRunner::RunOnce(int stations, int seconds, bool faults) {
  Prepare(stations);
  if (::testing::Test::HasFatalFailure()) return;
  mainStart = QDateTime::currentMSecsSinceEpoch();
  deadline = mainStart + qint64(seconds) * 1000;
  figures.loadBefore = LoadAverage();
  for (StationProcess& s : ws) Launch(s, seconds);
  const qint64 step = qint64(seconds) * 1000 / 20;
  auto at = [&](int twentieths) { Work(mainStart + step * twentieths - QDateTime::currentMSecsSinceEpoch()); };
  if (faults) {
    at(3);
    Command(ws[0], QStringLiteral("pause save-rows"));
    at(5);
    Command(ws[1 % stations], QStringLiteral("pause form-written"));
    Command(ws[1 % stations], QStringLiteral("form"));
    at(7);
    Command(ws[2 % stations], QStringLiteral("pause form-committed"));
    Command(ws[2 % stations], QStringLiteral("form"));
    at(9);
    if (stations >= 2) {
      // The first enters a document and keeps it open; the second opens it meanwhile; then the
      // first saves it.
      Command(ws[0], QStringLiteral("enter-hold 30000"));
      const auto until = [&](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 30000) Work(200);
      };
      until([&] {
        for (const JournalLine& l : Journal(ws[0])) if (l.step == QLatin1String("holding")) sharedDoc = l.doc;
        return sharedDoc > 0;
      });
      if (sharedDoc > 0) {
        Command(ws[1], QStringLiteral("edit %1 0").arg(sharedDoc));
        until([&] {
          for (const JournalLine& l : Journal(ws[1])) if (l.step == QLatin1String("edit") && l.doc == sharedDoc) return true;
          return false;
        });
      } else {
        ADD_FAILURE() << "the first station kept no document open";
      }
      QFile(ws[0].folder + QStringLiteral("/release")).open(QIODevice::WriteOnly);
    }
    at(11);
    KillInsideAStep(ws[stations - 1]);
    at(13);
    restartAt = QDateTime::currentMSecsSinceEpoch();
    admin.reset();
    server->Stop();
    ++figures.faults[QStringLiteral("server restarted")];
    Work(1500);
    ASSERT_TRUE(server->Start());
    admin = Attach();
    at(16);
    if (stations >= 2) {
      Command(ws[0], QStringLiteral("form"));
      Command(ws[1], QStringLiteral("form"));
      Command(ws[2 % stations], QStringLiteral("receive"));
      Command(ws[3 % stations], QStringLiteral("receive"));
      ++figures.faults[QStringLiteral("two formers and two receivers at once")];
    }
  }
  Work(deadline - QDateTime::currentMSecsSinceEpoch());
  mainEnd = QDateTime::currentMSecsSinceEpoch();
  figures.loadAfter = LoadAverage();
  figures.serverCpuMs = server->CpuMs();
  figures.serverQueuedMs = server->QueuedMs();
  // The end of the day: the others stop, the first sends what is left and takes in the answers.
  for (size_t i = 1; i < ws.size(); ++i) Command(ws[i], QStringLiteral("stop"));
  Command(ws[0], QStringLiteral("drain"));
  QElapsedTimer drain;
  drain.start();
  lastAnswer.start();
  while (drain.elapsed() < 120000) {
    Work(1000);
    bool othersDone = true;
    for (size_t i = 1; i < ws.size(); ++i) othersDone = othersDone && !Running(ws[i]);
    if (othersDone && Files("In").isEmpty() && Files("Out").isEmpty() && awaitingStatement.empty() &&
        lastAnswer.elapsed() > 6000 && Scalar(QStringLiteral("select count(*) from PAYMENTDOC where ID > %1 and STATEDOCCODE = 1").arg(firstDoc)).toInt() == 0)
      break;
  }
  Command(ws[0], QStringLiteral("stop"));
  for (StationProcess& s : ws) {
    if (Running(s) && !s.process->waitForFinished(60000)) {
      ADD_FAILURE() << s.name.toStdString() << " did not end; its threads are in " << s.folder.toStdString() << "/threads";
      QProcess gdb;
      gdb.setStandardOutputFile(s.folder + QStringLiteral("/threads"));
      gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(s.process->processId()), QStringLiteral("-batch"),
                                         QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
      gdb.waitForFinished(60000);
      Kill(s);
    }
  }
  // A station ends when it is told to, and never of its own: the last lines it wrote say why.
  for (const StationProcess& s : ws) {
    if (s.process->exitStatus() == QProcess::NormalExit && s.process->exitCode() == 0) continue;
    QFile out(s.folder + QStringLiteral("/stdout"));
    out.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = out.readAll().trimmed().split('\n');
    ADD_FAILURE() << s.name.toStdString() << " ended by itself: " << lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join('\n').toStdString();
  }
  Check(stations);
  // A failed run's folders stay for a look when asked.
  const QString keep = qEnvironmentVariable("ORVANE_LOAD_KEEP");
  if (::testing::Test::HasFailure() && !keep.isEmpty()) QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), root, keep});
}

void LoadRunner::Check(int stations) {
  // What every station believes happened.
  QList<JournalLine> all;
  for (const StationProcess& s : ws) all << Journal(s);
  std::sort(all.begin(), all.end(), [](const JournalLine& a, const JournalLine& b) { return a.at < b.at; });
  const auto userOf = [&](const QString& station) {
    for (const StationProcess& s : ws)
      if (s.name == station) return s.user;
    return QString();
  };
  std::map<int, const JournalLine*> lastSave;
  std::set<int> ours, included;
  std::vector<qint64> durations;
  for (const JournalLine& l : all) {
    if (l.doc > firstDoc) ours.insert(l.doc);
    const bool save = l.step == QLatin1String("enter") || l.step == QLatin1String("edit");
    if (save && (l.result == QLatin1String("done") || l.result == QLatin1String("failed"))) lastSave[l.doc] = &l;
    if (l.step == QLatin1String("pause") && l.result == QLatin1String("save-rows")) lastSave[l.doc] = &l;
    if (l.step == QLatin1String("sign") && l.result == QLatin1String("done")) included.insert(l.doc);
    if (l.result == QLatin1String("done") && (l.step == QLatin1String("enter") || l.step == QLatin1String("edit")))
      ++figures.saved;
    if (l.step == QLatin1String("sign") && l.result == QLatin1String("done")) ++figures.signedIncluded;
    if (l.step == QLatin1String("edit") && l.result == QLatin1String("locked")) ++figures.lockRefusals;
    if (l.step == QLatin1String("fault")) ++figures.faults[QStringLiteral("lost attachment met")];
    const bool timed = l.step != QLatin1String("pause") && l.step != QLatin1String("reconnect") && l.step != QLatin1String("end") &&
                       l.step != QLatin1String("holding") && l.doc != sharedDoc;
    if (!timed) continue;
    durations.push_back(l.ms);
    figures.stationCpuMs += l.Value(QStringLiteral("cpu")).toLongLong();
    figures.stationQueuedMs += l.Value(QStringLiteral("queued")).toLongLong();
    figures.stepMs += l.ms;
    if (l.result == QLatin1String("done")) {
      auto& [ms, count] = figures.stepKinds[l.step];
      ms += l.ms;
      ++count;
    }
    // A deadlock is a failure, with both sides' statements as the server showed them.
    static const QRegularExpression conflict(QStringLiteral("deadlock|update conflicts|lock conflict"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (l.result == QLatin1String("failed") && conflict.match(l.detail).hasMatch()) {
      const QRegularExpressionMatch other = QRegularExpression(QStringLiteral("concurrent transaction number is (\\d+)")).match(l.detail);
      const QString user = userOf(l.station);
      const auto theirs = other.hasMatch() ? transactionStatement.find(other.captured(1).toLongLong()) : transactionStatement.end();
      ADD_FAILURE() << "deadlock: " << l.station.toStdString() << " " << l.step.toStdString() << " " << l.doc << ": "
                    << l.detail.toStdString() << "\n  its statement: " << StatementOf(user, l.at).toStdString()
                    << "\n  the other's: "
                    << (theirs == transactionStatement.end() ? std::string("(not seen)")
                                                              : (theirs->second.user + QStringLiteral(": ") + theirs->second.sql).toStdString());
    }
    if (l.ms > 5000) ++figures.slowSteps;
    // No one waits on a lock or a transaction for ever.
    EXPECT_LT(l.ms, 30000) << l.station.toStdString() << " " << l.step.toStdString() << " " << l.doc << " waited "
                           << l.ms << " ms: " << l.detail.toStdString()
                           << "\n  its statement: " << StatementOf(userOf(l.station), l.at).toStdString();
  }
  // A save killed at a random moment may or may not have been committed: the stored document
  // is checked for being whole, not for being the last save journalled.
  for (const Killed& k : killedAt)
    if (k.point.startsWith(QLatin1String("random")) && k.doc > 0) lastSave.erase(k.doc);
  for (const auto& [attachment, locks] : attachmentLocks) {
    figures.recordWaits += locks.first;
    figures.recordConflicts += locks.second;
  }
  figures.statementsSeenWaiting = int(waitingStatements.size());
  std::sort(durations.begin(), durations.end());
  if (!durations.empty()) {
    figures.p99 = durations[std::min(durations.size() - 1, size_t(double(durations.size()) * 0.99))];
    figures.slowest = durations.back();
  }
  figures.stations = stations;
  figures.seconds = double(mainEnd - mainStart) / 1000.0;
  EXPECT_GT(figures.saved, 0) << "no document was saved";

  // Every document saved is whole: a correct one has its rows and their sum; the last save a
  // station called done is the one stored.
  for (int id : ours) {
    const int count = Scalar(QStringLiteral("select count(*) from PAYMENTDOC where ID = %1").arg(id)).toInt();
    const auto last = lastSave.find(id);
    if (last != lastSave.end() && last->second->result == QLatin1String("done")) {
      EXPECT_EQ(count, 1) << "document " << id;
    }
    if (count != 1) continue;
    const int state = Scalar(QStringLiteral("select STATEDOCCODE from PAYMENTDOC where ID = %1").arg(id)).toInt();
    // In cents.
    const qint64 total = Scalar(QStringLiteral("select cast(ALLSUMM * 100 as bigint) from PAYMENTDOC where ID = %1").arg(id)).toLongLong();
    const qint64 rows =
        Scalar(QStringLiteral("select cast(coalesce(sum(TOTALSUM), 0) * 100 as bigint) from PAYMENTDOCSCORES where MASTERID = %1").arg(id))
            .toLongLong();
    const int rowCount = Scalar(QStringLiteral("select count(*) from PAYMENTDOCSCORES where MASTERID = %1").arg(id)).toInt();
    if (state >= 0) {
      EXPECT_GT(rowCount, 0) << "document " << id << " in state " << state << " without rows";
      EXPECT_EQ(total, rows) << "document " << id << " in state " << state << ": the header's sum is not its rows'";
    }
    if (last != lastSave.end() && last->second->result == QLatin1String("done")) {
      EXPECT_GE(state, 0) << "document " << id << " saved as new by " << last->second->station.toStdString();
      EXPECT_EQ(total, qRound64(last->second->Value(QStringLiteral("sum")).toDouble() * 100)) << "document " << id << " as " << last->second->station.toStdString() << " saved it";
      EXPECT_EQ(rowCount, last->second->Value(QStringLiteral("rows")).toInt()) << "document " << id;
    }
  }

  // Sent once, or still waiting; never lost between "included" and the packet.
  for (const auto& [id, packets] : record.docPackets) {
    if (id <= firstDoc) continue;
    EXPECT_EQ(packets.size(), 1) << "document " << id << " went out in " << packets.join(u',').toStdString();
  }
  EXPECT_TRUE(record.repeatedNumbers.isEmpty()) << record.repeatedNumbers.join(u' ').toStdString();
  EXPECT_TRUE(record.badPackets.isEmpty()) << record.badPackets.join(u'\n').toStdString();
  for (int id : included) {
    const int state = Scalar(QStringLiteral("select STATEDOCCODE from PAYMENTDOC where ID = %1").arg(id)).toInt();
    const int signs = Scalar(QStringLiteral("select coalesce(max(E.SIGNCOUNT), 0) from EDOCTODOC L join EDOCDATA E on E.ID = L.EDOCID "
                                            "where L.DOCID = %1 and L.DOCTYPE = 'DOC'").arg(id)).toInt();
    EXPECT_GE(signs, 1) << "document " << id << " journalled signed";
    EXPECT_TRUE(record.docPackets.count(id) || state == 1) << "document " << id << " included, in state " << state << ", never reached the office";
  }
  for (int id : ours) {
    const int state = Scalar(QStringLiteral("select coalesce(max(STATEDOCCODE), -99) from PAYMENTDOC where ID = %1").arg(id)).toInt();
    if (state == 2) {
      EXPECT_TRUE(record.docPackets.count(id)) << "document " << id << " marked sent, never reached the office";
    }
  }
  figures.sent = 0;
  for (const auto& [id, packets] : record.docPackets) if (id > firstDoc) ++figures.sent;

  // Every answer applied once; each document in the state of its last answer.
  EXPECT_TRUE(Files("In").isEmpty()) << Files("In").join(u',').toStdString();
  EXPECT_TRUE(Files("Err").isEmpty()) << Files("Err").join(u',').toStdString();
  // Each answer file was taken in, and each document went through the states its answers
  // gave, in their order, each once: an answer applied again would take it back.
  const QStringList archived = Files("Arch");
  for (const auto& [name, items] : record.answerItems) EXPECT_TRUE(archived.contains(name)) << "answer " << name.toStdString();
  for (const auto& [id, answers] : record.answers) {
    QStringList expected;
    for (const auto& a : answers) expected << QString::number(a.first);
    const QString history = Scalar(QStringLiteral("select coalesce(list(STATEDOCCODE, ','), '') from (select STATEDOCCODE from DOCHISTORY "
                                                  "where DOCID = %1 and STATEDOCCODE in (3, 4, 9) order by ID)").arg(id)).toString();
    EXPECT_EQ(history, expected.join(u',')) << "document " << id;
  }
  figures.answered = 0;
  for (const auto& [id, answers] : record.answers) {
    const int state = Scalar(QStringLiteral("select STATEDOCCODE from PAYMENTDOC where ID = %1").arg(id)).toInt();
    EXPECT_EQ(state, answers.last().first) << "document " << id << ": the last answer was " << answers.last().second.toStdString();
    if (state == answers.last().first && id > firstDoc) ++figures.answered;
  }

  // No lock outlives its holder: none counts now that every station has ended, and the
  // document a killed station held was taken over by the station started after it.
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from DOCLOCKS L where exists (select 1 from MON$ATTACHMENTS A where "
                                  "A.MON$ATTACHMENT_ID = L.ATTACH_ID)")).toInt(), 0);
  if (takeOver > 0) {
    bool taken = false;
    for (const JournalLine& l : all)
      if (l.step == QLatin1String("edit") && l.doc == takeOver) {
        EXPECT_NE(l.result, QStringLiteral("locked")) << "the killed station's lock of " << takeOver << " outlived it: " << l.detail.toStdString();
        taken = taken || l.Value(QStringLiteral("lock")) == QLatin1String("1");
      }
    EXPECT_TRUE(taken) << "the lock of document " << takeOver << " was not taken over after its station was killed";
  }
  // One of two stations editing one document gets it; the other is told who holds it.
  if (sharedDoc > 0) {
    QStringList results;
    for (const JournalLine& l : all)
      if ((l.step == QLatin1String("edit") || l.step == QLatin1String("enter")) && l.doc == sharedDoc &&
          (l.station == ws[0].name || l.station == ws[1].name))
        results << l.station + u':' + l.step + u':' + l.result + u' ' + l.detail;
    const bool firstGot = results.filter(ws[0].name + QStringLiteral(":enter:done")).size() == 1;
    const QStringList told = results.filter(ws[1].name + QStringLiteral(":edit:locked"));
    EXPECT_TRUE(firstGot) << results.join(u'\n').toStdString();
    ASSERT_EQ(told.size(), 1) << results.join(u'\n').toStdString();
    EXPECT_TRUE(told[0].contains(ws[0].name)) << "the holder is named: " << told[0].toStdString();
    ++figures.faults[QStringLiteral("two stations editing one document")];
  }
  // Every fault met is named in words in the station's log, and the station went on.
  int metRestart = 0;
  for (const StationProcess& s : ws) {
    QFile f(s.folder + QStringLiteral("/station.log"));
    f.open(QIODevice::ReadOnly);
    const QString log = QString::fromUtf8(f.readAll());
    bool lost = false, back = false;
    for (const JournalLine& l : Journal(s)) {
      if (l.step == QLatin1String("fault")) lost = true;
      if (l.step == QLatin1String("reconnect")) {
        EXPECT_EQ(l.result, QStringLiteral("done")) << s.name.toStdString() << " could not attach again";
        back = true;
        if (l.at >= restartAt) ++metRestart;
      }
    }
    if (lost) {
      EXPECT_TRUE(log.contains(QStringLiteral("Соединение с базой данных потеряно"))) << s.name.toStdString();
      EXPECT_TRUE(back && log.contains(QStringLiteral("Новое подключение к базе данных установлено"))) << s.name.toStdString();
    }
  }
  if (restartAt > 0) {
    EXPECT_GT(metRestart, 0) << "no station met the server's restart";
  }
  // Every fault was met.
  if (restartAt > 0) {
    for (const char* point : {"save-rows", "form-written", "form-committed"})
      EXPECT_TRUE(std::any_of(killedAt.begin(), killedAt.end(), [&](const Killed& k) { return k.point == QLatin1String(point); }))
          << "no station was killed at " << point;
    if (stations >= 2) {
      EXPECT_GT(sharedDoc, 0);
    }
  }
  for (const Killed& k : killedAt) {
    EXPECT_TRUE(std::any_of(ws.begin(), ws.end(), [&](const StationProcess& s) { return s.name == k.station && s.starts > 1; }));
  }
}

QJsonObject LoadRunner::FiguresJson() const {
  const double s = figures.seconds > 0 ? figures.seconds : 1;
  QJsonObject faults;
  for (const auto& [name, count] : figures.faults) faults.insert(name, count);
  QJsonObject kinds;
  for (const auto& [step, v] : figures.stepKinds) kinds.insert(step, v.second > 0 ? double(v.first) / v.second : 0.0);
  QJsonArray waiting;
  for (const auto& [sql, waits] : waitingStatements) waiting.append(QStringLiteral("%1 waits: %2").arg(waits).arg(sql));
  std::vector<std::pair<qint64, QString>> heavy;
  for (const auto& [sql, reads] : statementReads) heavy.push_back({reads, sql});
  std::sort(heavy.rbegin(), heavy.rend());
  QJsonArray reading;
  for (size_t i = 0; i < std::min<size_t>(heavy.size(), 5); ++i) reading.append(QStringLiteral("%1 reads: %2").arg(heavy[i].first).arg(heavy[i].second));
  return QJsonObject{{QStringLiteral("stations"), figures.stations},
                     {QStringLiteral("seconds"), figures.seconds},
                     {QStringLiteral("saved_per_s"), figures.saved / s},
                     {QStringLiteral("signed_per_s"), figures.signedIncluded / s},
                     {QStringLiteral("sent_per_s"), figures.sent / s},
                     {QStringLiteral("answered_per_s"), figures.answered / s},
                     {QStringLiteral("saved"), figures.saved},
                     {QStringLiteral("signed"), figures.signedIncluded},
                     {QStringLiteral("sent"), figures.sent},
                     {QStringLiteral("answered"), figures.answered},
                     {QStringLiteral("step_p99_ms"), double(figures.p99)},
                     {QStringLiteral("slowest_step_ms"), double(figures.slowest)},
                     {QStringLiteral("lock_refusals"), figures.lockRefusals},
                     {QStringLiteral("steps_over_5s"), figures.slowSteps},
                     {QStringLiteral("faults_met_and_survived"), faults},
                     {QStringLiteral("step_mean_ms"), kinds},
                     {QStringLiteral("station_cpu_share_of_steps"), figures.stepMs > 0 ? double(figures.stationCpuMs) / double(figures.stepMs) : 0.0},
                     {QStringLiteral("station_queued_share_of_steps"), figures.stepMs > 0 ? double(figures.stationQueuedMs) / double(figures.stepMs) : 0.0},
                     {QStringLiteral("server_cpu_share_of_run"), double(figures.serverCpuMs) / (s * 1000)},
                     {QStringLiteral("server_queued_share_of_run"), double(figures.serverQueuedMs) / (s * 1000)},
                     {QStringLiteral("load_average_before"), figures.loadBefore},
                     {QStringLiteral("load_average_after"), figures.loadAfter},
                     {QStringLiteral("server_record_waits"), double(figures.recordWaits)},
                     {QStringLiteral("server_update_conflicts"), double(figures.recordConflicts)},
                     {QStringLiteral("statements_seen_waiting"), waiting},
                     {QStringLiteral("statements_reading_most"), reading}};
}

QList<int> StationCounts() {
  QList<int> counts;
  for (const QString& n : qEnvironmentVariable("ORVANE_LOAD_STATIONS", QStringLiteral("4")).split(u',', Qt::SkipEmptyParts))
    if (n.toInt() > 0) counts << n.toInt();
  return counts.isEmpty() ? QList<int>{4} : counts;
}

TEST(LoadRun, ManyWorkstationsOnOneServerLoseNothingThroughTheFaults) {
  const int seconds = qEnvironmentVariableIntValue("ORVANE_LOAD_SECONDS") > 0 ? qEnvironmentVariableIntValue("ORVANE_LOAD_SECONDS") : 30;
  QJsonArray runs;
  for (int stations : StationCounts()) {
    LoadRunner run;
    run.SetUp();
    if (::testing::Test::HasFatalFailure()) return;
    run.RunOnce(stations, seconds, /*faults=*/true);
    const QJsonObject figures = run.FiguresJson();
    std::printf("load: %s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    runs.append(figures);
  }
  const QString out = qEnvironmentVariable("ORVANE_LOAD_FIGURES");
  if (!out.isEmpty()) {
    QJsonObject doc{{QStringLiteral("runs"), runs},
                    {QStringLiteral("note"), QStringLiteral("measured on a machine shared with other work; faults injected in every run")}};
    double one = 0, eight = 0;
    for (const QJsonValue& r : runs) {
      if (r[QStringLiteral("stations")].toInt() == 1) one = r[QStringLiteral("saved_per_s")].toDouble();
      if (r[QStringLiteral("stations")].toInt() == 8) eight = r[QStringLiteral("saved_per_s")].toDouble();
    }
    if (one > 0 && eight > 0) doc.insert(QStringLiteral("scaling_8_over_1"), eight / one);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(doc).toJson());
    std::printf("load: figures written to %s\n", qPrintable(out));
  }
}

}  // namespace
