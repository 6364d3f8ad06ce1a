/*
 * Checks which entity key a frame gets and which part of it is the payload. The same bytes can
 * give another key as a request than as a reply: {0x1D, 1} has a key as a request, and a subsystem
 * packet starts its key with 3 when received and 2 when sent.
 */
#include "EntityKey.h"
#include "PacketWriter.h"

#include <gtest/gtest.h>

TEST(EntityKeys, FollowTheCommandCodeAndTheDirection)
{
    // 133 bytes, of which the payload is the 128 after the first three; the last two stay outside.
    // One byte less and there is no key.
    const Bytes nvItem = cPacketWriter().U8(0x27).U16(300).Zeros(130);
    // An empty key with size 0 stands for a frame that must not match.
    const struct
    {
        Bytes packet;
        eSharedBufferType type;
        EntityKey key;
        size_t offset, size;
    } cases[] = {
        {LogPacket(0x1069, {1, 2}), SBT_RECEIVED, {5, 0x1069}, 16, 2},
        {LogPacket(0x1069, {}), SBT_RECEIVED, {}, 0, 0},
        {LogPacket(0x1069, {1}), SBT_REQUEST, {}, 0, 0},
        {nvItem, SBT_REQUEST, {6, 300}, 3, 128},
        {Resized(nvItem, 132), SBT_RECEIVED, {}, 0, 0},
        {SubsystemPacket(5, 8, {1}), SBT_RECEIVED, {3, 5, 8}, 4, 1},
        {SubsystemPacket(5, 8, {1}), SBT_REQUEST, {2, 5, 8}, 4, 1},
        {SubsystemPacket(5, 8), SBT_RECEIVED, {}, 0, 0},
        {sSubsystemV2Response{5, 8, 0, 1, 1, {1}}, SBT_REQUEST, {9, 5, 8}, 4, 9},
        {sSubsystemV2Response{5, 8, 0, 1, 0x8000, {1}}, SBT_RECEIVED, {10, 5, 8}, 12, 1},
        {sSubsystemV2Response{5, 8, 0, 1, 1, {1}}, SBT_RECEIVED, {11, 5, 8}, 12, 1},
        {sSubsystemV2Response{.status = 1, .payload = {1}}, SBT_RECEIVED, {}, 0, 0},
        {EventPacket(276, 2, {1, 2}), SBT_RECEIVED, {4, 276}, 13, 2},
        {EventPacket(276, 3, {0}), SBT_RECEIVED, {}, 0, 0},
        {{0x13, 1, 2}, SBT_RECEIVED, {1, 0x13}, 1, 2},
        {{0x1D, 1}, SBT_REQUEST, {0, 0x1D}, 1, 1},
        {{0x1D}, SBT_RECEIVED, {}, 0, 0},
        {{0x1D, 1}, SBT_COMMAND, {}, 0, 0},
        {{}, SBT_RECEIVED, {}, 0, 0},
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE(testing::PrintToString(expected.packet));
        const sProtocolBuffer frame(MakeSharedBuffer(expected.packet, expected.type));
        const auto [key, payload] = ExtractEntityKey(frame);
        EXPECT_EQ(key, expected.key);
        EXPECT_EQ(payload.size(), expected.size);
        // The payload must point into the frame and not at a copy, and must be null where nothing
        // matched.
        EXPECT_EQ(payload.data(), expected.size ? frame.GetData().data() + expected.offset : nullptr);
    }
}
