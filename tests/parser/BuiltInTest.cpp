/*
 * Parses sample payloads with the tables built into the program's resources. One test checks that
 * each description consumes its payload to the last bit and yields the expected number of fields;
 * the other that the number of allocations does not grow with the fields.
 */
#include "AllocationCount.h"
#include "DataParser.h"
#include "PacketWriter.h"

#include <gtest/gtest.h>

namespace
{
struct BuiltIn : testing::Test
{
    BuiltIn() { database.LoadFromResources(GetModuleHandleW(nullptr), L"PRMXDB"); }

    cDataParser ParserOf(const Bytes& packet) const
    {
        return {database, sProtocolBuffer(MakeSharedBuffer(packet, SBT_RECEIVED))};
    }

    cCoreDatabase database;
};

TEST_F(BuiltIn, EachDescriptionUsesExactlyItsPayload)
{
    const auto status = [](unsigned state) -> Bytes {
        return cPacketWriter().U8(0x63).Zeros(33).U8(state).U8(0);
    };
    // Two leading bytes and 255 subrecords of two bytes each, which must give 2 + 255 * 7 = 1787
    // fields.
    Bytes emptySubrecords = {0, 255};
    for (int i = 0; i < 255; ++i)
        emptySubrecords.insert(emptySubrecords.end(), {0, 255});

    const std::pair<Bytes, size_t> cases[] = {
        {Bytes(55), 11},
        {Resized({0x1D}, 9), 1},
        {status(0), 17},
        {status(4), 17},
        {status(200), 17},
        {SubsystemPacket(5, 8, Bytes(9)), 9},
        {SubsystemPacket(15, 0, Bytes(44)), 45},
        {LogPacket(0x1068, Bytes(178)), 124},
        {LogPacket(0x1069, Bytes(26)), 18},
        {LogPacket(0x1080, Bytes(19)), 19},
        {LogPacket(0x1088, Bytes(39)), 25},
        {LogPacket(0x108B, cPacketWriter().U8(0).U8(1).Zeros(4).U8(1).U8(0).U8(1).Zeros(2 + 30)),
         10 + 11 + 9 + 8},
        {LogPacket(0x10C0, emptySubrecords), 2 + 255 * 7},
        {LogPacket(0x119A, {2}), 1},
        {LogPacket(0x119B, cPacketWriter().U8(1).U8(1).U16(0).U8(9).U8(1).U16(10).Zeros(6)), 6},
    };
    for (const auto& [packet, fieldCount] : cases)
    {
        cDataParser parser = ParserOf(packet);
        SCOPED_TRACE(testing::PrintToString(parser.GetKey()));
        EXPECT_TRUE(parser.Parse(false, false));
        EXPECT_EQ(parser.GetFields().size(), fieldCount);
        // Bits left over would mean that the description and the payload disagree in length, even
        // if the walk succeeded.
        EXPECT_EQ(parser.GetReader().position, parser.GetReader().totalBits);
    }
}

TEST_F(BuiltIn, AllocatesNothingPerField)
{
    const auto allocations = [&](size_t payloadSize) {
        const Bytes packet = LogPacket(0x1068, Bytes(payloadSize));
        return AllocationsOf([&] { ParserOf(packet).Parse(false, false); });
    };
    allocations(1); // builds the tree
    // By the table above, 178 bytes give 124 fields, while one byte holds at most a few. Equal
    // counts leave no room for an allocation per field.
    EXPECT_EQ(allocations(178), allocations(1));
}
} // namespace
