#pragma once

#include <cstddef>

// Linking allocation_count replaces the program's operator new with one that counts.
size_t AllocationCount();

template <typename Work>
size_t AllocationsOf(Work&& work)
{
    const size_t before = AllocationCount();
    work();
    return AllocationCount() - before;
}
