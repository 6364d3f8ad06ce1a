/* Another library in the host's process, which runs a test's code from its detach routine. */
#include <windows.h>

static void (*atDetach)(void);

__declspec(dllexport) void CallAtDetach(void (*function)(void))
{
    atDetach = function;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved)
{
    (void)module;
    (void)reserved;
    if (reason == DLL_PROCESS_DETACH && atDetach)
        atDetach();
    return TRUE;
}
