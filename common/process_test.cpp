#include "common/process.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cerrno>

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

}  // namespace
