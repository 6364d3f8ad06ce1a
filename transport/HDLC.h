#pragma once

#include "SharedBuffer.h"

// Asynchronous HDLC as the modem speaks it: the packet, its 16-bit check sequence (RFC 1662) and one closing
// flag. Only the flag and the escape byte are escaped.

// The check sequence to send, over the whole bytes of `bitCount`.
uint16_t ComputeFCS16(const uint8_t* data, size_t bitCount);

// Whether unescaped bytes that end in their check sequence are intact.
bool HDLCCheckFCS(ByteSpan frame);

// Null for an unusable buffer or exhausted memory; invalid when escaping makes the frame too long to hold.
SharedBufferPtr HDLCEncode(const SharedBufferPtr& buffer) noexcept;

// Finds the packets in a byte stream that arrives in arbitrary pieces. Whatever is damaged is dropped up to
// the next flag.
class cHDLCDecoder
{
public:
    explicit cHDLCDecoder(size_t capacity) : m_buffer(capacity) {}

    // Consumes `input` up to the end of the next intact packet and gives that packet, which is good until the
    // next call. Empty when the input is used up first.
    ByteSpan NextPacket(ByteSpan& input);

    void Reset();

private:
    std::vector<uint8_t> m_buffer;
    size_t m_length = 0;
    bool m_escapePending = false;
};
