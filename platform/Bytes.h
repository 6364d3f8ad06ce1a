#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>

using ByteSpan = std::span<const uint8_t>;

static_assert(std::endian::native == std::endian::little);

// The caller has checked that the value lies inside the span.
template <std::unsigned_integral T>
T ReadLE(ByteSpan bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.subspan(offset, sizeof(T)).data(), sizeof(T));
    return value;
}

template <std::unsigned_integral T>
void WriteLE(std::span<uint8_t> bytes, size_t offset, T value)
{
    std::memcpy(bytes.subspan(offset, sizeof(T)).data(), &value, sizeof(T));
}
