#include "platform/FreedMemory.h"

#include <malloc.h>

namespace platform {

void keepFreedMemory()
{
    // Setting either threshold stops glibc from adjusting them itself, so both are set.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

} // namespace platform
