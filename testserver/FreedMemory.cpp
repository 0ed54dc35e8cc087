/*
 * Picks at compile time which allocator call hands freed memory back: AddressSanitizer's in a
 * sanitizer build, malloc_trim with glibc, otherwise none.
 */
#include "FreedMemory.h"

#include <cstdlib> // tells which C library this is

#if defined(__SANITIZE_ADDRESS__)
#define PNX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PNX_ASAN 1
#endif
#endif

#if defined(PNX_ASAN)
extern "C" void __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreedMemory()
{
#if defined(PNX_ASAN)
    __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}
