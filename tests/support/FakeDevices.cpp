/*
 * Writes the registry entries that describe a serial port: the device instance under Enum and its
 * interface under DeviceClasses, which names that instance. Add numbers each instance anew, so two
 * ports with the same hardware id get separate keys. RemoveAll deletes only the interface class
 * key; the Enum entries stay, with no interface leading to them.
 */
#include "FakeDevices.h"

#include "Registry.h"

#include <algorithm>

namespace
{
const std::wstring kInterfaceClass = L"{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
const std::wstring kEnumKey = L"System\\CurrentControlSet\\Enum\\";
const std::wstring kClassKey = L"System\\CurrentControlSet\\Control\\DeviceClasses\\" + kInterfaceClass;

void SetText(const std::wstring& key, const wchar_t* name, const std::wstring& text)
{
    // The size is in bytes and includes the terminating null, as REG_SZ data requires.
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}
} // namespace

void cFakeDevices::Add(const std::wstring& portName, const std::wstring& hardwareId, bool present)
{
    const std::wstring instance = hardwareId + L"\\6&1&0&" + std::to_wstring(++m_added);
    std::wstring link = instance + L'#' + kInterfaceClass;
    // A key name cannot contain a backslash, so USB\VID_0ABC&PID_12EF&MI_01\6&1&0&1 becomes
    // USB#VID_0ABC&PID_12EF&MI_01#6&1&0&1 before the class.
    std::ranges::replace(link, L'\\', L'#');
    const std::wstring interfaceKey = kClassKey + L"\\##?#" + link;

    SetText(kEnumKey + instance, L"ClassGUID", L"{4d36e978-e325-11ce-bfc1-08002be10318}");
    SetRegistryValue(HKEY_LOCAL_MACHINE, kEnumKey + instance + L"\\Device Parameters", L"PortName", portName);
    SetText(interfaceKey, L"DeviceInstance", instance);
    SetText(interfaceKey + L"\\#", L"SymbolicLink", L"\\\\?\\" + link);
    SetRegistryValue(HKEY_LOCAL_MACHINE, interfaceKey + L"\\#\\Control", L"Linked", present);
}

void cFakeDevices::RemoveAll()
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClassKey.c_str());
}
