/*
 * Puts the connected library under strain: line noise, a pulled cable, many reading threads,
 * repeated connections and failing allocations. The tests drive the simulated modem and the
 * getters together, then check that records are whole, that counts of blocks and handles settle,
 * and that the library recovers. Where imports are patched, the patch is local to its test and
 * ends with it.
 */
#include "HostFixture.h"
#include "ProcessWatch.h"

#include <random>

namespace
{
TEST_F(HostConnected, GetsOverLineNoiseAndAnEndlessFrame)
{
    // A fixed seed, so that the same noise comes on each run.
    std::minstd_rand random(1);
    Bytes noise(20000);
    std::ranges::generate(noise, [&] { return static_cast<uint8_t>(random() >> 8); });

    // The second garbage is 40960 bytes without a flag, more than the unframer's buffer of 32384
    // holds.
    for (const Bytes& garbage : {noise, Bytes(40 * 1024, 0x10)})
    {
        // Without a flag of its own, the garbage takes the frame that follows it along.
        ASSERT_TRUE(modem->SendRaw(Joined({garbage, Framed(Bytes(sSectorLog()))})));
        // This log comes after the sector log, so once it is decoded the absence of the sector
        // record below means that its frame was dropped, not that it is still on its way.
        EXPECT_TRUE(DecodesALog());
        EXPECT_TRUE(AnswersARequest());
        EXPECT_FALSE(Get(dll.GetLastEVDOSectorInfo));
    }
}

std::atomic<unsigned> readsStarted;

BOOL WINAPI CountReads(HANDLE port, void* block, DWORD size, OVERLAPPED* control,
                       LPOVERLAPPED_COMPLETION_ROUTINE done)
{
    // Counts before the call, so that reads which fail at once are counted too.
    ++readsStarted;
    return ReadFileEx(port, block, size, control, done);
}

TEST_F(HostConnected, IdlesWhenTheCableIsPulledAndConnectsAgainLater)
{
    const cImportPatch patch("ReadFileEx", CountReads, dll.module.Get());
    cable.Pull();
    modem.reset();
    EXPECT_FALSE(AnswersARequest());
    EXPECT_FALSE(Get(dll.GetEVDOStatus));

    const unsigned before = readsStarted;
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(Eventually([&] { return readsStarted > before + 10; }));
    // Eleven more reads in no less than 700 ms are about 64 ms apart: the library waits between
    // its attempts instead of spinning.
    EXPECT_GE(GetTickCount64() - start, 700u);
    EXPECT_EQ(dll.WZDIAGDisconnect(), 0u);

    cable.Plug();
    modem.emplace(Answer);
    ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
    EXPECT_TRUE(AnswersARequest());
    EXPECT_TRUE(DecodesALog());
}

TEST_F(HostConnected, SixteenThreadsNeverSeeATornRecord)
{
    // Every field that is checked carries the number of its packet.
    modem->SetResponder([next = std::make_shared<unsigned>()](const Bytes& request) {
        // Numbers run from 0 to 199, so they survive in a one-byte field. The counter is shared
        // because a copied responder has to go on counting from the same place.
        const unsigned n = ++*next % 200;
        return request[0] == 0x63 ? sStatusReply{n, n, n, n, n, n, n, n} : Answer(request);
    });
    unsigned n = 0;
    const cStream stream(
        *modem,
        [&] {
            n = n % 200 + 1;
            return std::vector<Bytes>{
                sSessionLog{n, n, n, n, n, n, n, n, n, Bytes(16, static_cast<uint8_t>(n))},
                sPilotSetsLog{n, 1, {{1, n, n}, {2, n, n}, {3, n, n}}, {}, {}}};
        },
        1);
    // The pilot log is the second of each pair, so once it has been decoded the session record is
    // there as well, and value() in the readers has something to return.
    ASSERT_TRUE(Eventually([&] { return !Get(dll.GetLastEVDOPilotInfo).empty(); }));

    std::atomic<unsigned> replies = 0, changes = 0;
    const auto read = [&](std::stop_token stop, bool asksTheModem) {
        for (unsigned last = 0; !stop.stop_requested(); std::this_thread::yield())
        {
            const sEVDOSessionAttemptInfo s = Get(dll.GetLastEVDOSessionAttemptInfo).value();
            // The number sits in fields from different places in the record, up to the last byte
            // of the UATI, so a copy made halfway through an update would hold two different
            // numbers.
            ASSERT_TRUE(s.rati == s.transactionId && s.rati == s.attemptsCount && s.rati == s.fullUATI[15]);
            changes += std::exchange(last, s.transactionId) != s.transactionId;

            const auto pilots = Get(dll.GetLastEVDOPilotInfo);
            ASSERT_EQ(pilots.size(), 3u);
            ASSERT_TRUE(pilots[0].channel == pilots[2].macIndex &&
                        pilots[0].timestamp == pilots[2].timestamp);

            // Only half of the threads send requests; the rest read the cache without pause.
            if (const auto status = asksTheModem ? Get(dll.GetCDMAStatus) : std::nullopt)
            {
                ASSERT_TRUE(status->version == 1 && status->systemId == status->callProcessingSubstate);
                ++replies;
            }
        }
    };
    // Declared last, so the threads are stopped and joined before the counters they use go away.
    std::vector<std::jthread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back(read, i % 2 == 0);
    // Enough replies and changes of record for reads to meet updates; a failure in a thread ends
    // the wait early.
    EXPECT_TRUE(Eventually([&] { return (replies >= 200 && changes >= 4000) || HasFailure(); }));
}

TEST_F(Host, FiftyConnectionsUnderTrafficLeakNothingAndCarryNothingOver)
{
    modem.reset();
    const cLiveModem live;
    const cHeapWatch heap(dll.module.Get());
    const auto connectOnce = [&] {
        ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
        ASSERT_TRUE(Eventually([&] { return Get(dll.GetLastEVDODataRateInfo).has_value(); }));
        ASSERT_TRUE(AnswersARequest());
        ASSERT_EQ(dll.WZDIAGDisconnect(), 0u);
        ASSERT_EQ(CachedRecordCount(), 0u);
    };

    // The first connection stays for the polls, so that every packet's tree has been built.
    ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
    ASSERT_TRUE(Eventually(
        [&] { return Get(dll.GetLastEVDOSessionAttemptInfo) && Get(dll.GetLastEVDODataRateInfo); }));
    ASSERT_TRUE(AnswersARequest());
    ASSERT_EQ(dll.WZDIAGDisconnect(), 0u);
    const long blocks = heap.blocksInUse;
    const unsigned handles = OpenHandleCount();

    // A failed ASSERT in connectOnce leaves only the lambda, so the loop has to look for the
    // failure itself.
    for (int i = 0; i < 50 && !HasFailure(); ++i)
        connectOnce();
    EXPECT_EQ(heap.blocksInUse, blocks);

    // A mutex of the test program's own runtime makes an event, once, when it is first contended.
    EXPECT_LT(OpenHandleCount(), handles + 10);
}

TEST_F(Host, ExhaustedMemoryAtAnyPointFailsAtMostThatCall)
{
    const cHeapWatch heap(dll.module.Get());
    uint8_t count = 1, port = 0;
    // Fails the first, fourth and 501st allocation; the last of these shows that a single call
    // makes more than 500.
    for (const long allocations : {0, 3, 500})
    {
        heap.untilFailure = allocations;
        EXPECT_EQ(dll.WZDIAGGetPortIDs(&count, &port), 1u);
    }
    ASSERT_EQ(dll.WZDIAGConnect(kPort), 0u);
    ASSERT_TRUE(AnswersARequest());
    ASSERT_EQ(dll.WZDIAGDisconnect(), 0u);

    // Fails the first allocation of a session, then the second, and so on until a session needs no more.
    for (long allocations = 0; heap.untilFailure < 0; ++allocations)
    {
        SCOPED_TRACE(allocations);
        heap.untilFailure = allocations;
        // One of the two calls may be the one that the failure costs; the other has to succeed.
        ASSERT_TRUE(dll.WZDIAGConnect(kPort) == 0 || dll.WZDIAGConnect(kPort) == 0);
        ASSERT_TRUE(Eventually([&] { return AnswersARequest(); }));
        ASSERT_TRUE(dll.WZDIAGDisconnect() == 0 || dll.WZDIAGDisconnect() == 0);
    }
    // The counter is static and outlives this watch, so left at 0 or more it would fail an
    // allocation under the next one.
    heap.untilFailure = -1;
}
} // namespace
