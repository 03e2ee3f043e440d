#pragma once
// The silent exception: it ends an operation without a message (the platform's Abort).
// Handlers that report errors to the user pass over it.
#include <stdexcept>

class EAbort : public std::runtime_error {
 public:
  EAbort() : std::runtime_error("Operation aborted") {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }
