#pragma once

#include "Bytes.h"

#include <windows.h>

#include <algorithm>

// Little-endian takes each byte's least significant bit first and makes the first bit taken the value's
// lowest; big-endian does the opposite in both.
enum class eByteOrder : uint8_t
{
    BigEndian = 0,
    LittleEndian = 1,
};

// Reads `count` bits and advances the position. Gives ERROR_INVALID_PARAMETER for a count that the value
// cannot hold and ERROR_NOT_ENOUGH_MEMORY when too few bits remain, and then changes nothing.
template <std::unsigned_integral T>
DWORD ReadBits(ByteSpan data, uint32_t& position, uint32_t totalBits, uint32_t count, T& value,
               eByteOrder order)
{
    constexpr uint32_t kWidth = sizeof(T) * 8;
    if (count == 0 || count > kWidth)
        return ERROR_INVALID_PARAMETER;
    if (position >= totalBits || totalBits - position < count)
        return ERROR_NOT_ENOUGH_MEMORY;

    const uint32_t start = position;
    position += count;
    if (order == eByteOrder::LittleEndian && count == kWidth && start % 8 == 0)
    {
        value = ReadLE<T>(data, start / 8);
        return ERROR_SUCCESS;
    }

    uint64_t bits = 0;
    for (uint32_t done = 0; done < count;)
    {
        const uint32_t byte = data[(start + done) / 8];
        const uint32_t skipped = (start + done) % 8;
        const uint32_t taken = std::min(8 - skipped, count - done);
        const uint32_t mask = (1u << taken) - 1;
        if (order == eByteOrder::LittleEndian)
            bits |= uint64_t{(byte >> skipped) & mask} << done;
        else
            bits = (bits << taken) | ((byte >> (8 - skipped - taken)) & mask);
        done += taken;
    }
    value = static_cast<T>(bits);
    return ERROR_SUCCESS;
}

inline constexpr auto& ReadBits8 = ReadBits<uint8_t>;
inline constexpr auto& ReadBits16 = ReadBits<uint16_t>;
inline constexpr auto& ReadBits32 = ReadBits<uint32_t>;
inline constexpr auto& ReadBits64 = ReadBits<uint64_t>;

// A cursor over a payload that it does not own.
struct sBitReader
{
    explicit sBitReader(ByteSpan payload = {})
        : data(payload), totalBits(static_cast<uint32_t>(payload.size() * 8))
    {
    }

    // A signed value is extended from the last bit read to the width of its type.
    template <std::integral T>
    DWORD Read(uint32_t count, T& value)
    {
        std::make_unsigned_t<T> bits = 0;
        const DWORD result = ReadBits(data, position, totalBits, count, bits, order);
        if (result == ERROR_SUCCESS)
        {
            const uint32_t unused = std::is_signed_v<T> ? uint32_t{sizeof(T) * 8} - count : 0;
            value = static_cast<T>(static_cast<T>(bits << unused) >> unused);
        }
        return result;
    }

    DWORD ReadSigned8(uint32_t count, int8_t& value) { return Read(count, value); }
    DWORD ReadSigned16(uint32_t count, int16_t& value) { return Read(count, value); }
    DWORD ReadSigned32(uint32_t count, int32_t& value) { return Read(count, value); }
    DWORD ReadSigned64(uint32_t count, int64_t& value) { return Read(count, value); }
    DWORD ReadUnsigned8(uint32_t count, uint8_t& value) { return Read(count, value); }
    DWORD ReadUnsigned32(uint32_t count, uint32_t& value) { return Read(count, value); }

    ByteSpan data;
    uint32_t position = 0;
    uint32_t totalBits;
    eByteOrder order = eByteOrder::LittleEndian;
};
