#pragma once
// Memory for the small objects a tree makes and frees by the thousand (its rows, their
// nodes and property bags). A level of 50,000 children freed and opened again made the
// heap search its bins for every object; pooled blocks of a size are handed out again
// at once. The pool keeps what it once held for the rest of the run.

#include <cstddef>

namespace platform {

// A base whose objects, and those of classes derived from it, come from the pool.
struct NodeMemory {
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
};

} // namespace platform
