#pragma once

#include <windows.h>

#include <cstdint>

// A FILETIME as one number: 100 ns units since 1601-01-01 UTC.
using FileTime = uint64_t;

constexpr FileTime kFileTimePerMs = 10000;

inline FileTime SystemTimeNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (FileTime{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}
