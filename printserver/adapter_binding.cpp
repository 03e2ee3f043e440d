#include "printserver/adapter_binding.h"

#include "common/program_folder.h"
#include "common/vossel.h"

namespace brinly {

PrintServerAdapter::PrintServerAdapter() { LoadAdapterLibrary(ProgramFolder() + QStringLiteral("/libvossel.so")); }

PrintServerAdapter::~PrintServerAdapter() { FreeAdapterLibrary(); }

}  // namespace brinly
