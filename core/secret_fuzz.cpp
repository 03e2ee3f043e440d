// Fuzz target: any bytes as a stored secret, a scrambled file's content or Base64 text.
#include <cstddef>
#include <cstdint>

#include "core/secret.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray in(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    Base64Decode(in);
  } catch (const EBase64Error&) {
  }
  try {
    QByteArray plain;
    SecDecodeTextBytes(in, plain);
  } catch (const EBase64Error&) {
  } catch (const ESecretDataError&) {
  }
  return 0;
}
