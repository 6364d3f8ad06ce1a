#pragma once

#include "Owner.h"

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

// Lets a test hold another thread at a chosen point.
struct sGate
{
    void Pass() const
    {
        SetEvent(reached.Get());
        WaitForSingleObject(opened.Get(), kPatienceMs);
    }
    bool WasReached() const { return WaitForSingleObject(reached.Get(), kPatienceMs) == WAIT_OBJECT_0; }
    void Open() const { SetEvent(opened.Get()); }

    cHandle reached = MakeAutoResetEvent();
    cHandle opened{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};
