#pragma once

#include <windows.h>

// A recursive lock for short holds. It is taken only through cLock.
class cCriticalSection
{
public:
    cCriticalSection() { InitializeCriticalSectionAndSpinCount(&m_section, kSpinCount); }
    ~cCriticalSection() { DeleteCriticalSection(&m_section); }
    cCriticalSection(const cCriticalSection&) = delete;
    cCriticalSection& operator=(const cCriticalSection&) = delete;

private:
    friend class cLock;
    static constexpr DWORD kSpinCount = 5000;

    CRITICAL_SECTION m_section;
};

class [[nodiscard]] cLock
{
public:
    explicit cLock(cCriticalSection& lock) : m_section(lock.m_section) { EnterCriticalSection(&m_section); }
    ~cLock() { LeaveCriticalSection(&m_section); }
    cLock(const cLock&) = delete;
    cLock& operator=(const cLock&) = delete;

private:
    CRITICAL_SECTION& m_section;
};
