#include "WinApp.h"

namespace
{
CWinApp theApp;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved)
{
    return theApp.OnDllMain(module, reason, reserved);
}
