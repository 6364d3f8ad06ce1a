#include "TextParsing.h"

#include "Text.h"

#include <algorithm>
#include <cwctype>
#include <limits>

namespace
{
// Scanned by hand because the C runtimes that we may be loaded with disagree about overflow and prefixes.
struct sNumber
{
    uint64_t magnitude = 0;
    bool negative = false;
    bool hexadecimal = false;
    bool overflow = false;
    bool wellFormed = false; // has digits, and ends at white space or the end of the text

    bool FitsIn(uint64_t limit) const { return !overflow && magnitude <= limit; }
    uint64_t TwosComplement() const { return negative ? 0 - magnitude : magnitude; }
};

unsigned DigitValue(wchar_t character)
{
    if (character >= L'0' && character <= L'9')
        return character - L'0';
    const unsigned letter = (character | 0x20u) - L'a';
    return letter < 6 ? 10 + letter : std::numeric_limits<unsigned>::max();
}

sNumber Scan(std::wstring_view text, unsigned base)
{
    sNumber number;
    text = Trim(text);
    number.negative = text.starts_with(L'-');
    if (number.negative || text.starts_with(L'+'))
        text.remove_prefix(1);

    if (base == kBaseFromPrefix)
    {
        number.hexadecimal = HasHexPrefix(text);
        base = number.hexadecimal ? 16 : text.starts_with(L'0') ? 8 : 10;
        text.remove_prefix(number.hexadecimal ? 2 : 0);
    }

    size_t digits = 0;
    for (; digits < text.size() && DigitValue(text[digits]) < base; ++digits)
    {
        const unsigned digit = DigitValue(text[digits]);
        number.overflow |= number.magnitude > (UINT64_MAX - digit) / base;
        number.magnitude = number.magnitude * base + digit;
    }
    number.wellFormed = digits != 0 && (digits == text.size() || std::iswspace(text[digits]));
    return number;
}

template <typename T>
bool ParseStrictly(std::wstring_view text, T& value)
{
    const sNumber number = Scan(text, kBaseFromPrefix);
    const bool fits =
        std::is_unsigned_v<T> || number.hexadecimal
            ? !number.negative && number.FitsIn(std::numeric_limits<std::make_unsigned_t<T>>::max())
            : number.FitsIn(uint64_t{std::numeric_limits<T>::max()} + number.negative);
    if (!number.wellFormed || !fits)
        return false;
    value = static_cast<T>(number.TwosComplement());
    return true;
}
} // namespace

std::optional<std::wstring_view> Unquote(std::wstring_view column)
{
    while (column.ends_with(L' '))
        column.remove_suffix(1);
    if (column.size() < 2 || column.front() != L'"' || column.back() != L'"')
        return std::nullopt;
    return column.substr(1, column.size() - 2);
}

bool ParseInt32(std::wstring_view text, int32_t& value)
{
    return ParseStrictly(text, value);
}

bool ParseUInt32(std::wstring_view text, uint32_t& value)
{
    return ParseStrictly(text, value);
}

bool ParseInt64(std::wstring_view text, int64_t& value)
{
    return ParseStrictly(text, value);
}

void ParseIdList(std::wstring_view separators, std::wstring_view text, std::vector<uint32_t>& ids, bool clear)
{
    if (text.empty())
        return;
    if (text.starts_with(L'"'))
        text.remove_prefix(1);
    if (text.ends_with(L'"'))
        text.remove_suffix(1);
    if (clear)
        ids.clear();

    for (const std::wstring_view token : Tokenize(text, separators))
    {
        if (uint32_t id = 0; ParseUInt32(token, id))
            ids.push_back(id);
    }
}

uint32_t LenientUnsigned(std::wstring_view text, unsigned base)
{
    const sNumber number = Scan(text, base);
    return number.FitsIn(UINT32_MAX) ? static_cast<uint32_t>(number.TwosComplement()) : UINT32_MAX;
}

int32_t LenientSigned(std::wstring_view text)
{
    const sNumber number = Scan(text, 10);
    if (number.FitsIn(INT32_MAX))
        return static_cast<int32_t>(number.TwosComplement());
    return number.negative ? INT32_MIN : INT32_MAX;
}

bool LenientFlag(std::wstring_view text)
{
    return LenientUnsigned(text) != 0;
}

bool HasHexPrefix(std::wstring_view text)
{
    return text.starts_with(L"0x") || text.starts_with(L"0X");
}
