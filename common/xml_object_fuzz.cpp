// Fuzz target: any bytes as the XML of the objects that e-documents carry (the card and the
// signatures), through the object loader. What the loader took, the writer writes, and that
// reads back and writes the same bytes once more.
#include <cstddef>
#include <cstdint>

#include "common/edoc_card.h"
#include "common/sign_list.h"
#include "common/xml_object.h"

namespace {

template <class T>
void roundTrip(const QByteArray& bytes, bool byName) {
  T object;
  if (!(byName ? DeserializeObject(object, bytes) : LoadObjectFromXML(object, bytes))) return;
  const QByteArray written = SaveObjectToXML(object, true);
  T back;
  if (!LoadObjectFromXML(back, written)) __builtin_trap();
  if (SaveObjectToXML(back, true) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  roundTrip<TEDocInfo>(bytes, false);
  roundTrip<signlist::TSignInfo>(bytes, false);
  roundTrip<TEDocInfo>(bytes, true);
  return 0;
}
