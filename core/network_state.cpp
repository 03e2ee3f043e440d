#include "core/network_state.h"

#include <QNetworkInterface>

namespace {
std::function<bool()>& hook() {
  static std::function<bool()> h;
  return h;
}
}  // namespace

bool NetworkIsUp() {
  if (hook()) return hook()();
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    const auto flags = i.flags();
    if (flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
    if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)) return true;
  }
  return false;
}

std::function<bool()> SetNetworkStateHook(std::function<bool()> h) {
  auto previous = std::move(hook());
  hook() = std::move(h);
  return previous;
}
