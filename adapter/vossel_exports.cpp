// Exported entry points of the signing adapter library.
#define VOSSEL_EXPORT extern "C" __attribute__((visibility("default")))

#include <cstdlib>

// Result blocks are allocated with malloc; callers free them here or with free().
VOSSEL_EXPORT void CSFreeBuffer(void* block) { std::free(block); }
