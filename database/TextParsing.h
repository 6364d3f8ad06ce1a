#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// What stands between a column's quotes, as a view into it. Blanks may follow the closing quote.
std::optional<std::wstring_view> Unquote(std::wstring_view column);

// Strict readings of a C-style number (decimal, 0x hexadecimal, 0 octal). They refuse overflow and anything
// but white space after the digits, and write only on success. Hexadecimal gives a bit pattern: it may fill
// the sign bit, and may not have a minus.
bool ParseInt32(std::wstring_view text, int32_t& value);
bool ParseUInt32(std::wstring_view text, uint32_t& value);
bool ParseInt64(std::wstring_view text, int64_t& value);

// Appends the numbers of a list that may be quoted, skipping whatever ParseUInt32 refuses.
void ParseIdList(std::wstring_view separators, std::wstring_view text, std::vector<uint32_t>& ids,
                 bool clear);

// Lenient readings: they stop at the first non-digit, give 0 without digits, and saturate.
constexpr unsigned kBaseFromPrefix = 0;
uint32_t LenientUnsigned(std::wstring_view text, unsigned base = 10);
int32_t LenientSigned(std::wstring_view text);
bool LenientFlag(std::wstring_view text);

bool HasHexPrefix(std::wstring_view text);
