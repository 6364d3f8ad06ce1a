#pragma once

#include <windows.h>

// Long enough for an emulated processor on a busy machine. Only a failing test waits it out.
constexpr DWORD kPatienceMs = 30000;

// For a state that has no event of its own, such as a record behind an export.
template <typename Condition>
[[nodiscard]] bool Eventually(Condition&& holds)
{
    const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
    while (!holds())
    {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(2);
    }
    return true;
}
