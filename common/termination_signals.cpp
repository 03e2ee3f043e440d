#include "common/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

namespace {

// The pipe through which a signal reaches the main loop; a signal handler may only write.
int signalPipe[2] = {-1, -1};
void (*inSignalHook)() noexcept = nullptr;

void onTerminationSignal(int) {
  const int saved = errno;
  if (inSignalHook) inSignalHook();
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void OnTerminationSignals(QObject* context, std::function<void()> handler, const QList<int>& signals,
                          TerminationRepeat repeat, void (*inSignal)() noexcept) {
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  inSignalHook = inSignal;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    handler();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  // With EndsAtOnce the default action comes back with the first signal: the second one ends
  // the program.
  action.sa_flags = repeat == TerminationRepeat::EndsAtOnce ? SA_RESETHAND | SA_RESTART : SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int s : signals) ::sigaction(s, &action, nullptr);
}
