#pragma once

#include "ImportPatch.h"
#include "Owner.h"

#include <malloc.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

// The test program's own C++ runtime makes events and semaphores whenever a wait first happens to block, and
// keeps them. While this lives they are made inheritable, as a mark that OpenHandleCount passes over.
class cOwnRuntimeMark
{
    static HANDLE Marked(HANDLE handle)
    {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        return handle;
    }

    static HANDLE WINAPI MakeEvent(SECURITY_ATTRIBUTES*, BOOL manual, BOOL set, const char*)
    {
        return Marked(CreateEventW(nullptr, manual, set, nullptr));
    }

    static HANDLE WINAPI MakeSemaphore(SECURITY_ATTRIBUTES*, LONG count, LONG limit, const char*)
    {
        return Marked(CreateSemaphoreW(nullptr, count, limit, nullptr));
    }

    cImportPatch m_events{"CreateEventA", MakeEvent}, m_semaphores{"CreateSemaphoreA", MakeSemaphore};
};

// Keeps the DLL's imports loaded, so that what they take each time they load is not put down to it.
struct sPinnedSystemLibraries
{
    cModule trust{LoadLibraryW(L"wintrust")}, setup{LoadLibraryW(L"setupapi")},
        shell{LoadLibraryW(L"shell32")};
};

// Wine does not implement GetProcessHandleCount.
inline unsigned OpenHandleCount()
{
    unsigned count = 0;
    DWORD flags = 0;
    for (uintptr_t value = 4; value < 0x2000; value += 4)
        count +=
            GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) && !(flags & HANDLE_FLAG_INHERIT);
    return count;
}

inline unsigned ThreadCount()
{
    const cFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 thread{};
    thread.dwSize = sizeof(thread);
    unsigned count = 0;
    for (BOOL more = Thread32First(snapshot.Get(), &thread); more;
         more = Thread32Next(snapshot.Get(), &thread))
        count += thread.th32OwnerProcessID == GetCurrentProcessId();
    return count;
}

inline size_t FreeTlsIndexCount()
{
    std::vector<DWORD> taken;
    for (DWORD index = 0; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
        taken.push_back(index);
    std::ranges::for_each(taken, TlsFree);
    return taken.size();
}

// In the C runtime's heap, which the test program shares with the DLL.
inline size_t HeapBlockCount()
{
    size_t count = 0;
    for (_HEAPINFO block{}; _heapwalk(&block) == _HEAPOK;)
        count += block._useflag == _USEDENTRY;
    return count;
}

// Follows a module's use of the heap, and can make one allocation fail.
class cHeapWatch
{
public:
    explicit cHeapWatch(HMODULE module) : m_malloc("malloc", Allocate, module), m_free("free", Free, module)
    {
    }

    static inline std::atomic<long> blocksInUse;

    // Counts down with each allocation; the one that finds 0 fails.
    static inline std::atomic<long> untilFailure = -1;

private:
    static void* Allocate(size_t size)
    {
        if (untilFailure-- == 0)
            return nullptr;
        ++blocksInUse;
        return std::malloc(size);
    }

    static void Free(void* block)
    {
        blocksInUse -= block != nullptr;
        std::free(block);
    }

    cImportPatch m_malloc, m_free;
};
