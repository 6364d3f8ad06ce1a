#include "ServerFixture.h"

namespace
{
TEST_F(Server, LogsEveryFrameAndReportsTheIndexesOfTheRequestAndItsResponse)
{
    cSimulatedModem modem;
    modem.Send(Bytes{0x63});
    ASSERT_TRUE(Eventually([&] { return server.GetLog().GetCount() == 1; }));

    const sTrackedRequest request({0x1D, 0x7E});
    ASSERT_NE(server.SendRequest(request), 0u);
    EXPECT_THAT(modem.Requests(1), ElementsAre(Bytes{0x1D, 0x7E}));
    ASSERT_THAT(request.Reports(1), ElementsAre(Pair(PN_SENT, 1)));
    modem.Send(LogPacket(0x1069, {1}));
    ASSERT_TRUE(Eventually([&] { return server.GetLog().GetCount() == 3; }));
    modem.Send(Bytes{0x13, 0x1D});

    EXPECT_THAT(request.Reports(2), ElementsAre(Pair(PN_SENT, 1), Pair(PN_RESPONSE, 3)));
    EXPECT_TRUE(server.GetLog().Get(1).IsOfType(SBT_REQUEST));
    EXPECT_EQ(Logged(1), (Bytes{0x1D, 0x7E}));
    EXPECT_EQ(Logged(3), (Bytes{0x13, 0x1D}));
}

TEST_F(Server, TakesOnlyAnErrorOrAFrameWithTheRequestsCodesAsTheResponse)
{
    const Bytes secondVersion = cPacketWriter().U8(0x80).U8(5).U16(8);
    const struct
    {
        Bytes request;
        std::vector<Bytes> strays;
        Bytes response;
    } cases[] = {
        {{0x1D, 1}, {{0x63}, SubsystemPacket(5, 8)}, {0x1D, 2}},
        {SubsystemPacket(5, 8),
         {SubsystemPacket(15, 8), SubsystemPacket(5, 9), SubsystemPacket(5, 0x108),
          Resized(SubsystemPacket(5, 8), 3), sSubsystemV2Response{5, 8}},
         SubsystemPacket(5, 8, {1})},
        {secondVersion,
         {sSubsystemV2Response{5, 9}, sSubsystemV2Response{5, 8, 0, 1, 1}, SubsystemPacket(5, 8)},
         sSubsystemV2Response{5, 8}},
        {SubsystemPacket(5, 8), {{0x1D}}, {0x18}},
    };

    cSimulatedModem modem;
    for (const auto& [packet, strays, response] : cases)
    {
        const sTrackedRequest request(packet);
        server.SendRequest(request);
        uint32_t logged = request.Reports(1).at(0).second + 1;
        for (const Bytes& stray : strays)
        {
            modem.Send(stray);
            ++logged;
            ASSERT_TRUE(Eventually([&] { return server.GetLog().GetCount() == logged; }));
        }
        modem.Send(response);
        ASSERT_THAT(request.Reports(2), ElementsAre(Pair(PN_SENT, _), Pair(PN_RESPONSE, logged)))
            << testing::PrintToString(packet);
    }
}

TEST_F(Server, RefusesWhatIsNotAValidRequestFrame)
{
    EXPECT_EQ(server.SendRequest(sProtocolRequest(MakeSharedBuffer(Bytes{1}, SBT_RECEIVED))), 0u);
    EXPECT_EQ(server.SendRequest(sProtocolRequest(nullptr)), 0u);
    EXPECT_FALSE(server.CancelRequest(12345));
}

TEST_F(Server, RepeatsAfterATimeOutAndAfterAFailureUntilTheSendsAreUsedUp)
{
    sTrackedRequest unanswered({1}), unframeable(Bytes(9000, 0x7E)), once({2});
    unanswered.responseTimeoutMs = 200;
    unanswered.repeatCount = unframeable.repeatCount = 2;
    once.repeatCount = 0;
    once.noResponse = true;
    const uint32_t ids[] = {server.SendRequest(unanswered), server.SendRequest(unframeable),
                            server.SendRequest(once)};

    EXPECT_THAT(unanswered.Reports(4),
                ElementsAre(Pair(PN_SENT, _), Pair(PN_TIMEOUT, 0), Pair(PN_SENT, _), Pair(PN_TIMEOUT, 0)));
    EXPECT_THAT(unframeable.Reports(2), ElementsAre(Pair(PN_FAILED, 0), Pair(PN_FAILED, 0)));
    EXPECT_THAT(once.Reports(1), ElementsAre(Pair(PN_SENT, _)));
    EXPECT_GE(server.GetLog().Get(unanswered.Reports().at(2).second).GetTime(),
              server.GetLog().Get(0).GetTime() + 250 * kFileTimePerMs); // the time-out and the interval
    for (const uint32_t id : ids)
        EXPECT_FALSE(server.CancelRequest(id));
}

TEST_F(Server, RepeatsForEverAtItsIntervalUntilCancelled)
{
    cSimulatedModem modem(Echo);
    sTrackedRequest request({1});
    request.repeatCount = sProtocolRequest::kRepeatForEver;
    request.initialDelayMs = 200;
    request.repeatIntervalMs = 50;
    const FileTime start = SystemTimeNow();
    const uint32_t id = server.SendRequest(request);

    ASSERT_GE(request.Reports(8).size(), 8u);
    EXPECT_TRUE(server.CancelRequest(id));
    EXPECT_FALSE(server.CancelRequest(id));
    EXPECT_GE(server.GetLog().Get(0).GetTime(), start + 180 * kFileTimePerMs);
    EXPECT_GE(server.GetLog().Get(2).GetTime(), server.GetLog().Get(1).GetTime() + 30 * kFileTimePerMs);
}

TEST_F(Server, SendsOneRequestAtATimeAndTheNextAsSoonAsOneIsCancelled)
{
    cSimulatedModem modem;
    sTrackedRequest first({1}), second({2}), third({3}), fourth({4});
    third.noResponse = true;
    const uint32_t firstId = server.SendRequest(first);
    const uint32_t secondId = server.SendRequest(second);
    server.SendRequest(third);
    server.SendRequest(fourth);
    first.Reports(1);

    EXPECT_TRUE(server.CancelRequest(secondId));
    EXPECT_TRUE(server.CancelRequest(firstId));
    EXPECT_THAT(modem.Requests(3), ElementsAre(Bytes{1}, Bytes{3}, Bytes{4}));
    EXPECT_THAT(first.Reports(), ElementsAre(Pair(PN_SENT, 0), Pair(PN_TIMEOUT, 995)));
    EXPECT_THAT(second.Reports(), ElementsAre());

    fourth.Reports(1);
    EXPECT_TRUE(server.Disconnect());
    EXPECT_THAT(fourth.Reports(), ElementsAre(Pair(PN_SENT, 2), Pair(PN_TIMEOUT, 995)));
}

TEST_F(Server, WritesABulkPayloadUnframedInChunks)
{
    cSimulatedModem modem;
    Bytes payload(0x80001);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i % 251);
    sTrackedRequest whole({1}), exact({2});
    whole.noResponse = exact.noResponse = true;
    whole.bulkPayload = payload;
    exact.bulkPayload = ByteSpan(payload).first(0x40000);
    exact.repeatCount = 2;
    server.SendRequest(whole);
    server.SendRequest(exact);

    EXPECT_THAT(whole.Reports(4), ElementsAre(Pair(PN_PROGRESS, 0x40000), Pair(PN_PROGRESS, 0x40000),
                                              Pair(PN_PROGRESS, 1), Pair(PN_SENT, 0)));
    EXPECT_THAT(exact.Reports(4), ElementsAre(Pair(PN_PROGRESS, 0x40000), Pair(PN_SENT, 1),
                                              Pair(PN_PROGRESS, 0x40000), Pair(PN_SENT, 2)));
    const Bytes repeated = Joined({Framed(Bytes{2}), ToBytes(exact.bulkPayload)});
    const Bytes expected = Joined({Framed(Bytes{1}), payload, repeated, repeated});
    EXPECT_TRUE(modem.RawBytes(expected.size()) == expected);
}

TEST_F(Server, WritesTheRequestsOwnBytesWhenTheLayerDoesNotEncode)
{
    cSimulatedModem modem;
    server.framing = false;
    server.SendRequest(sTrackedRequest({0x7E, 0x7D}));
    EXPECT_EQ(modem.RawBytes(2), (Bytes{0x7E, 0x7D}));
}

// A driver that takes each write and ends it when and how the test says.
class cHeldWrites
{
public:
    static bool HasOne()
    {
        return Eventually([] { return s_block != nullptr; });
    }

    static void Complete(DWORD workerId, DWORD error, DWORD bytesMissing)
    {
        s_error = error;
        s_size -= bytesMissing;
        QueueUserAPC([](ULONG_PTR block)
                         WINAPI { s_routine(s_error, s_size, reinterpret_cast<OVERLAPPED*>(block)); },
                     cHandle(OpenThread(THREAD_SET_CONTEXT, FALSE, workerId)).Get(),
                     reinterpret_cast<ULONG_PTR>(s_block.exchange(nullptr)));
    }

private:
    static BOOL WINAPI Hold(HANDLE, const void*, DWORD size, OVERLAPPED* block,
                            LPOVERLAPPED_COMPLETION_ROUTINE routine)
    {
        s_size = size;
        s_routine = routine;
        s_block = block;
        return TRUE;
    }

    static inline DWORD s_size, s_error;
    static inline LPOVERLAPPED_COMPLETION_ROUTINE s_routine;
    static inline std::atomic<OVERLAPPED*> s_block;
    cImportPatch m_patch{"WriteFileEx", Hold};
};

TEST_F(Server, AWriteThatFailsOrFallsShortFailsItsRequestEvenIfAReplyCameMeanwhile)
{
    cSimulatedModem modem;
    const cHeldWrites writes;
    for (const auto& [error, bytesMissing] :
         {std::pair<DWORD, DWORD>{ERROR_GEN_FAILURE, 0}, {ERROR_SUCCESS, 1}})
    {
        sTrackedRequest request({1});
        server.SendRequest(request);
        ASSERT_TRUE(writes.HasOne());
        const uint32_t logged = server.GetLog().GetCount();
        modem.Send(Bytes{1});
        ASSERT_TRUE(Eventually([&] { return server.GetLog().GetCount() > logged; }));

        writes.Complete(server.workerId, error, bytesMissing);
        ASSERT_THAT(request.Reports(1), ElementsAre(Pair(PN_FAILED, 0)));
    }
}

TEST_F(Server, KeepsACancelledRequestsBytesUntilItsWriteHasEnded)
{
    const cHeldWrites writes;
    server.framing = false;
    const sTrackedRequest request({1});
    const SharedBufferPtr bytes = request.GetSharedBuffer();
    const long ourOwn = bytes.use_count();
    const uint32_t id = server.SendRequest(request);
    ASSERT_TRUE(writes.HasOne());

    ASSERT_TRUE(server.CancelRequest(id));
    EXPECT_GT(bytes.use_count(), ourOwn);
    writes.Complete(server.workerId, ERROR_OPERATION_ABORTED, 1);
    EXPECT_TRUE(Eventually([&] { return bytes.use_count() == ourOwn; }));
}

TEST_F(Server, CancellingCutsTheWriteShort)
{
    sTrackedRequest stuck({kStreamedCode});
    ASSERT_TRUE(server.CancelRequest(SendStuck(stuck)));

    cSimulatedModem modem(Echo);
    ExpectARequestIsAnswered();
    EXPECT_LT(modem.RawBytes().size(), 0x40000u);
}

template <typename Argument>
BOOL WINAPI Ignore(HANDLE, Argument)
{
    return TRUE;
}

TEST_F(Server, ARequestThatWaitsBehindACancelledWriteStillGoesOut)
{
    sTrackedRequest stuck({kStreamedCode}), next({2});
    const uint32_t id = SendStuck(stuck);
    server.SendRequest(next);
    {
        // A driver that is slow to give the write up.
        const cImportPatch purge("PurgeComm", Ignore<DWORD>);
        const cImportPatch cancel("CancelIoEx", Ignore<OVERLAPPED*>);
        EXPECT_TRUE(server.CancelRequest(id));
    }
    EXPECT_THAT(stuck.Reports(), ElementsAre(Pair(PN_FAILED, 995)));

    cSimulatedModem modem(Echo);
    EXPECT_THAT(next.Reports(2), ElementsAre(Pair(PN_SENT, _), Pair(PN_RESPONSE, _)));
}

TEST_F(Server, AnAbortIndicationFailsTheCurrentRequestOnly)
{
    cSimulatedModem modem([](const Bytes& request) { return request[0] == 1 ? Bytes{kAbortCode} : request; });
    const sTrackedRequest request({1});
    server.SendRequest(request);
    EXPECT_THAT(request.Reports(2), ElementsAre(Pair(PN_SENT, 0), Pair(PN_FAILED, 0)));
    ExpectARequestIsAnswered();
}

BOOL WINAPI ExpireJustBeforeTheFirstCancel(HANDLE timer)
{
    static bool expired = false;
    const LARGE_INTEGER longAgo{{1, 0}};
    return std::exchange(expired, true) || SetWaitableTimer(timer, &longAgo, 0, nullptr, nullptr, FALSE);
}

TEST_F(Server, AnEarlierRequestsExpiredTimerDoesNotEndTheNextOne)
{
    cSimulatedModem modem;
    sTrackedRequest first({1}), second({2});
    second.bulkPayload = hugePayload;
    second.noResponse = true;
    server.SendRequest(first);
    server.SendRequest(second);
    first.Reports(1);
    const cImportPatch patch("CancelWaitableTimer", ExpireJustBeforeTheFirstCancel);
    modem.Send(Bytes{1});

    EXPECT_THAT(second.Reports(1).at(0), Pair(PN_PROGRESS, _));
    EXPECT_THAT(second.Reports(5).back(), Pair(PN_SENT, _));
}

BOOL WINAPI FailRelativeTimers(HANDLE timer, const LARGE_INTEGER* due, LONG, PTIMERAPCROUTINE, void*, BOOL)
{
    if (due->QuadPart > 0)
        return SetWaitableTimerEx(timer, due, 0, nullptr, nullptr, nullptr, 0);
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return FALSE;
}

TEST_F(Server, ReportsWhyTheResponseTimerDidNotStart)
{
    const cImportPatch patch("SetWaitableTimer", FailRelativeTimers);
    const sTrackedRequest request({1});
    server.SendRequest(request);
    EXPECT_THAT(request.Reports(2), ElementsAre(Pair(PN_SENT, 0), Pair(PN_TIMEOUT, ERROR_NOT_ENOUGH_QUOTA)));
}

void WINAPI AnHourAhead(FILETIME* time)
{
    RealFunction<decltype(GetSystemTimeAsFileTime)>(L"kernel32", "GetSystemTimeAsFileTime")(time);
    time->dwHighDateTime += 9;
}

TEST_F(Server, QueuedRequestsFallDueInIdOrderWhenTheClockIsSetBack)
{
    cSimulatedModem modem(Echo);
    sTrackedRequest first({1}), second({2});
    first.initialDelayMs = 600000;
    {
        const cImportPatch patch("GetSystemTimeAsFileTime", AnHourAhead);
        server.SendRequest(first);
        server.SendRequest(second);
        EXPECT_THAT(second.Reports(), ElementsAre());
    }
    EXPECT_THAT(modem.Requests(2), ElementsAre(Bytes{1}, Bytes{2}));
}
} // namespace
