#include "common/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/testsupport/testsupport.h"

namespace {

TEST(CommandLine, SplitsWithShellQuotingAndNoExpansion) {
  struct {
    const char* line;
    QStringList words;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog   'a b'  ", {"prog", "a b"}},
      {"prog \"a \\\"q\\\" b\"", {"prog", "a \"q\" b"}},
      {"prog 'it''s' \"\"", {"prog", "its", ""}},
      {"prog a\\ b $HOME `x` *", {"prog", "a b", "$HOME", "`x`", "*"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.line), &ok), c.words) << c.line;
    EXPECT_TRUE(ok);
  }
  bool ok = true;
  EXPECT_TRUE(SplitCommandLine("prog 'open", &ok).isEmpty());
  EXPECT_FALSE(ok);
}

TEST(ProcessLayer, ArgumentsWithBlanksAndQuotesArriveUnchanged) {
  testsupport::TempDir dir;
  const QStringList args = {"a b", "it's", "\"q\"", "", "$HOME;*"};
  const QString out = dir.file("args.txt");
  QStringList all = {"-c", "for a in \"$@\"; do printf '%s\\n' \"[$a]\"; done > \"$0\"; exit 7", out};
  all += args;
  int slices = 0;
  const ProcessResult r = Processes().runAndWait("/bin/sh", all, 10, [&](qint64) { ++slices; });
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(dir.read("args.txt"), QByteArray("[a b]\n[it's]\n[\"q\"]\n[]\n[$HOME;*]\n"));

  const ProcessResult missing = Processes().runAndWait("/no/such/program", {}, 10, {});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, ENOENT);

  bool self = false;
  for (const ProcessEntry& e : Processes().processList())
    if (e.pid == QCoreApplication::applicationPid()) self = e.exePath == QCoreApplication::applicationFilePath();
  EXPECT_TRUE(self);
}

TEST(ProcessLayer, ReadsTheLinesAsTheyComeAndEndsTheProgramWhenTheReaderHasEnough) {
  // The input arrives; each line of the output comes without its end, the last one too.
  QList<QByteArray> lines;
  const ProcessResult echoed = Processes().runAndReadLines(
      "/bin/sh", {"-c", "read secret; printf 'L %s\\nE two words\\nlast' \"$secret\"; exit 3"}, "pw 1\n",
      [&](const QByteArray& line) {
        lines << line;
        return true;
      });
  ASSERT_TRUE(echoed.started);
  EXPECT_EQ(echoed.exitCode, 3);
  EXPECT_FALSE(echoed.crashed);
  EXPECT_EQ(lines, (QList<QByteArray>{"L pw 1", "E two words", "last"}));

  // A program that would write for ever is ended once the reader says so.
  int read = 0;
  const ProcessResult ended = Processes().runAndReadLines("/usr/bin/yes", {}, {}, [&](const QByteArray&) { return ++read < 3; });
  ASSERT_TRUE(ended.started);
  EXPECT_TRUE(ended.crashed) << "ended by a signal";
  EXPECT_EQ(read, 3);

  // A program that dies by a signal of its own is told as crashed.
  const ProcessResult died = Processes().runAndReadLines("/bin/sh", {"-c", "kill -SEGV $$"}, {}, [](const QByteArray&) { return true; });
  EXPECT_TRUE(died.crashed);

  EXPECT_FALSE(Processes().runAndReadLines("/no/such/program", {}, {}, [](const QByteArray&) { return true; }).started);
}

// Whether the process has ended (gone, or a zombie that its new parent has not yet reaped).
bool ended(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const char state = line.at(line.lastIndexOf(')') + 2);
  return state == 'Z' || state == 'X';
}

TEST(ProcessLayer, EndsAWholeGroupAndKillsWhatIgnoresTheRequest) {
  testsupport::TempDir dir;
  const struct {
    const char* name;
    const char* script;  // writes the id of a program it started into $0
    int graceMs;
  } rows[] = {
      {"a program that started another", "sleep 30 & echo $! > \"$0\"; wait", 2000},
      {"programs that ignore SIGTERM", "trap '' TERM; sleep 30 & echo $! > \"$0\"; wait", 200},
  };
  for (const auto& row : rows) {
    const QString idFile = dir.file(QStringLiteral("child-%1").arg(row.graceMs));
    qint64 leader = 0;
    bool endedIt = false;
    QElapsedTimer took;
    took.start();
    const ProcessResult r = Processes().runInOwnGroupAndWait(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(row.script), idFile}, 20, [&](qint64 pid) {
          leader = pid;
          if (!endedIt && QFile(idFile).size() > 0) endedIt = Processes().endProcess(pid, true, row.graceMs);
        });
    ASSERT_TRUE(r.started) << row.name;
    EXPECT_TRUE(endedIt) << row.name;
    EXPECT_TRUE(r.crashed) << row.name;
    EXPECT_LT(took.elapsed(), 10'000) << row.name;
    const qint64 child = dir.read(QFileInfo(idFile).fileName()).trimmed().toLongLong();
    ASSERT_GT(child, 1) << row.name;
    // A killed program ends as soon as the system gets round to it, which a busy machine may
    // take a moment for.
    QElapsedTimer waited;
    waited.start();
    while (!ended(child) && waited.elapsed() < 2000) QThread::msleep(10);
    EXPECT_TRUE(ended(child)) << row.name;
    EXPECT_FALSE(Processes().endProcess(leader, true, 100)) << row.name << ": nothing is left of the group";
  }
  EXPECT_FALSE(Processes().endProcess(0, true));
  EXPECT_FALSE(Processes().endProcess(1, false));
  EXPECT_FALSE(Processes().endProcess(-1, false));
}

}  // namespace

namespace {

// The exit code of a forked child that runs the step and answers with its checks.
int InChild(int (*step)()) {
  const pid_t pid = fork();
  if (pid == 0) _exit(step());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessSecrets, TheMainProgramsFormWritesNoCoreAndThePrintServersStillShowsItsExecutable) {
  EXPECT_EQ(InChild([] {
              if (!MakeProcessUndumpable()) return 1;
              return prctl(PR_GET_DUMPABLE) == 0 ? 0 : 2;
            }),
            0);
  EXPECT_EQ(InChild([] {
              if (!DisableCoreFiles()) return 1;
              rlimit limit{};
              getrlimit(RLIMIT_CORE, &limit);
              if (limit.rlim_cur != 0) return 2;
              return prctl(PR_GET_DUMPABLE) == 1 ? 0 : 3;  // its /proc entries stay readable
            }),
            0);
}

}  // namespace
