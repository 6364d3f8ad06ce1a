/*
 * Checks the framing in both directions: the encoder against the simulated modem's own framing,
 * and the unframer against split, damaged and oversized input. The unframer collects good packets
 * as bytes are fed to it and hands them over in TakePackets, so a test can feed it in any portions
 * first and compare afterwards.
 */
#include "AllocationCount.h"
#include "SimulatedModem.h"
#include "Unframer.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
SharedBufferPtr Encode(const Bytes& packet)
{
    return HDLCEncode(MakeSharedBuffer(packet, SBT_REQUEST));
}

TEST(Framing, CheckSequenceHasTheValuesOfRfc1662)
{
    const Bytes digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ComputeFCS16(digits.data(), 72), 0x906E);
    // The length is in bits and only whole bytes count: 79 bits are still 9 bytes. In a frame the
    // low byte of the check sequence comes first.
    EXPECT_EQ(ComputeFCS16(digits.data(), 79), 0x906E);
    EXPECT_TRUE(HDLCCheckFCS(Joined({digits, {0x6E, 0x90}})));
    EXPECT_FALSE(HDLCCheckFCS(Joined({digits, {0x90, 0x6E}})));
}

TEST(Framing, EncodesAsTheModemDoesWhateverNeedsEscaping)
{
    // Among these are packets whose every byte, check sequence included, is a reserved one.
    for (unsigned value = 0; value <= 0xFFFF; ++value)
    {
        const Bytes packet = cPacketWriter().U16(value);
        ASSERT_EQ(ToBytes(Encode(packet)->GetData()), Framed(packet));
    }
    EXPECT_EQ(Encode({}), nullptr);
    EXPECT_EQ(Encode(Bytes(16641)), nullptr);
    // Each flag becomes two bytes, so 9000 grow to at least 18000, over the limit of 16640 for a
    // valid buffer.
    EXPECT_FALSE(Encode(Bytes(9000, 0x7E))->IsValid());
}

TEST(Framing, ReassemblesAFrameSplitAtAnyByte)
{
    Bytes packet(256);
    std::iota(packet.begin(), packet.end(), uint8_t{0});
    const Bytes frame = Framed(packet);

    cUnframer unframer;
    // One unframer takes all the splits, so a leftover from one frame would spoil the next. Split
    // 0 also feeds it an empty span.
    for (size_t split = 0; split < frame.size(); ++split)
    {
        unframer.Feed(ByteSpan(frame).first(split));
        unframer.Feed(ByteSpan(frame).subspan(split));
    }
    EXPECT_EQ(unframer.TakePackets(), std::vector(frame.size(), packet));
}

TEST(Framing, DropsWhatIsDamagedAndPassesTheNextGoodFrame)
{
    Bytes corrupted = Framed(Bytes{1, 2, 3});
    // Turns the 2 into 0x12, which is neither a flag nor an escape, so only the check sequence can
    // reveal the damage.
    corrupted[1] ^= 0x10;
    const Bytes good = {0x1D, 0x7E};
    const Bytes damage[] = {
        corrupted,
        {0x7E, 0x7E},
        {0x00, 0x7E},
        {0x00, 0x00, 0x7E}, // an intact frame without a packet
        Framed(Bytes(16641, 1)),
        Joined({Bytes(40000, 1), {0x7E}}),
        Bytes(32384, 1), // exactly fills the buffer, so the next byte starts afresh
    };
    for (const Bytes& bytes : damage)
    {
        cUnframer unframer;
        unframer.Feed(Joined({bytes, Framed(good)}));
        EXPECT_EQ(unframer.TakePackets(), std::vector<Bytes>{good}) << bytes.size();
    }
}

TEST(Framing, TakesAnEscapedFlagAsData)
{
    Bytes frame = Framed(Bytes{0x5E});
    // An escape followed by 0x7E decodes to 0x7E ^ 0x20 = 0x5E, the original byte, so the check
    // sequence still fits; a 0x7E taken as a flag would cut the frame here.
    frame[0] = 0x7E;
    cUnframer unframer;
    unframer.Feed(Joined({{0x7D}, frame}));
    EXPECT_EQ(unframer.TakePackets(), std::vector<Bytes>{{0x5E}});
}

TEST(Framing, AllocatesOnlyTheCopyOfAGoodFrame)
{
    const Bytes good = Framed(Bytes(4096, 0x7D));
    // The extra byte in front breaks the check sequence, so the frame is decoded to its end and
    // then dropped.
    const Bytes bad = Joined({{1}, good});
    cUnframer unframer;

    const size_t perCopy = AllocationsOf([&] { MakeSharedBuffer(good, SBT_RECEIVED); });
    const size_t allocations = AllocationsOf([&] {
        for (int i = 0; i < 100; ++i)
        {
            unframer.Feed(bad);
            unframer.Feed(good);
        }
    });
    EXPECT_GT(perCopy, 0u);
    // All the allocations are accounted for by the 100 good frames, so the bad ones cost none.
    EXPECT_EQ(allocations, 100 * perCopy);
}
} // namespace
