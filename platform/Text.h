#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Both convert the whole view, zeros included, and give an empty text when the system cannot convert.
std::wstring ToWide(std::string_view text, UINT codePage);
std::string ToNarrow(std::wstring_view text, UINT codePage);

// printf with the Windows C runtime's rules: %s takes a wide string, %hs a narrow one, and I64 marks a
// 64-bit argument.
std::wstring Format(const wchar_t* format, ...);
