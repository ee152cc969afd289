#pragma once

namespace platform {

// Keeps memory the program frees for its next use instead of handing it back to the
// system at once: blocks under 32 MB come from the heap rather than from a mapping of
// their own that is unmapped when freed, and up to 64 MB freed at the heap's top stay.
// Those are the values glibc's own adjustment reaches at most, and only after the program
// has freed a block that large; until then a tree level of 10,000 children opened, closed
// and opened again faulted its megabytes in afresh each time. The program's resident size
// may stay up to 64 MB above what it holds. Call it first in main, before any thread runs.
void keepFreedMemory();

} // namespace platform
