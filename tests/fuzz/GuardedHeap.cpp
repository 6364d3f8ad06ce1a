// Replaces operator new with one whose every block ends at an inaccessible page, so that reading or writing
// one byte too far is a crash. A block needs no padding to be aligned, since a type's size is a multiple of
// its alignment. Only the fuzzing thread allocates.

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace
{
constexpr size_t kPage = 4096;
constexpr size_t kPoisonedBytes = 256;
constexpr int kPoison = 0xDD;

// A slot is 2^n pages and then its guard page. A block's size stands just before the block. Free slots are
// queued by n through their first bytes, oldest first, so that freed memory stays poisoned for a while.
struct sFreeSlot
{
    sFreeSlot* next;
};

struct sFreeQueue
{
    sFreeSlot* first;
    sFreeSlot* last;
} freeSlots[64];

size_t SlotSize(size_t blockSize)
{
    return std::bit_ceil(std::max(kPage, blockSize + sizeof(size_t)));
}

sFreeQueue& QueueFor(size_t slotSize)
{
    return freeSlots[std::countr_zero(slotSize)];
}

char* TakeSlot(size_t slotSize)
{
    if (sFreeQueue& queue = QueueFor(slotSize); queue.first)
    {
        sFreeSlot* slot = queue.first;
        queue.first = slot->next;
        return reinterpret_cast<char*>(slot);
    }
    void* slot = VirtualAlloc(nullptr, slotSize + kPage, MEM_RESERVE, PAGE_NOACCESS);
    if (!slot || !VirtualAlloc(slot, slotSize, MEM_COMMIT, PAGE_READWRITE))
        throw std::bad_alloc();
    return static_cast<char*>(slot);
}
} // namespace

void* operator new(size_t size)
{
    char* block = TakeSlot(SlotSize(size)) + SlotSize(size) - size;
    std::memcpy(block - sizeof(size), &size, sizeof(size));
    return block;
}

void operator delete(void* pointer) noexcept
{
    if (!pointer)
        return;
    char* block = static_cast<char*>(pointer);
    size_t size = 0;
    std::memcpy(&size, block - sizeof(size), sizeof(size));
    std::memset(block - sizeof(size), kPoison, sizeof(size) + std::min(size, kPoisonedBytes));

    auto* slot = new (block + size - SlotSize(size)) sFreeSlot{nullptr};
    sFreeQueue& queue = QueueFor(SlotSize(size));
    (queue.first ? queue.last->next : queue.first) = slot;
    queue.last = slot;
}

void operator delete(void* pointer, size_t) noexcept
{
    operator delete(pointer);
}
