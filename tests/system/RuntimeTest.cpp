/*
 * Checks how the library gets on with the process that hosts it: what it leaves behind after
 * unloading, and whether its exceptions work beside another unwinder, on several threads and
 * without memory. Exceptions are provoked by making malloc fail through a patched import, and
 * leaks are found by comparing counts for the whole process before and after.
 */
#include "HostFixture.h"
#include "ProcessWatch.h"

#include <future>

namespace
{
// The only way to make the library throw.
void ExpectAFailedAllocationCostsOneCall(const sLibrary& dll)
{
    const cHeapWatch heap(dll.module.Get());
    uint8_t count = 1, port = 0;
    // The next allocation finds 0 and fails, leaving the counter at -1. From there it only goes
    // further down, so the second call gets its memory.
    heap.untilFailure = 0;
    EXPECT_EQ(dll.WZDIAGGetPortIDs(&count, &port), 1u);
    EXPECT_EQ(dll.WZDIAGGetPortIDs(&count, &port), 0u);
}

TEST(HostRuntime, LoadingAgainAndAgainLeavesNothingBehind)
{
    const sEquippedComputer computer;
    const cOwnRuntimeMark mark;
    // The locals go in reverse order, so the library is unloaded while the modem still exists.
    const auto cycle = [] {
        const cSimulatedModem modem(Answer);
        const sLibrary dll;
        ExpectAFailedAllocationCostsOneCall(dll);
        EXPECT_EQ(dll.WZDIAGConnect(kPort), 0u);
        EXPECT_TRUE(sHost::Get(dll.GetCDMAStatus));
        EXPECT_EQ(dll.WZDIAGDisconnect(), 0u);
    };

    const sPinnedSystemLibraries pinned;
    // A first cycle before the counts are taken, so that whatever is set up once and kept does not
    // look like a leak.
    cycle();
    const size_t indexes = FreeTlsIndexCount();
    const unsigned handles = OpenHandleCount();
    const size_t blocks = HeapBlockCount();
    // With a count of 0 the heap walk would have seen nothing, and the comparison below would
    // prove nothing.
    ASSERT_NE(blocks, 0u);

    for (int i = 0; i < 4; ++i)
        cycle();
    EXPECT_EQ(HeapBlockCount(), blocks);
    EXPECT_EQ(OpenHandleCount(), handles);
    EXPECT_EQ(FreeTlsIndexCount(), indexes);
}

TEST(HostRuntime, ExceptionsWorkWhetherTheHostsUnwinderStaysOrGoesFirst)
{
    // Some of Wine's own libraries would hold on to the unwinder if they came after it.
    const sPinnedSystemLibraries pinned;
    const fs::path path = ProgramPath().parent_path() / "host_runtime" / HOST_UNWINDER;
    for (const bool goesFirst : {false, true})
    {
        cModule unwinder(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        ASSERT_TRUE(unwinder);
        const sLibrary dll;
        if (goesFirst)
        {
            // Its own start-up code has taken a second reference.
            FreeLibrary(unwinder.Get());
            unwinder.Reset();
            EXPECT_EQ(GetModuleHandleA(HOST_UNWINDER), nullptr);
        }
        ExpectAFailedAllocationCostsOneCall(dll);
    }
    EXPECT_EQ(GetModuleHandleW(L"VornDiagnostics.dll"), nullptr);
}

TEST(HostRuntime, AnExceptionBelongsToItsOwnThread)
{
    const cModule probe(LoadLibraryW(L"runtime_probe.dll"));
    ASSERT_TRUE(probe);
    // Static, because a lambda that is passed as a plain function pointer cannot capture it.
    static const auto isHandling = RealFunction<bool()>(L"runtime_probe", "IsHandlingAnException");
    RealFunction<void(void (*)())>(L"runtime_probe", "CallFromAHandler")([] {
        EXPECT_TRUE(isHandling());
        // Runs while this thread is still inside its handler, so state shared between threads
        // would show up here.
        EXPECT_FALSE(std::async(std::launch::async, isHandling).get());
    });
    EXPECT_FALSE(isHandling());
}

void* RefuseAllocation(size_t)
{
    return nullptr;
}

TEST(HostRuntime, NewThreadsCanThrowAtOnceWithNoMemoryAtAll)
{
    const sLibrary dll;
    uint8_t count = 1, port = 0;
    ASSERT_EQ(dll.WZDIAGGetPortIDs(&count, &port), 0u);

    const cImportPatch patch("malloc", RefuseAllocation, dll.module.Get());
    // Declared after the patch, so the threads are joined before malloc is restored.
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i)
    {
        threads.emplace_back([&] {
            uint64_t clock = 0;
            for (int call = 0; call < 200; ++call)
                ASSERT_EQ(dll.GetTimestamp(&clock), 1u);
        });
    }
}
} // namespace
