#include "printserver/default_error.h"

namespace brinly {

void ShowDefaultError(const std::exception& e) { ::ShowDefaultError(e, kApplicationTitle); }

}  // namespace brinly
