#include "ServerFixture.h"

#include <future>

namespace
{
TEST_F(Server, NeedsAWorkerForEveryCommand)
{
    EXPECT_FALSE(server.StartThread());
    EXPECT_FALSE(server.Connect(L""));
    EXPECT_TRUE(server.IsPortOpen());
    EXPECT_TRUE(server.Disconnect());
    EXPECT_FALSE(server.IsPortOpen());

    EXPECT_TRUE(server.StopThread());
    EXPECT_TRUE(server.StopThread());
    EXPECT_FALSE(server.Connect(cCable::kHostPort));
    EXPECT_EQ(server.SendRequest(sTrackedRequest({1})), 0u);
}

TEST_F(Server, ConfiguresTheLineAndLeavesThePortOpenWhenThatFails)
{
    DCB line{};
    ASSERT_TRUE(GetCommState(server.PortHandle(), &line));
    line.fOutX = line.fInX = TRUE;
    line.BaudRate = 19200;
    ASSERT_TRUE(SetCommState(server.PortHandle(), &line));

    server.onConfigure = [] { return false; };
    EXPECT_FALSE(server.Connect(cCable::kHostPort));
    EXPECT_TRUE(server.IsPortOpen());

    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommState(server.PortHandle(), &line) && GetCommTimeouts(server.PortHandle(), &timeouts));
    EXPECT_FALSE(line.fOutX || line.fInX);
    EXPECT_EQ(line.BaudRate, 19200u);
    EXPECT_EQ(timeouts.ReadIntervalTimeout, 2u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 1000u);
}

// Wine lets a second open of a port through, whatever the first one asked for.
std::atomic<DWORD> sharingAskedFor = MAXDWORD;

HANDLE WINAPI NoteSharing(const wchar_t*, DWORD, DWORD sharing, SECURITY_ATTRIBUTES*, DWORD, DWORD, HANDLE)
{
    sharingAskedFor = sharing;
    return INVALID_HANDLE_VALUE;
}

TEST_F(Server, SharesThePortWithNobody)
{
    const cImportPatch patch("CreateFileW", NoteSharing);
    EXPECT_FALSE(server.Connect(cCable::kHostPort));
    EXPECT_EQ(sharingAskedFor, 0u);
}

TEST_F(Server, ARestartedWorkerForgetsTheQueueAndGoesOnWithTheOpenPort)
{
    cSimulatedModem modem(Echo);
    ExpectARequestIsAnswered();
    sTrackedRequest dropped({1}), later({2});
    dropped.initialDelayMs = 1500;
    later.initialDelayMs = 1600;
    server.SendRequest(dropped);

    EXPECT_TRUE(server.StopThread());
    EXPECT_EQ(server.GetLog().GetCount(), 0u);
    EXPECT_EQ(dropped.GetSharedBuffer().use_count(), 2);
    ASSERT_TRUE(server.StartThread());
    server.SendRequest(later);
    EXPECT_THAT(later.Reports(2), ElementsAre(Pair(PN_SENT, _), Pair(PN_RESPONSE, _)));
}

TEST_F(Server, AWriteCutOffByAReopenFailsItsRequestAndFreesTheLine)
{
    sTrackedRequest stuck({kStreamedCode});
    SendStuck(stuck);
    ASSERT_TRUE(server.Connect(cCable::kHostPort));
    EXPECT_THAT(stuck.Reports(1), ElementsAre(Pair(PN_FAILED, 0)));

    cSimulatedModem modem(Echo);
    ExpectARequestIsAnswered();
}

TEST_F(Server, ARequestTriedWhileDisconnectedDoesNotSpoilTheNextConnection)
{
    cSimulatedModem modem(Echo);
    ASSERT_TRUE(server.Disconnect());
    const sTrackedRequest request({1});
    server.SendRequest(request);
    EXPECT_THAT(request.Reports(1), ElementsAre(Pair(PN_FAILED, 0)));

    ASSERT_TRUE(server.Connect(cCable::kHostPort));
    ExpectARequestIsAnswered();
}

TEST_F(Server, HalfAFrameFromOneConnectionDoesNotSpoilTheFirstOfTheNext)
{
    cSimulatedModem modem(Echo);
    modem.SendRaw(Joined({Framed(Bytes{kStreamedCode}), {0x10, 0x7D}}));
    ASSERT_TRUE(Eventually([&] { return server.GetLog().GetCount() == 1; }));

    ASSERT_TRUE(server.Disconnect());
    ASSERT_TRUE(server.Connect(cCable::kHostPort));
    ExpectARequestIsAnswered();
}

std::atomic<unsigned> failedReads;
LPOVERLAPPED_COMPLETION_ROUTINE readRoutine;

void CALLBACK CompleteAsBroken(ULONG_PTR block)
{
    ++failedReads;
    readRoutine(ERROR_BROKEN_PIPE, 0, reinterpret_cast<OVERLAPPED*>(block));
}

BOOL WINAPI BrokenRead(HANDLE, void*, DWORD, OVERLAPPED* block, LPOVERLAPPED_COMPLETION_ROUTINE routine)
{
    readRoutine = routine;
    return QueueUserAPC(CompleteAsBroken, GetCurrentThread(), reinterpret_cast<ULONG_PTR>(block)) != 0;
}

BOOL WINAPI RefusedRead(HANDLE, void*, DWORD, OVERLAPPED*, LPOVERLAPPED_COMPLETION_ROUTINE)
{
    ++failedReads;
    return FALSE;
}

TEST_F(Server, PacesReadsThatKeepFailingOrBeingRefusedAndResumesWhenTheyWork)
{
    cSimulatedModem modem(Echo);
    for (const auto read : {BrokenRead, RefusedRead})
    {
        {
            failedReads = 0;
            const cImportPatch patch("ReadFileEx", read);
            const ULONGLONG start = GetTickCount64();
            modem.Send(Bytes{kStreamedCode});

            // The stream of commands keeps the worker's wait from ever timing out.
            ASSERT_TRUE(Eventually([&] { return !server.CancelRequest(0) && failedReads >= 7; }));
            EXPECT_GE(GetTickCount64() - start, 400u);
        }
        ExpectARequestIsAnswered();
    }
}

TEST_F(Server, ACallerSeesOnlyItsOwnCommandAfterAnotherHasTimedOut)
{
    ASSERT_TRUE(server.Disconnect());
    server.onConfigure = [this] {
        gate.Pass();
        return true;
    };
    EXPECT_FALSE(server.Connect(cCable::kHostPort));
    gate.Open();

    for (int i = 0; i < 20; ++i)
    {
        sTrackedRequest request({1});
        request.initialDelayMs = kPatienceMs;
        EXPECT_TRUE(server.CancelRequest(server.SendRequest(request)));
    }
    EXPECT_FALSE(server.IsPortOpen());
}

// Holds up the worker as it takes its copy of a request.
struct cStallingSink final : cProtocolNotification
{
    cStallingSink(const sGate& stallAt, DWORD worker) : gate(stallAt), workerId(worker) {}
    std::unique_ptr<cProtocolNotification> Clone() const override
    {
        if (GetCurrentThreadId() == workerId)
            gate.Pass();
        return std::make_unique<cStallingSink>(*this);
    }
    void Notify(eProtocolNotification, uint32_t, uint32_t) override {}

    const sGate& gate;
    DWORD workerId;
};

TEST_F(Server, ARequestWhoseCallerGaveUpIsNeverSent)
{
    cSimulatedModem modem(Echo);
    {
        sProtocolRequest request(MakeSharedBuffer(Bytes{1}, SBT_REQUEST));
        request.notification = std::make_unique<cStallingSink>(gate, server.workerId);
        EXPECT_EQ(server.SendRequest(request), 0u);
    }
    gate.Open();
    ExpectARequestIsAnswered();
    EXPECT_EQ(modem.Requests().size(), 1u);
}

TEST_F(Server, ACommandFailsWithoutTheLongWaitWhenTheWorkerDies)
{
    server.onConfigure = [this] {
        gate.Pass();
        return true;
    };
    const ULONGLONG start = GetTickCount64();
    auto connecting = std::async(std::launch::async, [this] { return server.Connect(cCable::kHostPort); });
    ASSERT_TRUE(gate.WasReached());
    ASSERT_TRUE(TerminateThread(cHandle(OpenThread(THREAD_TERMINATE, FALSE, server.workerId)).Get(), 0));

    EXPECT_FALSE(connecting.get());
    EXPECT_FALSE(server.Disconnect());
    EXPECT_TRUE(server.StopThread());
    EXPECT_LT(GetTickCount64() - start, 9000u);
}

// Holds the worker in the middle of unframing, where it copies a packet, until it is told to exit.
constexpr size_t kTelltaleSize = 777;
const sGate* unframingGate;

void* HoldWorker(size_t size)
{
    if (size == kTelltaleSize)
        unframingGate->Pass();
    return RealFunction<decltype(HoldWorker)>(L"msvcrt", "malloc")(size);
}

BOOL WINAPI ReleaseWorker(HANDLE event)
{
    const auto setEvent = RealFunction<decltype(ReleaseWorker)>(L"kernel32", "SetEvent");
    return setEvent(event) && setEvent(unframingGate->opened.Get());
}

TEST_F(Server, StopsItsWorkerBeforeItsLayersGoAndFreesTheCurrentRequest)
{
    ASSERT_TRUE(server.Disconnect());
    cSimulatedModem modem;
    auto doomed = std::make_unique<cDiagProtocolServer>();
    const sTrackedRequest request({1});
    ASSERT_TRUE(doomed->StartThread() && doomed->Connect(cCable::kHostPort));
    doomed->SendRequest(request);
    request.Reports(1);

    unframingGate = &gate;
    const Bytes frame = Framed(Bytes(kTelltaleSize, kStreamedCode));
    const cImportPatch hold("malloc", HoldWorker);
    modem.SendRaw(frame);
    ASSERT_TRUE(gate.WasReached());
    const cImportPatch release("SetEvent", ReleaseWorker);
    doomed.reset();
    EXPECT_EQ(request.GetSharedBuffer().use_count(), 2);
}
} // namespace
