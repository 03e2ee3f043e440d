#include "core/adapter_startup.h"

#include "common/edoc_card.h"
#include "common/sign_list.h"
#include "common/vossel.h"
#include "common/program_folder.h"

MainProgramAdapter::MainProgramAdapter() {
  SetCardStripsXmlChars(true);
  signlist::SetSignListMainProgram(true);
  LoadAdapterLibrary(ProgramFolder() + QStringLiteral("/libvossel.so"));
}

MainProgramAdapter::~MainProgramAdapter() { FreeAdapterLibrary(); }
