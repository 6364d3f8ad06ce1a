/*
 * Builds test packets bit by bit. cPacketWriter keeps the bytes and a running bit count; its
 * whole-byte fields all go through Bits, and each call returns the writer, so that a chain of
 * calls can end in a conversion to Bytes. The free functions put log, subsystem and event headers
 * before a payload.
 */
#pragma once

#include "Bytes.h"

#include <vector>

using Bytes = std::vector<uint8_t>;

// Builds a packet field by field, least significant bit first.
class cPacketWriter
{
public:
    // Drops value bits above count and does not align: after Bits(1, 4), a U8 would straddle two
    // bytes.
    cPacketWriter& Bits(uint64_t value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i, ++m_bitCount)
        {
            if (m_bitCount % 8 == 0)
                m_bytes.push_back(0);
            // Shifting by 64 or more is undefined, and Zeros can ask for it: Zeros(10) writes 80
            // bits.
            if (i < 64 && ((value >> i) & 1))
                m_bytes.back() |= static_cast<uint8_t>(1 << (m_bitCount % 8));
        }
        return *this;
    }

    cPacketWriter& U8(uint64_t value) { return Bits(value, 8); }
    cPacketWriter& U16(uint64_t value) { return Bits(value, 16); }
    cPacketWriter& U32(uint64_t value) { return Bits(value, 32); }
    cPacketWriter& U64(uint64_t value) { return Bits(value, 64); }
    cPacketWriter& Zeros(unsigned byteCount) { return Bits(0, byteCount * 8); }

    cPacketWriter& Append(const Bytes& bytes)
    {
        for (const uint8_t byte : bytes)
            U8(byte);
        return *this;
    }

    operator Bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
    size_t m_bitCount = 0;
};

inline Bytes ToBytes(ByteSpan bytes)
{
    return {bytes.begin(), bytes.end()};
}

inline Bytes Joined(const std::vector<Bytes>& pieces)
{
    Bytes all;
    for (const Bytes& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

inline Bytes Resized(Bytes bytes, size_t size)
{
    // Cuts the copy short or pads it with zeros.
    bytes.resize(size);
    return bytes;
}

inline Bytes LogPacket(unsigned logCode, const Bytes& payload)
{
    // Counts what follows the first four bytes: the repeated length, the code and eight zero bytes
    // make 12. A 3-byte payload gives 15 in both length fields.
    const size_t length = 12 + payload.size();
    return cPacketWriter().U8(0x10).U8(0).U16(length).U16(length).U16(logCode).U64(0).Append(payload);
}

inline Bytes SubsystemPacket(unsigned subsystem, unsigned command, const Bytes& payload = {})
{
    return cPacketWriter().U8(0x4B).U8(subsystem).U16(command).Append(payload);
}

struct sSubsystemV2Response
{
    unsigned subsystem = 0, command = 0, status = 0, delayedId = 0, responseCount = 0;
    Bytes payload{};

    operator Bytes() const
    {
        cPacketWriter packet;
        packet.U8(0x80).U8(subsystem).U16(command).U32(status).U16(delayedId).U16(responseCount);
        return packet.Append(payload);
    }
};

// `area` is everything after the event's time, a count byte included.
inline Bytes EventPacket(unsigned id, unsigned lengthCode, const Bytes& area)
{
    cPacketWriter packet;
    // The length counts the 2-byte id field, the 8-byte time and the area. Id 5 with length code 3
    // packs to 0xF005.
    packet.U8(0x60).U16(10 + area.size()).Bits(id, 12).Bits(1, 1).Bits(lengthCode, 2).Bits(1, 1);
    return packet.U64(0).Append(area);
}
