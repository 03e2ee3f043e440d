#include "tools/testsupport/fake_vossel.h"

#include <dlfcn.h>

#include <QFile>

#include "tools/testsupport/testsupport.h"

namespace testsupport {

namespace {

QString fakePath(const char* variant) { return BinDir() + QStringLiteral("/libfakevossel%1.so").arg(QLatin1String(variant)); }

}  // namespace

FakeVossel::FakeVossel(const char* variant) : path_(fakePath(variant)), lib_(path_) {
  handle_ = dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle_) fn<void (*)()>("FakeVosselReset")();
}

FakeVossel::~FakeVossel() {
  if (handle_) dlclose(handle_);
}

template <class F>
F FakeVossel::fn(const char* name) const {
  return reinterpret_cast<F>(dlsym(handle_, name));
}

void FakeVossel::script(const char* name, std::int32_t status, const QByteArray& out) const {
  fn<void (*)(const char*, std::int32_t, const char*, std::int32_t)>("FakeVosselScript")(name, status, out.constData(),
                                                                                          std::int32_t(out.size()));
}

int FakeVossel::live() const { return fn<int (*)()>("FakeVosselLiveBlocks")(); }
int FakeVossel::badReleases() const { return fn<int (*)()>("FakeVosselBadReleases")(); }
int FakeVossel::dirtyCalls() const { return fn<int (*)()>("FakeVosselDirtyCalls")(); }
int FakeVossel::calls(const char* name) const { return fn<int (*)(const char*)>("FakeVosselCalls")(name); }

QByteArray FakeVossel::input(const char* name, const char* part) const {
  std::int32_t len = 0;
  const char* p = fn<const char* (*)(const char*, const char*, std::int32_t*)>("FakeVosselLastInput")(name, part, &len);
  return QByteArray(p, len);
}

}  // namespace testsupport
