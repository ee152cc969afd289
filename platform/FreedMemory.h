#pragma once

namespace platform {

// Keeps memory the program frees for its next use instead of handing it back to the
// system at once: up to 64 MB freed at the top of the heap stay, and blocks under 4 MB
// come from the heap rather than from a mapping of their own that is unmapped when freed.
// Opening a tree level of 10,000 children, closing it and opening it again otherwise
// faulted its megabytes in afresh each time, a third of the opening's own CPU time. The
// program's resident size may stay up to that much above what it holds. Call it before
// any thread runs, as the first thing in main.
void keepFreedMemory();

} // namespace platform
