/*
 * Checks the records that the library's getters hand to a caller, byte for byte, against what a
 * simulated modem sent. A test gives cExpected the pieces of a record in layout order, and From
 * calls the getter on marked raw memory and checks the pieces one after another. Some records come
 * from a request made during the call, others from logs that were sent earlier and cached. The
 * later tests turn to bad arguments and to wrong or late replies, where a call must fail and leave
 * the caller's memory alone.
 */
#include "Clock.h"
#include "HostFixture.h"

#include <bit>
#include <cmath>

namespace
{
constexpr uint8_t kUnwritten = 0xCC;

// A caller's memory, knowing nothing of the header's structs: a version byte, then bytes that show a write.
Bytes Memory(uint8_t version = 1)
{
    // Far larger than the records tested here, so that a write past a record's end still lands in
    // this buffer, where it can be seen.
    Bytes memory(400, kUnwritten);
    memory[0] = version;
    return memory;
}

template <typename Record>
uint32_t Call(uint32_t(__stdcall* getter)(Record*), uint8_t* memory)
{
    return getter(reinterpret_cast<Record*>(memory));
}

// For getters that fill an array: count goes in as the room for two pilots, and must still be 2
// afterwards, whether the call succeeds or fails.
template <typename Pilot>
uint32_t Call(uint32_t(__stdcall* getter)(uint8_t*, Pilot*), uint8_t* memory)
{
    uint8_t count = 2;
    const uint32_t result = getter(&count, reinterpret_cast<Pilot*>(memory));
    EXPECT_EQ(count, 2);
    return result;
}

// The bytes that a getter should write. Time stamps and computed doubles are compared within a tolerance.
class cExpected
{
public:
    cExpected& Version() { return Exactly(cPacketWriter().U8(1)); }

    cExpected& Exactly(const Bytes& bytes)
    {
        // The bytes are captured by value because the check runs later, in From, and may by then
        // belong to a copy of this object.
        return Add(bytes.size(), [bytes](ByteSpan actual) { EXPECT_EQ(ToBytes(actual), bytes); });
    }

    // Expects the version byte and then the eight-byte stamp, nine bytes together.
    cExpected& StampedSince(FileTime start)
    {
        return Version().Add(8, [start](ByteSpan actual) {
            // The shift drops the fraction of a 12500-tick unit, so the result can lie up to 12499
            // ticks before the real time. That is why the lower bound gets one unit of slack and
            // the upper bound needs none.
            const FileTime stamp = 119604384000000000 + (ReadLE<uint64_t>(actual, 0) >> 16) * 12500;
            EXPECT_GE(stamp + 12500, start);
            EXPECT_LE(stamp, SystemTimeNow());
        });
    }

    cExpected& Doubles(std::initializer_list<double> values)
    {
        for (const double value : values)
            Add(8, [value](ByteSpan actual) {
                EXPECT_NEAR(std::bit_cast<double>(ReadLE<uint64_t>(actual, 0)), value, 0.0005);
            });
        return *this;
    }

    // Walks through the pieces, each taking its size off the front of the memory. For
    // GetCDMAStatus they are 1, 4 and 6 bytes, so the other 389 of the 400 must still be 0xCC,
    // which shows that the record is not longer than expected.
    template <typename Getter>
    void From(Getter getter, const char* name) const
    {
        SCOPED_TRACE(name);
        Bytes memory = Memory();
        ASSERT_EQ(Call(getter, memory.data()), 0u);
        ByteSpan rest = memory;
        for (const auto& [size, check] : m_pieces)
        {
            check(rest.first(size));
            rest = rest.subspan(size);
        }
        EXPECT_THAT(ToBytes(rest), testing::Each(kUnwritten));
    }

private:
    cExpected& Add(size_t size, std::function<void(ByteSpan)> check)
    {
        m_pieces.emplace_back(size, std::move(check));
        return *this;
    }

    // Sizes and checks in the order of the record's layout; their order alone decides the offsets.
    std::vector<std::pair<size_t, std::function<void(ByteSpan)>>> m_pieces;
};

TEST_F(HostConnected, EachRequestGivesItsRecordAndTheModemSeesExactlyThose)
{
    using W = cPacketWriter;
    // The one record here without a version byte: the clock overwrites the 1 that Memory put
    // first.
    cExpected().Exactly(W().U64(sTimestampReply().clock)).From(dll.GetTimestamp, "time");
    cExpected().Version().Exactly({0x2A, 2}).From(dll.GetSlottedInfo, "slotted");
    cExpected()
        .Version()
        .Exactly(W().U16(4139).U16(65535))
        .Exactly({7, 6, 9, 1, 4, 3})
        .From(dll.GetCDMAStatus, "CDMA");
    cExpected()
        .Version()
        .Exactly(W().U32(3).U32(5).U32(4).U32(0xFFFFFFFF).U64(0x80000007).U8(3))
        .Exactly(W().U32(6).U32(7).U32(1).U32(8).U32(2))
        .From(dll.GetCallManagerInfo, "call manager");
    cExpected()
        .Version()
        .Exactly(W().U32(5).U32(3).U32(2).U32(4).U32(6).U32(7).U32(8).U32(0x89).U32(1))
        .From(dll.GetEVDOStatus, "EV-DO");
    // Disconnecting before the requests are compared makes the request that turns logging off the
    // last of them.
    ASSERT_EQ(dll.WZDIAGDisconnect(), 0u);

    Bytes setMask = W().U32(0x73).U32(3).U32(1).U32(800).Zeros(100);
    // The mask starts at offset 16 with one bit for each log code from 0x1000 up. Offset 29 is
    // byte 13, so bits 0 and 1 are items 104 and 105, codes 0x1068 and 0x1069; offset 67 with bit
    // 3 is item 408, code 0x119B.
    for (const auto& [offset, bits] :
         {std::pair{29u, 0x03}, {32u, 0x01}, {33u, 0x09}, {40u, 0x01}, {67u, 0x08}})
        setMask[offset] = static_cast<uint8_t>(bits);
    EXPECT_THAT(RequestsButPolls(),
                ElementsAre(setMask, Bytes{0x1D}, Bytes{0x00}, Bytes{0x63}, SubsystemPacket(15, 0),
                            SubsystemPacket(5, 8), LoggingOffRequest()));
}

TEST_F(HostConnected, EachLogGivesItsRecord)
{
    using W = cPacketWriter;
    // This getter succeeds even before a report, with zeros for the stamp and all the fields: 8 +
    // 6 + 40 = 54 bytes, as many as the filled record below has after its version.
    cExpected().Version().Exactly(Bytes(54)).From(dll.GetLastCDMARadioInfo, "before any report");
    EXPECT_EQ(CachedRecordCount(), 1u);

    // Taken before the first log is sent, as the lower bound for all the stamps.
    const FileTime start = SystemTimeNow();
    for (const auto& logs : {StreamedLogs(), OnDemandLogs()})
    {
        for (const Bytes& log : logs)
            modem->Send(log);
    }
    // From calls its getter just once, without retrying, so the logs have to be decoded before the
    // comparisons start.
    ASSERT_TRUE(Eventually([&] { return Get(dll.GetLastEVDOSessionAttemptInfo).has_value(); }));
    // Returns a copy of the pieces, since the temporary that StampedSince refers to ends with the
    // lambda.
    const auto stamped = [&] { return cExpected().StampedSince(start); };

    // A pilot takes 1 + 8 + 4 + 56 = 69 bytes. The second one's version byte, at offset 69, was
    // 0xCC before the call, so the library has to write it itself.
    stamped()
        .Exactly(W().U16(84).U8(0x02).U8(2))
        .Doubles({-7.8798, -13.1086, -50, -50, -50, -50, -6.7404})
        .StampedSince(start)
        .Exactly(W().U16(252).U8(0x04).U8(1))
        .Doubles({-14.8310, -50, -50, -50, -50, -50, -14.8310})
        .From(dll.GetLastCDMAPilotInfo, "CDMA pilots");
    stamped()
        .Exactly(W().U8(1).U8(0xFF).U16(1125).U16(0))
        .Doubles({-79.948, -200, -3.5, -6, 23})
        .From(dll.GetLastCDMARadioInfo, "CDMA radio");
    stamped().Exactly(W().U64(1).U64(8).U64(2).U64(8)).From(dll.GetLastCDMAFrameErrorRateInfo, "frames");
    stamped()
        .Exactly(sSectorLog().sectorId)
        .Exactly(W().U8(104).U8(18).U16(228))
        .From(dll.GetLastEVDOSectorInfo, "sector");
    stamped()
        .Exactly(W().U8(17).U32(1).U32(0x9A3F10C2).U16(412).U32(12).U32(2).U32(14).U16(228).U8(18))
        .Exactly(sSessionLog().uati)
        .From(dll.GetLastEVDOSessionAttemptInfo, "session");
    stamped()
        .Exactly({0, 1})
        .Doubles({-5, -3.25, 1.5, -8.25, -72.5, -76.25})
        .From(dll.GetLastEVDORadioInfo, "EV-DO radio");
    // Two pilots of 24 bytes fill 48; a third would overwrite the 0xCC after them.
    stamped()
        .Exactly(W().U16(60).U16(1150).U8(2).U8(8).U8(0xFF))
        .Doubles({-9.0309})
        .StampedSince(start)
        .Exactly(W().U16(228).U16(1175).U8(1).U8(2).U8(37))
        .Doubles({-2.4687})
        .From(dll.GetLastEVDOPilotInfo, "the first two of three EV-DO pilots");
    stamped().Doubles({0.78125, 0.024787, 0.002501}).From(dll.GetLastEVDOPacketErrorRateInfo, "error rate");
    stamped().Doubles({2073600, 64293.75, 7081.4438}).From(dll.GetLastEVDODataRateInfo, "data rate");
}

TEST_F(HostConnected, ABadArgumentFailsWithoutAWriteOrARequest)
{
    // With records in the cache, a getter that fails below does so for its argument and not for
    // want of data.
    for (const Bytes& log : StreamedLogs())
        modem->Send(log);
    modem->Send(Bytes(sSectorLog()));
    ASSERT_TRUE(DecodesALog());

    const auto check = [](auto... getters) {
        const auto checkOne = [](auto getter) {
            EXPECT_EQ(Call(getter, nullptr), 1u);
            // The versions on either side of the accepted 1. Comparing all 400 bytes shows that
            // nothing was written before the refusal.
            for (const uint8_t version : Bytes{0, 2})
            {
                Bytes memory = Memory(version);
                EXPECT_EQ(Call(getter, memory.data()), 1u);
                EXPECT_EQ(memory, Memory(version));
            }
        };
        (checkOne(getters), ...);
    };
    check(dll.GetCDMAStatus, dll.GetSlottedInfo, dll.GetCallManagerInfo, dll.GetEVDOStatus,
          dll.GetLastCDMARadioInfo, dll.GetLastCDMAFrameErrorRateInfo, dll.GetLastCDMAPilotInfo,
          dll.GetLastEVDOSectorInfo, dll.GetLastEVDOSessionAttemptInfo, dll.GetLastEVDORadioInfo,
          dll.GetLastEVDOPacketErrorRateInfo, dll.GetLastEVDODataRateInfo, dll.GetLastEVDOPilotInfo);

    // Here the other argument is good in the calls that take two, so that the count or the pointer
    // under test must cause the failure.
    uint8_t none = 0, one = 1, port = 0;
    auto pilot = Blank<sEVDOPilotInfo>();
    EXPECT_THAT((std::vector{dll.GetTimestamp(nullptr), dll.GetLastEVDOPilotInfo(&none, &pilot),
                             dll.GetLastEVDOPilotInfo(nullptr, &pilot), dll.WZDIAGGetPortIDs(&none, &port),
                             dll.WZDIAGGetPortIDs(nullptr, &port), dll.WZDIAGGetPortIDs(&one, nullptr),
                             dll.WZDIAGGetConnectedPortID(nullptr)}),
                testing::Each(1u));
    // The one request is the log mask sent on connecting; the refused calls added none.
    EXPECT_EQ(RequestsButPolls().size(), 1u);
}

TEST_F(HostConnected, OnlyTheWholeReplyToTheVeryRequestGivesARecord)
{
    const auto expectFailure = [&](auto getter, const Bytes& reply) {
        // Requests that start with 0x78 are echoed, so that the odd reply goes only to the others.
        // The reply is captured by value, as the responder stays in place after this lambda
        // returns.
        modem->SetResponder([reply](const Bytes& request) { return request[0] == 0x78 ? request : reply; });
        Bytes memory = Memory();
        EXPECT_EQ(Call(getter, memory.data()), 1u) << testing::PrintToString(reply);
        EXPECT_EQ(memory, Memory());
    };

    // With a good record in the cache, which must not stand in for the missing one.
    ASSERT_TRUE(Get(dll.GetCDMAStatus));
    expectFailure(dll.GetCDMAStatus, {});
    // An error code followed by the command byte of the request it refuses.
    expectFailure(dll.GetCDMAStatus, {0x13, 0x63});
    expectFailure(dll.GetCDMAStatus, Resized(sStatusReply(), 35));
    expectFailure(dll.GetEVDOStatus, Joined({{0x18}, sEVDOStateReply()}));
    // The right ids and a status of 0, but a payload too short for the record.
    expectFailure(dll.GetEVDOStatus, sSubsystemV2Response{5, 8, 0, 0, 0, Bytes(9)});

    // A late reply to another command, with items enough for any handler.
    expectFailure(dll.GetTimestamp, sCallManagerReply());
    expectFailure(dll.GetSlottedInfo, sCallManagerReply());
    expectFailure(dll.GetCDMAStatus, sCallManagerReply());
    expectFailure(dll.GetEVDOStatus, sCallManagerReply());
    // Proper answers again, to show that the failures above have not spoiled the connection.
    modem->SetResponder(Answer);
    EXPECT_TRUE(AnswersARequest());
}

TEST_F(HostConnected, ALateReplyFailsOnlyTheCallThatTimedOut)
{
    // The modem takes its time, so that each reply comes by itself while the next request is waiting.
    const auto late = std::make_shared<sGate>();
    modem->SetResponder([late](const Bytes& request) {
        if (request[0] == 0x63)
            late->Pass();
        Sleep(20);
        return Answer(request);
    });
    EXPECT_FALSE(Get(dll.GetCDMAStatus));
    // Lets the held reply out only after its call has given up, so that it arrives among the
    // requests of the first round.
    late->Open();

    // Were the late reply taken for the next answer, each call would get the reply meant for the
    // one before it, and the rounds would go on failing.
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_TRUE(AnswersARequest());
        EXPECT_TRUE(Get(dll.GetEVDOStatus));
        EXPECT_TRUE(Get(dll.GetCallManagerInfo));
        EXPECT_TRUE(Get(dll.GetCDMAStatus));
    }
}
} // namespace
