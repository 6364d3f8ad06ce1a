/*
 * Checks how raw packets are interpreted: which lengths and directions the views accept, what they
 * return for a packet they reject, and how streamed packets and errors are told from answers. The
 * helpers wrap bytes as received data or as a request, since the same bytes can be valid in one
 * direction and not in the other. The last two tests cover the building of the log mask and the
 * arithmetic of time stamps.
 */
#include "DiagRequests.h"
#include "DiagTimestamp.h"
#include "DiagViews.h"
#include "PacketWriter.h"

#include <gtest/gtest.h>

namespace
{
SharedBufferPtr Received(const Bytes& packet)
{
    return MakeSharedBuffer(packet, SBT_RECEIVED);
}

SharedBufferPtr Request(const Bytes& packet)
{
    return MakeSharedBuffer(packet, SBT_REQUEST);
}

// Changes one byte of a copy, so that a single fault is tested at a time; at() throws if the
// offset lies outside the packet.
Bytes With(Bytes packet, size_t offset, uint8_t value)
{
    packet.at(offset) = value;
    return packet;
}

TEST(FrameHandle, HoldsOnlyBuffersOfOneTo16640Bytes)
{
    // Both limits are tested from either side. A handle given a buffer of the wrong size keeps
    // nothing of it: its size and time are 0 and its pointer is null.
    for (const auto& [size, valid] : {std::pair{0u, false}, {1u, true}, {16640u, true}, {16641u, false}})
    {
        const sProtocolBuffer handle(Received(Bytes(size)));
        EXPECT_EQ(handle.IsValid(), valid) << size;
        EXPECT_EQ(handle.GetSize(), valid ? size : 0);
        EXPECT_EQ(handle.GetSharedBuffer() != nullptr, valid);
        EXPECT_EQ(handle.GetTime() != 0, valid);
        EXPECT_EQ(sSharedBuffer(Bytes(size), SBT_REQUEST).IsValid(), valid);
    }
    EXPECT_FALSE(sProtocolBuffer(nullptr).Validate());
}

TEST(DiagViews, RejectEveryTruncationAndExtensionOfAPacketThatStatesItsLength)
{
    const auto check = [](const Bytes& packet, auto isValid) {
        // Goes from the empty packet to one byte too many; only the exact size may pass.
        for (size_t size = 0; size <= packet.size() + 1; ++size)
            EXPECT_EQ(isValid(Received(Resized(packet, size))), size == packet.size()) << size;
    };
    check(LogPacket(0x1069, {1, 2}), [](auto frame) { return sDiagLog(frame).IsValid(); });
    check(Resized({0x26}, 133), [](auto frame) { return sDiagNVCommand(frame).IsValid(); });
    // The events' length codes are 0 for no payload, 2 for two bytes, and 3 for a payload that
    // starts with its own count.
    for (const Bytes& event :
         {EventPacket(1, 0, {}), EventPacket(1, 2, {7, 8}), EventPacket(1, 3, {2, 7, 8})})
        check(event, [](auto frame) { return sDiagEvent(frame).IsValid(); });
}

TEST(DiagViews, LogGivesCodeAndPayloadOnlyInItsLongForm)
{
    const sDiagLog log(Received(LogPacket(0x119B, {1, 2})));
    EXPECT_EQ(log.GetLogCode(), 0x119Bu);
    EXPECT_EQ(ToBytes(log.GetPayload()), (Bytes{1, 2}));

    // Four bytes are a valid log without a code: 0xFFFFFFFF stands for the missing code and the
    // payload is empty.
    const sDiagLog shortForm(Received({0x10, 0, 0, 0}));
    EXPECT_TRUE(shortForm.IsValid());
    EXPECT_EQ(shortForm.GetLogCode(), 0xFFFFFFFF);
    EXPECT_TRUE(shortForm.GetPayload().empty());

    EXPECT_FALSE(sDiagLog(Received({0x10, 0, 2, 0, 2, 0})).IsValid());
    EXPECT_FALSE(sDiagLog(Received(With(LogPacket(1, {}), 4, 13))).IsValid());
    // A log is valid only as received data. After the failed Validate the view gives no code and
    // no data.
    sDiagLog sent(Request(LogPacket(1, {1})));
    EXPECT_FALSE(sent.Validate());
    EXPECT_EQ(sent.GetLogCode(), 0xFFFFFFFF);
    EXPECT_TRUE(sent.GetData().empty());
}

TEST(DiagViews, SubsystemPayloadStartsAfterTheHeaderOfItsVersionAndDirection)
{
    const Bytes response = sSubsystemV2Response{.subsystem = 9, .command = 0x1234, .payload = {5}};
    uint32_t subsystem = 0, command = 0;
    EXPECT_TRUE(sDiagSubsystemCmd(Received(response)).GetIds(subsystem, command));
    EXPECT_EQ(std::pair(subsystem, command), std::pair(9u, 0x1234u));
    EXPECT_FALSE(sDiagSubsystemCmd(Received(Resized(response, 11))).GetIds(subsystem, command));
    // The failed call has set the subsystem to 0xFFFFFFFF while the command still reads 0x1234, so
    // a caller must go by the result and not by the command.
    EXPECT_EQ(std::pair(subsystem, command), std::pair(0xFFFFFFFFu, 0x1234u));
    EXPECT_FALSE(sDiagSubsystemCmd(Received({0x4B, 1, 2})).IsValid());

    EXPECT_EQ(ToBytes(sDiagSubsystemCmd(Received(response)).GetPayload()), Bytes{5});
    // The same 11 bytes that are too short for a response are a good request: its header takes 4,
    // which leaves 7 of payload.
    EXPECT_EQ(sDiagSubsystemCmd(Request(Resized(response, 11))).GetPayload().size(), 7u);
    EXPECT_EQ(ToBytes(sDiagSubsystemCmd(Received(SubsystemPacket(1, 2, {3}))).GetPayload()), Bytes{3});

    // With a status other than 0 the payload is withheld although its byte is there, and the
    // status itself can still be read.
    const sDiagSubsystemCmd failed(Received(sSubsystemV2Response{.status = 6, .payload = {5}}));
    EXPECT_TRUE(failed.GetPayload().empty());
    EXPECT_EQ(*failed.GetStatusPtr(), 6);
    // Neither a request nor a response of the first version has a status field, hence the null
    // pointers.
    EXPECT_EQ(sDiagSubsystemCmd(Request(response)).GetStatusPtr(), nullptr);
    EXPECT_EQ(sDiagSubsystemCmd(Received(SubsystemPacket(1, 2, {3, 4, 5}))).GetStatusPtr(), nullptr);
}

TEST(DiagViews, EventPayloadFollowsItsLengthCode)
{
    // With length code 3 the first byte counts the rest: of 2, 7, 8 the payload is 7, 8.
    const sDiagEvent counted(Received(EventPacket(0xABC, 3, {2, 7, 8})));
    EXPECT_EQ(counted.GetEventId(), 0xABCu);
    EXPECT_EQ(ToBytes(counted.GetPayload()), (Bytes{7, 8}));
    EXPECT_EQ(ToBytes(sDiagEvent(Received(With(EventPacket(1, 1, {9}), 0, 0x74))).GetPayload()), Bytes{9});
    EXPECT_TRUE(sDiagEvent(Received(EventPacket(1, 3, {0}))).IsValid());
    // Byte 1 now states a length that the packet does not have, so the event is invalid and its id
    // reads 0.
    EXPECT_EQ(sDiagEvent(Received(With(EventPacket(1, 1, {9}), 1, 12))).GetEventId(), 0u);
    EXPECT_FALSE(sDiagEvent(Request(EventPacket(1, 1, {9}))).IsValid());
}

TEST(DiagViews, TellStreamedPacketsAndErrorsFromAnswers)
{
    // Pairs on either side of each condition. An event needs a length other than 0 in bytes 1 and
    // 2, and a 0x1F packet needs 87 bytes and a 1 in byte 2. A subsystem response needs both a
    // delayed id and a count whose low 15 bits are not 0, so 0x8001 streams and 0x8000 does not.
    const std::pair<Bytes, bool> cases[] = {
        {{0x10, 0, 0, 0}, false},
        {{0x10, 0, 0, 0, 0}, true},
        {Resized({0x1F, 0, 1}, 87), true},
        {Resized({0x1F, 0, 1}, 86), false},
        {Resized({0x1F}, 87), false},
        {{0x60, 1, 0}, true},
        {{0x74, 0, 1}, true},
        {{0x60, 0, 0}, false},
        {{0x60, 1}, false},
        {{0x79}, true},
        {sSubsystemV2Response{.delayedId = 5, .responseCount = 1}, true},
        {sSubsystemV2Response{.delayedId = 5, .responseCount = 0x8001}, true},
        {sSubsystemV2Response{.delayedId = 5, .responseCount = 0x8000}, false},
        {sSubsystemV2Response{.delayedId = 5}, false},
        {sSubsystemV2Response{.responseCount = 1}, false},
        {{0x80}, false},
        {{0x1D, 1, 1, 1, 1}, false},
    };
    for (const auto& [packet, streaming] : cases)
        EXPECT_EQ(sDiagBuffer(Received(packet)).IsStreamingPacket(), streaming)
            << testing::PrintToString(packet);

    Bytes errors;
    // Tries all 256 command codes as one-byte packets, so that a code wrongly added to the errors
    // fails the test as surely as a missing one.
    for (unsigned code = 0; code < 256; ++code)
    {
        if (sDiagBuffer(Received(cPacketWriter().U8(code))).IsErrorResponse())
            errors.push_back(static_cast<uint8_t>(code));
    }
    EXPECT_EQ(errors, (Bytes{0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x42, 0x47}));
    EXPECT_FALSE(sDiagSubsystemCmd(Received({0x13, 0, 0, 0})).IsErrorResponse());
    EXPECT_FALSE(sDiagBuffer(MakeSharedBuffer(Bytes{0x13}, SBT_COMMAND)).IsValid());
}

TEST(DiagRequests, LogMaskCoversTheFirst800ItemsOfEquipmentOne)
{
    Bytes expected = cPacketWriter().U32(0x73).U32(3).U32(1).U32(800).Zeros(100);
    expected[16] = 0x02;
    expected[16 + 99] = 0x80;
    // Code 0x1001 is item 1, bit 1 of the first mask byte; 0x131F is item 799 = 99 * 8 + 7, the
    // top bit of the last. 0x1320 is item 800, one too far, and the others belong to other
    // equipment; 0x11003 must not be cut down to 0x1003.
    EXPECT_EQ(ToBytes(BuildLogConfigSetMask({0x0010, 0x1001, 0x131F, 0x1320, 0x2002, 0x11003})->GetData()),
              expected);
}

TEST(DiagTimestamps, CountUnitsAndFractionsFromTheEpoch)
{
    constexpr FileTime epoch = 119604384000000000;
    // A unit is 12500 ticks, counted from bit 16 up, and the low bits hold its fraction in
    // 49152nds, rounded down. So 6250 ticks give 0x6000, half of 0xC000, and 12499 give 0xBFFC;
    // 10000000 ticks are 800 units, 0x320. Times before the epoch become 0.
    const std::pair<FileTime, DiagTimestamp> cases[] = {
        {epoch - 1, 0},          {epoch + 1, 3},           {epoch + 6250, 0x6000},
        {epoch + 12499, 0xBFFC}, {epoch + 12500, 0x10000}, {epoch + 10000000, 0x3200000}};
    for (const auto& [time, stamp] : cases)
        EXPECT_EQ(FileTimeToDiagTimestamp(time), stamp);

    // A difference of 3 or less, or a negative one, is refused and leaves ms at 77. 2000 units of
    // 1.25 ms make 2500.
    uint64_t ms = 77;
    EXPECT_FALSE(DiagTimestampDiffMs(3, 0, ms));
    EXPECT_FALSE(DiagTimestampDiffMs(0, 2000 << 16, ms));
    EXPECT_EQ(ms, 77u);
    EXPECT_TRUE(DiagTimestampDiffMs(4, 0, ms));
    EXPECT_EQ(ms, 0u);
    EXPECT_TRUE(DiagTimestampDiffMs(2000 << 16, 0, ms));
    EXPECT_EQ(ms, 2500u);
}
} // namespace
