#pragma once

#include <windows.h>

#include <string>

inline void SetRegistryValue(HKEY root, const std::wstring& key, const wchar_t* name,
                             const std::wstring& text)
{
    // Without the terminator, which a reader must not count on.
    RegSetKeyValueW(root, key.c_str(), name, REG_BINARY, text.data(), static_cast<DWORD>(text.size() * 2));
}

inline void SetRegistryValue(HKEY root, const std::wstring& key, const wchar_t* name, int value)
{
    RegSetKeyValueW(root, key.c_str(), name, REG_DWORD, &value, sizeof(value));
}
