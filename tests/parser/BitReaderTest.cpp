/*
 * Checks the bit reading functions against a slow model that collects one bit at a time, in both
 * byte orders. A second test runs the reader object through one sequence of reads, where each
 * starts at the bit where the last one stopped.
 */
#include "BitReader.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// 80 bits, just enough for the longest read: 64 bits from position 16.
constexpr std::array<uint8_t, 10> kBytes = {0xB4, 0x0F, 0xF0, 0x81, 0x5A, 0xC3, 0x7E, 0x99, 0xE1, 0x24};

TEST(BitReader, AgreesWithABitByBitReadingAtEveryPositionWidthAndOrder)
{
    for (const bool little : {true, false})
    {
        for (uint32_t start = 0; start <= 16; ++start)
        {
            uint64_t expected = 0;
            for (uint32_t count = 1; count <= 64; ++count)
            {
                const uint32_t at = start + count - 1;
                const uint64_t bit = (kBytes[at / 8] >> (little ? at % 8 : 7 - at % 8)) & 1;
                // Little-endian puts each new bit above the earlier ones, big-endian below them.
                // The first four bits of 0xB4 thus give 4 or 0xB.
                expected = little ? expected | bit << (count - 1) : expected << 1 | bit;

                const auto check = [&](auto& read, auto value) {
                    uint32_t position = start;
                    // A count wider than the result type must give 87, a zero value and an unmoved
                    // position.
                    const bool fits = count <= sizeof(value) * 8;
                    EXPECT_EQ(read(kBytes, position, 80, count, value, eByteOrder{little}), fits ? 0u : 87u);
                    EXPECT_EQ(value, fits ? expected : 0);
                    EXPECT_EQ(position, fits ? start + count : start);
                };
                check(ReadBits8, uint8_t{});
                check(ReadBits16, uint16_t{});
                check(ReadBits32, uint32_t{});
                check(ReadBits64, uint64_t{});
            }
        }
    }
}

TEST(BitReader, ExtendsSignsAndStopsAtTheEnd)
{
    sBitReader reader(kBytes);
    int8_t int8 = 0;
    int16_t int16 = 0;
    int32_t int32 = 0;
    int64_t int64 = 0;
    uint32_t uint32 = 0;
    reader.ReadSigned32(4, int32);
    reader.ReadSigned8(4, int8);
    reader.ReadSigned16(16, int16);
    reader.ReadSigned64(33, int64);
    reader.ReadUnsigned32(20, uint32);
    EXPECT_EQ(std::tuple(int32, int8, int16), std::tuple(4, -5, -4081));
    // The 33rd bit is set, so 2^33 comes off.
    EXPECT_EQ(int64, 0x17EC35A81 - (int64_t{1} << 33));
    EXPECT_EQ(uint32, 0x270CCu);

    // The reads so far took 77 of 80 bits, so four more do not fit. Neither failed read may change
    // the position or the value.
    EXPECT_EQ(reader.ReadSigned8(4, int8), 8u);
    EXPECT_EQ(reader.ReadSigned8(0, int8), 87u);
    EXPECT_EQ(std::pair(reader.position, int8), std::pair(77u, int8_t{-5}));
    EXPECT_EQ(sBitReader().ReadSigned8(1, int8), 8u);
}
} // namespace
