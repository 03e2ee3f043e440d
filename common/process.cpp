#include "common/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// QProcess does not tell why a start failed; the usual reasons are looked at beforehand.
int startErrorOf(const QString& program) {
  QString path = program;
  if (!program.contains(u'/')) {
    path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return ENOENT;
  }
  const QFileInfo fi(path);
  if (!fi.exists()) return ENOENT;
  if (fi.isDir() || !fi.isExecutable()) return EACCES;
  return ENOEXEC;
}

// The processes still alive (zombies do not count) with that id, or in the group that id
// leads.
bool anyAlive(qint64 pid, bool group) {
  const auto alive = [&](const QString& dir) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(dir));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // "pid (comm) state ppid pgrp ...": the name may hold blanks and parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 3 || fields[0] == "Z" || fields[0] == "X") return false;
    return !group || fields[2].toLongLong() == pid;
  };
  if (!group) return alive(QString::number(pid));
  const QStringList dirs = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& d : dirs)
    if (!d.isEmpty() && d[0].isDigit() && alive(d)) return true;
  return false;
}

ProcessResult runProcess(const QString& program, const QStringList& arguments, int sliceMs,
                         const std::function<void(qint64)>& onSlice, bool ownGroup) {
  ProcessResult r;
  QProcess p;
  p.setProgram(program);
  p.setArguments(arguments);
  if (ownGroup) p.setChildProcessModifier([] { ::setpgid(0, 0); });
  // The program's output goes where ours goes; it gets no input, so it cannot hang on it.
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  if (!p.waitForStarted(-1)) {
    r.error = startErrorOf(program);
    return r;
  }
  r.started = true;
  const qint64 pid = p.processId();
  while (!p.waitForFinished(std::max(1, sliceMs))) {
    if (p.state() == QProcess::NotRunning) break;
    if (onSlice) onSlice(pid);
  }
  if (p.exitStatus() == QProcess::CrashExit) {
    r.crashed = true;
    r.exitCode = -1;
  } else {
    r.exitCode = p.exitCode();
  }
  return r;
}

class SystemProcessLayer : public ProcessLayer {
 public:
  ProcessResult runAndWait(const QString& program, const QStringList& arguments, int sliceMs,
                           const std::function<void(qint64)>& onSlice) override {
    return runProcess(program, arguments, sliceMs, onSlice, false);
  }
  ProcessResult runInOwnGroupAndWait(const QString& program, const QStringList& arguments, int sliceMs,
                                     const std::function<void(qint64)>& onSlice) override {
    return runProcess(program, arguments, sliceMs, onSlice, true);
  }

  bool startDetached(const QString& program, const QStringList& arguments, const QString& folder, int* error,
                     qint64* pid) override {
    const bool ok = QProcess::startDetached(program, arguments, folder, pid);
    if (error) *error = ok ? 0 : startErrorOf(program);
    return ok;
  }

  QList<ProcessEntry> processList() override {
    QList<ProcessEntry> out;
    const QStringList dirs = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : dirs) {
      bool numeric = false;
      const qint64 pid = d.toLongLong(&numeric);
      if (!numeric) continue;
      QFile comm(QStringLiteral("/proc/%1/comm").arg(d));
      if (!comm.open(QIODevice::ReadOnly)) continue;  // ended meanwhile
      ProcessEntry e;
      e.pid = pid;
      e.name = QString::fromLocal8Bit(comm.readAll()).trimmed();
      e.exePath = QFileInfo(QStringLiteral("/proc/%1/exe").arg(d)).symLinkTarget();
      QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(d));
      if (cmdline.open(QIODevice::ReadOnly)) {
        QByteArray all = cmdline.readAll();
        if (all.endsWith('\0')) all.chop(1);
        if (!all.isEmpty())
          for (const QByteArray& a : all.split('\0')) e.arguments.append(QString::fromLocal8Bit(a));
      }
      out.append(e);
    }
    return out;
  }

  bool openWithDefault(const QString& path) override {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
  }

  bool showInFileManager(const QString& path) override {
    const QFileInfo fi(path);
    return openWithDefault(fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath());
  }
};

SystemProcessLayer& systemLayer() {
  static SystemProcessLayer layer;
  return layer;
}

ProcessLayer* current = nullptr;

}  // namespace

bool ProcessLayer::endProcess(qint64 pid, bool group, int graceMs) {
  // kill() takes 0 and -1 for "our group" and "everyone"; 1 is init.
  if (pid < 2 || !anyAlive(pid, group)) return false;
  const pid_t target = group ? -pid_t(pid) : pid_t(pid);
  if (::kill(target, SIGTERM) != 0) return false;
  QElapsedTimer waited;
  waited.start();
  while (anyAlive(pid, group)) {
    if (waited.elapsed() >= graceMs) {
      ::kill(target, SIGKILL);
      break;
    }
    QThread::msleep(20);
  }
  // SIGKILL takes effect a moment after kill() returns: the caller gets the processes gone.
  waited.restart();
  while (anyAlive(pid, group) && waited.elapsed() < 1000) QThread::msleep(5);
  return true;
}

ProcessResult ProcessLayer::runAndReadLines(const QString& program, const QStringList& arguments, const QByteArray& input,
                                            const std::function<bool(const QByteArray& line)>& onLine) {
  ProcessResult r;
  QProcess p;
  p.setProgram(program);
  p.setArguments(arguments);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start();
  if (!p.waitForStarted(-1)) {
    r.error = startErrorOf(program);
    return r;
  }
  r.started = true;
  p.write(input);
  p.closeWriteChannel();
  bool reading = true;
  const auto takeLines = [&] {
    while (reading && p.canReadLine()) {
      QByteArray line = p.readLine();
      line.chop(line.endsWith('\n') ? 1 : 0);
      if (!onLine(line)) reading = false;
    }
  };
  while (reading && p.state() != QProcess::NotRunning) {
    p.waitForReadyRead(100);
    takeLines();
  }
  if (reading) {
    p.waitForFinished(-1);
    takeLines();
    // A last line without its line end.
    const QByteArray rest = p.readAll();
    if (reading && !rest.isEmpty()) onLine(rest);
  } else {
    endProcess(p.processId(), false);
    p.waitForFinished(-1);
  }
  if (p.exitStatus() == QProcess::CrashExit) {
    r.crashed = true;
    r.exitCode = -1;
  } else {
    r.exitCode = p.exitCode();
  }
  return r;
}

ProcessLayer& Processes() { return current ? *current : systemLayer(); }

ProcessLayer* SetProcessLayer(ProcessLayer* layer) {
  ProcessLayer* previous = current;
  current = layer;
  return previous;
}

QStringList SplitCommandLine(const QString& s, bool* ok) {
  QStringList words;
  QString word;
  bool inWord = false;
  enum { None, Single, Double } quote = None;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (quote == Single) {
      if (c == u'\'') quote = None;
      else word += c;
    } else if (quote == Double) {
      if (c == u'"') {
        quote = None;
      } else if (c == u'\\' && i + 1 < s.size() &&
                 (s[i + 1] == u'"' || s[i + 1] == u'\\' || s[i + 1] == u'$' || s[i + 1] == u'`' ||
                  s[i + 1] == u'\n')) {
        if (s[++i] != u'\n') word += s[i];
      } else {
        word += c;
      }
    } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
      if (inWord) words.append(word);
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      if (c == u'\'') quote = Single;
      else if (c == u'"') quote = Double;
      else if (c == u'\\') {
        if (i + 1 < s.size()) {
          if (s[++i] != u'\n') word += s[i];
        }
      } else {
        word += c;
      }
    }
  }
  if (quote != None) {
    if (ok) *ok = false;
    return {};
  }
  if (inWord) words.append(word);
  if (ok) *ok = true;
  return words;
}

bool MakeProcessUndumpable() { return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0; }

bool DisableCoreFiles() {
  rlimit none{};
  return setrlimit(RLIMIT_CORE, &none) == 0;
}
