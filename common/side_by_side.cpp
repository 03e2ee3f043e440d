#include "common/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void ForEachSideBySide(qsizetype count, unsigned threads, const std::function<void(qsizetype)>& work) {
  std::atomic<qsizetype> next{0};
  const auto take = [&] {
    for (qsizetype i = next++; i < count; i = next++) work(i);
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const qsizetype most = std::min<qsizetype>(count, std::min(cores, std::max(threads, 1u)));
  std::vector<std::thread> helpers;
  try {
    for (qsizetype i = 1; i < most; ++i) helpers.emplace_back(take);
  } catch (const std::system_error&) {
    // No thread to spare: the threads started, the caller's among them, do all of it.
  }
  take();
  for (std::thread& t : helpers) t.join();
}
