#include "Text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwctype>

std::wstring ToWide(std::string_view text, UINT codePage)
{
    const auto convert = [&](wchar_t* out, size_t capacity) {
        return static_cast<size_t>(MultiByteToWideChar(
            codePage, 0, text.data(), static_cast<int>(text.size()), out, static_cast<int>(capacity)));
    };
    std::wstring wide(convert(nullptr, 0), L'\0');
    if (!wide.empty())
        wide.resize(convert(wide.data(), wide.size()));
    return wide;
}

std::string ToNarrow(std::wstring_view text, UINT codePage)
{
    const auto convert = [&](char* out, size_t capacity) {
        return static_cast<size_t>(WideCharToMultiByte(codePage, 0, text.data(),
                                                       static_cast<int>(text.size()), out,
                                                       static_cast<int>(capacity), nullptr, nullptr));
    };
    std::string narrow(convert(nullptr, 0), '\0');
    if (!narrow.empty())
        narrow.resize(convert(narrow.data(), narrow.size()));
    return narrow;
}

// The underscored functions are the system's own; MinGW replaces vswprintf with one that reads %s as narrow.
std::wstring Format(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = _vscwprintf(format, arguments);
    va_end(arguments);
    if (length <= 0)
        return {};

    std::wstring text(static_cast<size_t>(length), L'\0');
    va_start(arguments, format);
    _vsnwprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    return text;
}

std::wstring RemoveAll(std::wstring text, std::wstring_view unwanted)
{
    for (size_t at = 0; !unwanted.empty() && (at = text.find(unwanted, at)) != std::wstring::npos;)
        text.erase(at, unwanted.size());
    return text;
}

std::wstring ToLower(std::wstring text)
{
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring_view TrimRight(std::wstring_view text)
{
    while (!text.empty() && std::iswspace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::wstring_view Trim(std::wstring_view text)
{
    while (!text.empty() && std::iswspace(text.front()))
        text.remove_prefix(1);
    return TrimRight(text);
}

std::vector<std::wstring_view> Tokenize(std::wstring_view text, std::wstring_view delimiters)
{
    std::vector<std::wstring_view> tokens;
    if (delimiters.empty())
        return tokens;
    for (size_t start = 0; (start = text.find_first_not_of(delimiters, start)) != std::wstring_view::npos;)
    {
        const size_t end = std::min(text.find_first_of(delimiters, start), text.size());
        tokens.push_back(text.substr(start, end - start));
        start = end;
    }
    return tokens;
}
