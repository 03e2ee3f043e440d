#include "adapter/library_path.h"

#include <dlfcn.h>

#include <QFileInfo>

namespace {
void anchor() {}
}  // namespace

QString LibraryFilePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}
