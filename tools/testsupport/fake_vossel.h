#pragma once
// The scripted stand-in of libvossel.so (tools/fakevossel) loaded through the binding, with
// its script routines reached beside it: a test says what each export answers and sees what
// it was given and that every result block was released.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "common/vossel.h"

namespace testsupport {

class FakeVossel {
 public:
  // variant: "" (complete), "_noverify" or "_nofree".
  explicit FakeVossel(const char* variant = "");
  ~FakeVossel();
  FakeVossel(const FakeVossel&) = delete;
  FakeVossel& operator=(const FakeVossel&) = delete;

  bool ok() const { return handle_ && lib_.loaded(); }
  const Vossel& lib() const { return lib_; }

  void script(const char* name, std::int32_t status, const QByteArray& out = {}) const;
  int live() const;
  int badReleases() const;
  int dirtyCalls() const;
  int calls(const char* name) const;
  // The last input of an export: "params", "data", "attrs" or "card".
  QByteArray input(const char* name, const char* part) const;

 private:
  template <class F>
  F fn(const char* name) const;
  QString path_;
  Vossel lib_;
  void* handle_ = nullptr;
};

}  // namespace testsupport
