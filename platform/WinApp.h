#pragma once

#include <windows.h>

// The application frame of a DLL. The library has one global object of a derived class and hands its
// DllMain notifications to it, so both hooks run under the loader lock.
class CWinApp
{
public:
    CWinApp() = default;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp() = default;

    BOOL OnDllMain(HINSTANCE module, DWORD reason, const void* reserved) noexcept;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    HINSTANCE GetInstanceHandle() const { return m_module; }

protected:
    // Within ExitInstance: the whole process is ending, and Windows has already killed every other thread,
    // wherever it was and whatever it held.
    bool IsProcessTerminating() const { return m_processTerminating; }

private:
    HINSTANCE m_module = nullptr;
    bool m_processTerminating = false;
};

// The guard around every entry into the library. Our exceptions mean nothing to a caller built with another
// compiler, so none may leave.
template <typename Result, typename Body>
Result GuardEntry(Result onException, Body&& body) noexcept
{
    try
    {
        return body();
    }
    catch (...)
    {
        return onException;
    }
}
