/* A manufacturer plug-in whose answers come from <its own file>.ini, so that one signed build serves every
   test. Loading it leaves <its own file>.ran behind. */
#include <windows.h>

#include <stdint.h>
#include <wchar.h>

#define ENTRY_POINT __declspec(dllexport) int32_t __cdecl

static wchar_t settings[MAX_PATH + 8];

static int Setting(uint32_t device, const wchar_t* key, int fallback)
{
    const wchar_t section[] = {(wchar_t)(L'0' + device), L'\0'};
    return (int)GetPrivateProfileIntW(section, key, fallback, settings);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
    {
        wchar_t* suffix = settings + GetModuleFileNameW(module, settings, MAX_PATH);
        wcscpy(suffix, L".ran");
        CloseHandle(CreateFileW(settings, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
        wcscpy(suffix, L".ini");
    }
    return TRUE;
}

ENTRY_POINT GetDeviceCount(uint16_t* count)
{
    *count = (uint16_t)Setting(0, L"Count", 1);
    return Setting(0, L"CountResult", 0);
}

ENTRY_POINT GetDeviceMainID(uint32_t device, uint16_t* vendorId, uint16_t* productId)
{
    *vendorId = 0x0ABC;
    *productId = (uint16_t)Setting(device, L"Product", 0x12EF);
    return Setting(device, L"MainResult", 0);
}

ENTRY_POINT GetDeviceBootID(uint32_t device, uint16_t* vendorId, uint16_t* productId)
{
    *vendorId = 0x0ABC;
    *productId = 0x0001;
    return Setting(device, L"BootResult", 0);
}

ENTRY_POINT GetInterfaceIndex(uint32_t device, uint32_t type, int32_t* number)
{
    if (type == 2)
        *number = Setting(device, L"Diagnostic", 1);
    if (type == 5)
        *number = 0;
    return Setting(device, L"InterfaceResult", 0);
}

ENTRY_POINT GetImageStore(uint32_t device, uint32_t capacity, wchar_t* folder)
{
    const wchar_t section[] = {(wchar_t)(L'0' + device), L'\0'};
    GetPrivateProfileStringW(section, L"Store", L"C:\\Windows", folder, capacity, settings);
    if (Setting(device, L"Unterminated", 0))
        wmemset(folder, L'x', capacity);
    return Setting(device, L"StoreResult", 0);
}

#define NEVER_CALLED(name)                                                                                   \
    ENTRY_POINT name(void)                                                                                   \
    {                                                                                                        \
        return 1;                                                                                            \
    }

NEVER_CALLED(GetManufacturer)
NEVER_CALLED(GetFeatureCount)
NEVER_CALLED(GetFeature)
NEVER_CALLED(GetImageInfo)
NEVER_CALLED(GetImageBootCompatibility)
#ifndef INCOMPLETE
NEVER_CALLED(MapVersionInfo)
#endif
