#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

// Sole owner of one Win32 resource, which it gives back with `Close`. `Empty` is the value by which the
// API says "none".
template <typename T, auto Close, intptr_t Empty = 0>
class cOwner
{
public:
    cOwner() = default;
    explicit cOwner(T value) : m_value(value) {}
    cOwner(cOwner&& other) noexcept : m_value(other.Release()) {}
    ~cOwner() { Reset(); }

    cOwner& operator=(cOwner&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }

    explicit operator bool() const { return m_value != None(); }
    T Get() const { return m_value; }
    [[nodiscard]] T Release() { return std::exchange(m_value, None()); }

    void Reset(T value = None())
    {
        if (const T old = std::exchange(m_value, value); old != None())
            Close(old);
    }

    // For calls that hand the resource back through a pointer.
    T* Put()
    {
        Reset();
        return &m_value;
    }

private:
    static T None() { return reinterpret_cast<T>(Empty); }

    T m_value = None();
};

using cHandle = cOwner<HANDLE, CloseHandle>;
using cFileHandle = cOwner<HANDLE, CloseHandle, -1>;
using cFindHandle = cOwner<HANDLE, FindClose, -1>;
using cMappedView = cOwner<const void*, UnmapViewOfFile>;
using cModule = cOwner<HMODULE, FreeLibrary>;
using cRegistryKey = cOwner<HKEY, RegCloseKey>;

inline cHandle MakeAutoResetEvent()
{
    return cHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}
