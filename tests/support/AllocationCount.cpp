/*
 * Replaces global new and delete with malloc and free, and counts the calls of new atomically,
 * whichever thread makes them.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<size_t> allocations;
}

size_t AllocationCount()
{
    return allocations;
}

void* operator new(size_t size)
{
    ++allocations;
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
