#include "Text.h"

#include <cstdarg>
#include <cstdio>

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
