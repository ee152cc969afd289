#include "platform/NodeMemory.h"

#include <memory_resource>

namespace platform {

namespace {

// Never freed: a node may still go after static objects have been destroyed at exit.
std::pmr::memory_resource& pool()
{
    static auto* resource = new std::pmr::synchronized_pool_resource;
    return *resource;
}

} // namespace

void* NodeMemory::operator new(std::size_t size) { return pool().allocate(size); }

void NodeMemory::operator delete(void* block, std::size_t size)
{
    if (block)
        pool().deallocate(block, size);
}

} // namespace platform
