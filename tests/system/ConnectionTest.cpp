#include "HostFixture.h"
#include "ProcessWatch.h"

#include <future>

namespace
{
TEST_F(Host, ListsTheLowestPortsThatFit)
{
    devices.Add(L"COM5");
    devices.Add(L"COM3");
    Bytes ports(4);
    uint8_t count = 2;
    EXPECT_EQ(dll.WZDIAGGetPortIDs(&count, ports.data()), 0u);
    EXPECT_THAT(ports, ElementsAre(3, 5, 0, 0));
    count = 4;
    EXPECT_EQ(dll.WZDIAGGetPortIDs(&count, ports.data()), 0u);
    EXPECT_EQ(count, 3);

    devices.RemoveAll();
    EXPECT_EQ(dll.WZDIAGGetPortIDs(&count, ports.data()), 0u);
    EXPECT_EQ(count, 0);
}

TEST_F(Host, ConnectsOnceToAListedPortAndKnowsWhenItsDeviceLeaves)
{
    const auto connectedPort = [&] {
        uint8_t port = 99;
        const uint32_t result = dll.WZDIAGGetConnectedPortID(&port);
        EXPECT_EQ(result, port == 0 ? 1u : 0u);
        return port;
    };
    EXPECT_EQ(connectedPort(), 0);
    EXPECT_EQ(dll.WZDIAGDisconnect(), 1u);
    EXPECT_EQ(dll.WZDIAGConnect(0), 1u);
    EXPECT_EQ(dll.WZDIAGConnect(8), 1u);
    EXPECT_FALSE(AnswersARequest());
    EXPECT_EQ(CachedRecordCount(), 0u);

    // Only the low byte of the argument counts.
    const auto connect =
        reinterpret_cast<uint32_t(__stdcall*)(uint32_t)>(reinterpret_cast<void*>(dll.WZDIAGConnect));
    EXPECT_EQ(connect(0xABCDEF00 | kPort), 0u);
    EXPECT_EQ(dll.WZDIAGConnect(kPort), 1u);
    EXPECT_EQ(connectedPort(), kPort);

    devices.RemoveAll();
    EXPECT_EQ(connectedPort(), 0);
    EXPECT_EQ(dll.WZDIAGDisconnect(), 0u);
    EXPECT_EQ(dll.WZDIAGDisconnect(), 1u);
}

TEST_F(Host, ConnectsToASilentModemAndPollsItEveryFiveSeconds)
{
    modem->SetResponder([](const Bytes& request) { return request[0] == 0x78 ? request : Bytes(); });
    ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
    const ULONGLONG start = GetTickCount64();

    const Bytes sector = {0x78, 0x80, 0x10}, session = {0x78, 0x88, 0x10};
    EXPECT_THAT(modem->Requests(5), ElementsAre(testing::SizeIs(116), sector, session, sector, session));
    EXPECT_GE(GetTickCount64() - start, 5000u);
    EXPECT_EQ(dll.WZDIAGDisconnect(), 0u);
}

BOOL WINAPI RefuseSettings(HANDLE, DCB*)
{
    return FALSE;
}

TEST_F(Host, AFailedConnectLeavesTheWayFreeForTheNext)
{
    devices.Add(L"COM99");
    EXPECT_EQ(dll.WZDIAGConnect(99), 1u);
    EXPECT_TRUE(Get(dll.GetLastCDMARadioInfo));
    EXPECT_FALSE(AnswersARequest());
    {
        const cImportPatch patch("SetCommState", RefuseSettings, dll.module.Get());
        EXPECT_EQ(dll.WZDIAGConnect(kPort), 1u);
    }
    EXPECT_EQ(dll.WZDIAGConnect(kPort), 0u);
    EXPECT_TRUE(AnswersARequest());
}

// A driver that sits on a write, and commands to the worker that give up at once for as long as it does.
const sGate* driverGate;
std::atomic<bool> driverStalled;
std::atomic<unsigned> commandsTimedOut;

BOOL WINAPI StallWrite(HANDLE port, const void* bytes, DWORD size, OVERLAPPED* control,
                       LPOVERLAPPED_COMPLETION_ROUTINE done)
{
    driverStalled = true;
    driverGate->Pass();
    driverStalled = false;
    return WriteFileEx(port, bytes, size, control, done);
}

DWORD WINAPI HurryCommand(DWORD count, const HANDLE* objects, BOOL all, DWORD limitMs)
{
    const DWORD result = WaitForMultipleObjects(count, objects, all, driverStalled ? 0 : limitMs);
    commandsTimedOut += result == WAIT_TIMEOUT;
    return result;
}

TEST_F(HostConnected, ADisconnectOutlastsAStalledDriverAndLeavesTheWayFree)
{
    const sGate gate;
    driverGate = &gate;
    {
        const cImportPatch write("WriteFileEx", StallWrite, dll.module.Get());
        const cImportPatch wait("WaitForMultipleObjects", HurryCommand, dll.module.Get());
        auto disconnecting = std::async(std::launch::async, dll.WZDIAGDisconnect);

        // One for the logging-off request, one for each poll, and the close.
        EXPECT_TRUE(Eventually([] { return commandsTimedOut >= 4; }));
        gate.Open();
        EXPECT_EQ(disconnecting.get(), 0u);
    }
    ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
    EXPECT_TRUE(AnswersARequest());
    EXPECT_TRUE(DecodesALog());
}

// The monitor is the thread that waits on two objects.
std::function<DWORD(const HANDLE* exitEvent)> monitorWait;

DWORD WINAPI SubstituteMonitorWait(DWORD count, const HANDLE* objects, BOOL all, DWORD limitMs,
                                   BOOL alertable)
{
    return count == 2 ? monitorWait(objects)
                      : WaitForMultipleObjectsEx(count, objects, all, limitMs, alertable);
}

TEST_F(Host, AMonitorThatEndedEarlyDoesNotEndTheNextConnections)
{
    {
        monitorWait = [](const HANDLE*) { return WAIT_FAILED; };
        const cImportPatch patch("WaitForMultipleObjectsEx", SubstituteMonitorWait, dll.module.Get());
        ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
        ASSERT_EQ(dll.WZDIAGDisconnect(), 0u);
    }
    ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
    EXPECT_TRUE(DecodesALog());
}

// Holds the monitor in the middle of its first packet, where it asks for the time, until it is told to exit.
DWORD monitorId;
HANDLE monitorExit;
std::atomic<bool> monitorHeld;

void WINAPI HoldMonitor(FILETIME* time)
{
    if (GetCurrentThreadId() == monitorId && !monitorHeld.exchange(true))
    {
        WaitForSingleObject(monitorExit, kPatienceMs);
        SetEvent(monitorExit);
    }
    GetSystemTimeAsFileTime(time);
}

TEST_F(Host, APacketInHandWhenDisconnectingLeavesNoRecord)
{
    monitorWait = [](const HANDLE* objects) {
        monitorExit = objects[0];
        monitorId = GetCurrentThreadId();
        return WaitForMultipleObjects(2, objects, FALSE, INFINITE);
    };
    const cImportPatch wait("WaitForMultipleObjectsEx", SubstituteMonitorWait, dll.module.Get());
    ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
    ASSERT_TRUE(DecodesALog());

    // Unanswered polls keep the sector log the only packet.
    modem->SetResponder([](const Bytes& request) { return request[0] == 0x78 ? Bytes() : request; });
    const cImportPatch clock("GetSystemTimeAsFileTime", HoldMonitor, dll.module.Get());
    modem->Send(Bytes(sSectorLog()));
    ASSERT_TRUE(Eventually([] { return monitorHeld.load(); }));

    ASSERT_EQ(dll.WZDIAGDisconnect(), 0u);
    EXPECT_EQ(CachedRecordCount(), 0u);
}

TEST_F(Host, UnloadingWhileConnectedStopsLoggingAndLeavesNoThreadOrPortBehind)
{
    // A first round, so that whatever Windows keeps from its first use is not counted.
    const sPinnedSystemLibraries pinned;
    ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
    ASSERT_EQ(dll.WZDIAGDisconnect(), 0u);
    dll.module.Reset();

    // Both counts are taken without the modem, whose own handles come and go with its traffic.
    modem.reset();
    const cOwnRuntimeMark mark;
    const unsigned threads = ThreadCount();
    const unsigned handles = OpenHandleCount();

    modem.emplace(Answer);
    dll = sLibrary();
    ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
    {
        const cStream stream(*modem, StreamedLogs, 10);
        ASSERT_TRUE(DecodesALog());
        const ULONGLONG start = GetTickCount64();
        dll.module.Reset();
        EXPECT_LT(GetTickCount64() - start, 12000u);
    }

    EXPECT_EQ(GetModuleHandleW(L"VornDiagnostics.dll"), nullptr);
    EXPECT_FALSE(plugins.IsLoaded(plugin));
    EXPECT_THAT(RequestsButPolls(), ElementsAre(testing::_, LoggingOffRequest()));
    modem.reset();
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(OpenHandleCount(), handles);
}

// The worker signals the frame history's event while it holds that history's lock.
std::atomic<bool> workerHeld;

BOOL WINAPI NeverReturn(HANDLE)
{
    workerHeld = true;
    Sleep(INFINITE);
    return TRUE;
}

void ExitWhileTheWorkerHoldsALock()
{
    sHost host;
    if (host.dll.WZDIAGConnect(kPort) != VORN_SUCCESS || !host.DecodesALog())
        ExitProcess(1);
    const cImportPatch patch("SetEvent", NeverReturn, host.dll.module.Get());
    host.modem->Send(Bytes(sSectorLog()));
    ExitProcess(Eventually([] { return workerHeld.load(); }) ? 42 : 2);
}

TEST(HostDeathTest, ExitsWhileConnectedWithItsOwnCode)
{
    const ULONGLONG start = GetTickCount64();
    EXPECT_EXIT(ExitWhileTheWorkerHoldsALock(), testing::ExitedWithCode(42), "");
    EXPECT_LT(GetTickCount64() - start, kPatienceMs);
    sEquippedComputer(); // clears away what the other process installed
}

std::atomic<unsigned> locksEntered;

void WINAPI CountLock(CRITICAL_SECTION*)
{
    ++locksEntered;
}

// Libraries are detached in the reverse of the order in which they were loaded.
void ExitWithANeighbourThatCallsUs()
{
    LoadLibraryW(L"neighbour.dll");
    static sLibrary dll;
    const HMODULE module = dll.module.Release();
    dll.WZDIAGDisconnect();

    const cImportPatch patch("EnterCriticalSection", CountLock, module);
    RealFunction<void(void (*)())>(L"neighbour", "CallAtDetach")([] {
        locksEntered = 0;
        uint8_t count = 1, port = 0;
        const bool refused = dll.WZDIAGGetPortIDs(&count, &port) == VORN_FAILURE;
        TerminateProcess(GetCurrentProcess(), !refused ? 2 : locksEntered != 0 ? 3 : 42);
    });
    ExitProcess(1);
}

TEST(HostDeathTest, ACallAfterOurDetachAtProcessExitFailsWithoutEnteringALock)
{
    EXPECT_EXIT(ExitWithANeighbourThatCallsUs(), testing::ExitedWithCode(42), "");
}
} // namespace
