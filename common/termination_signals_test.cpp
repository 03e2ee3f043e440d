#include "common/termination_signals.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

TEST(TerminationSignals, TheFirstSignalReachesTheMainLoopAndASecondOneEndsTheProgram) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    QObject context;
    int calls = 0;
    OnTerminationSignals(&context, [&] { ++calls; }, {signal});
    ::raise(signal);
    EXPECT_EQ(calls, 0) << "the handler itself only writes; the work runs on the loop";
    QElapsedTimer waited;
    waited.start();
    while (calls == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(calls, 1);

    // The handler served its one signal: the next one takes the default action, as it would
    // while the first one's close waits behind work that does not return.
    const pid_t child = ::fork();
    if (child == 0) {
      ::raise(signal);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
    }
  }
}

}  // namespace
