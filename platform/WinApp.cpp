#include "WinApp.h"

BOOL CWinApp::OnDllMain(HINSTANCE module, DWORD reason, const void* reserved) noexcept
{
    return GuardEntry<BOOL>(FALSE, [&] {
        if (reason == DLL_PROCESS_ATTACH)
        {
            m_module = module;
            return InitInstance();
        }
        if (reason == DLL_PROCESS_DETACH)
        {
            m_processTerminating = reserved != nullptr;
            ExitInstance();
        }
        return TRUE;
    });
}
