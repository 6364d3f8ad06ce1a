#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// Both convert the whole view, zeros included, and give an empty text when the system cannot convert.
std::wstring ToWide(std::string_view text, UINT codePage);
std::string ToNarrow(std::wstring_view text, UINT codePage);

// printf with the Windows C runtime's rules: %s takes a wide string, %hs a narrow one, and I64 marks a
// 64-bit argument.
std::wstring Format(const wchar_t* format, ...);

std::wstring RemoveAll(std::wstring text, std::wstring_view unwanted);
std::wstring ToLower(std::wstring text);
std::wstring_view TrimRight(std::wstring_view text);
std::wstring_view Trim(std::wstring_view text);

// The pieces of `text` between runs of delimiters, as views into it. No piece is empty.
std::vector<std::wstring_view> Tokenize(std::wstring_view text, std::wstring_view delimiters);
