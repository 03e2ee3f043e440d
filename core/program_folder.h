#pragma once
// The program folder moved to the common routines; this name stays for code that still uses it.
#include "common/program_folder.h"
