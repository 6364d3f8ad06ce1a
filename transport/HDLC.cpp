#include "HDLC.h"

#include <array>
#include <utility>

namespace
{
constexpr uint8_t kFlag = 0x7E;
constexpr uint8_t kEscape = 0x7D;
constexpr uint8_t kEscapeXor = 0x20;

constexpr size_t kFCSSize = 2;
constexpr uint16_t kFCSPolynomial = 0x8408;
constexpr uint16_t kFCSInitial = 0xFFFF;
constexpr uint16_t kFCSGoodResidue = 0xF0B8;

constexpr auto kFCSTable = [] {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < table.size(); ++byte)
    {
        unsigned crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (crc & 1 ? kFCSPolynomial : 0);
        table[byte] = static_cast<uint16_t>(crc);
    }
    return table;
}();

uint16_t RunFCS(ByteSpan bytes)
{
    unsigned crc = kFCSInitial;
    for (const uint8_t byte : bytes)
        crc = (crc >> 8) ^ kFCSTable[(crc ^ byte) & 0xFF];
    return static_cast<uint16_t>(crc);
}

void AppendEscaped(std::vector<uint8_t>& frame, ByteSpan bytes)
{
    for (const uint8_t byte : bytes)
    {
        const bool reserved = byte == kFlag || byte == kEscape;
        if (reserved)
            frame.push_back(kEscape);
        frame.push_back(reserved ? byte ^ kEscapeXor : byte);
    }
}
} // namespace

uint16_t ComputeFCS16(const uint8_t* data, size_t bitCount)
{
    return static_cast<uint16_t>(~RunFCS({data, bitCount / 8}));
}

bool HDLCCheckFCS(ByteSpan frame)
{
    return RunFCS(frame) == kFCSGoodResidue;
}

SharedBufferPtr HDLCEncode(const SharedBufferPtr& buffer) noexcept
{
    if (!buffer || !buffer->IsValid())
        return nullptr;

    const ByteSpan packet = buffer->GetData();
    std::array<uint8_t, kFCSSize> fcs;
    WriteLE(fcs, 0, ComputeFCS16(packet.data(), packet.size() * 8));
    try
    {
        std::vector<uint8_t> frame;
        frame.reserve(2 * (packet.size() + kFCSSize) + sizeof(kFlag));
        AppendEscaped(frame, packet);
        AppendEscaped(frame, fcs);
        frame.push_back(kFlag);
        return std::make_shared<const sSharedBuffer>(std::move(frame), buffer->GetType());
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

ByteSpan cHDLCDecoder::NextPacket(ByteSpan& input)
{
    // Locals, because a store to the buffer could alias any member and force its reload.
    const std::span<uint8_t> buffer = m_buffer;
    const ByteSpan bytes = input;
    size_t length = m_length;
    bool escapePending = m_escapePending;

    ByteSpan packet;
    size_t consumed = 0;
    while (consumed < bytes.size() && packet.empty())
    {
        const uint8_t byte = bytes[consumed++];
        if (length == buffer.size())
            length = 0;

        if (escapePending)
        {
            buffer[length++] = byte ^ kEscapeXor;
            escapePending = false;
        }
        else if (byte == kEscape)
        {
            escapePending = true;
        }
        else if (byte != kFlag)
        {
            buffer[length++] = byte;
        }
        else if (const ByteSpan frame = buffer.first(std::exchange(length, 0));
                 frame.size() > kFCSSize && HDLCCheckFCS(frame))
        {
            packet = frame.first(frame.size() - kFCSSize);
        }
    }

    m_length = length;
    m_escapePending = escapePending;
    input = bytes.subspan(consumed);
    return packet;
}

void cHDLCDecoder::Reset()
{
    m_length = 0;
    m_escapePending = false;
}
