#include "edocs/edoc_kinds.h"

std::uint8_t EDocKindOf(std::int32_t code) {
  for (std::size_t i = 0; i < EDocKindCodes.size(); ++i)
    if (EDocKindCodes[i] == code) return std::uint8_t(i);
  return 0;
}
