#pragma once

#include <windows.h>

inline bool HasThreadEnded(HANDLE thread, DWORD waitMs)
{
    return WaitForSingleObject(thread, waitMs) != WAIT_TIMEOUT;
}

// The last resort. Termination is asynchronous, and the caller may be about to unload the thread's code.
inline void KillThread(HANDLE thread)
{
    constexpr DWORD kExitCode = 0xFFFFFFFF;
    constexpr DWORD kWaitMs = 1000;
    TerminateThread(thread, kExitCode);
    WaitForSingleObject(thread, kWaitMs);
}
