#pragma once

#include "CriticalSection.h"
#include "Owner.h"

#include <algorithm>
#include <vector>

// The latest entries pushed, addressed by running index, for any number of threads. Reading removes nothing:
// a reader waits on the event and then gets every index from its own next one up to the count. Pushing
// allocates nothing.
template <typename T>
class cSyncQueue
{
public:
    explicit cSyncQueue(uint32_t maxEntries) : m_ring(std::max(maxEntries, 1u)) {}

    // Gives the entry's running index. The oldest entry makes room when the queue is full.
    uint32_t Push(const T& entry)
    {
        const uint32_t index = PushQuietly(entry);
        Signal();
        return index;
    }

    // For a burst of entries, which needs only one Signal after its last.
    uint32_t PushQuietly(const T& entry)
    {
        const cLock lock(m_lock);
        m_ring[Slot(m_pushed)] = entry;
        return static_cast<uint32_t>(m_pushed++);
    }

    // The number of pushes since construction or Clear, which is the next running index.
    uint32_t GetCount() const
    {
        const cLock lock(m_lock);
        return static_cast<uint32_t>(m_pushed);
    }

    // False when the index is not used yet or its entry has been dropped.
    bool Get(uint32_t index, T& entry) const
    {
        const cLock lock(m_lock);
        const uint32_t age = static_cast<uint32_t>(m_pushed) - index;
        if (age == 0 || age > std::min<uint64_t>(m_pushed, m_ring.size()))
            return false;
        entry = m_ring[Slot(m_pushed - age)];
        return true;
    }

    void Clear()
    {
        const cLock lock(m_lock);
        std::ranges::fill(m_ring, T());
        m_pushed = 0;
    }

    void Signal() { SetEvent(m_event.Get()); }

    // Auto-reset.
    HANDLE GetEvent() const { return m_event.Get(); }

private:
    size_t Slot(uint64_t push) const { return static_cast<size_t>(push % m_ring.size()); }

    mutable cCriticalSection m_lock;
    const cHandle m_event = MakeAutoResetEvent();
    std::vector<T> m_ring;
    uint64_t m_pushed = 0;
};
