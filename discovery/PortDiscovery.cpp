#include "PortDiscovery.h"

#include "Owner.h"
#include "Text.h"

#include <setupapi.h>

#include <cwchar>
#include <optional>

namespace
{
constexpr GUID kComPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// The most that we take of a device path or a registry value.
constexpr DWORD kBufferBytes = 4102;

using cDeviceSet = cOwner<HDEVINFO, SetupDiDestroyDeviceInfoList, -1>;

std::optional<std::wstring> GetDevicePath(HDEVINFO devices, DWORD index)
{
    SP_DEVICE_INTERFACE_DATA member{};
    member.cbSize = sizeof(member);
    if (!SetupDiEnumDeviceInterfaces(devices, nullptr, &kComPortInterface, index, &member))
        return std::nullopt;

    // One character more than we offer, so that the path always ends.
    alignas(SP_DEVICE_INTERFACE_DETAIL_DATA_W) std::byte buffer[kBufferBytes + sizeof(wchar_t)] = {};
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer);
    detail->cbSize = sizeof(*detail);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    if (!SetupDiGetDeviceInterfaceDetailW(devices, &member, detail, kBufferBytes, nullptr, &device))
        return std::nullopt;
    return reinterpret_cast<const wchar_t*>(buffer + offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath));
}

// Empty when it cannot be read.
std::wstring ReadPortName(const std::wstring& keyPath)
{
    cRegistryKey key;
    wchar_t value[kBufferBytes / sizeof(wchar_t)] = {};
    DWORD size = sizeof(value);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS ||
        RegQueryValueExW(key.Get(), L"PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS)
        return {};

    // The registry does not promise a terminator.
    return {value, wcsnlen(value, size / sizeof(wchar_t))};
}

// 0 when the name holds no usable number.
uint8_t PortNumber(const std::wstring& portName)
{
    size_t at = portName.find(L"COM");
    if (at == portName.npos)
        at = portName.find(L"com");
    const long number = at == portName.npos ? 0 : std::wcstol(portName.c_str() + at + 3, nullptr, 10);
    return number >= 1 && number <= UINT8_MAX ? static_cast<uint8_t>(number) : 0;
}

// A device path reads \\?\<bus>#<device>#<instance>#<interface class>.
uint8_t DiagnosticPortOf(const std::wstring& devicePath, const std::set<std::string>& interfaceIds)
{
    enum : size_t
    {
        Bus,
        Device,
        Instance,
        Count
    };
    const std::wstring path = ToLower(devicePath);
    auto parts = Tokenize(path, L"#");
    if (parts.size() <= Device || !interfaceIds.contains(ToNarrow(parts[Device], CP_ACP)))
        return 0;
    parts.resize(Count);

    std::wstring keyPath =
        L"System\\CurrentControlSet\\Enum\\" + RemoveAll(std::wstring(parts[Bus]), L"\\\\?\\");
    keyPath.append(L"\\").append(parts[Device]).append(L"\\").append(parts[Instance]);
    return PortNumber(ReadPortName(keyPath + L"\\Device Parameters"));
}
} // namespace

std::set<uint8_t> EnumerateDiagnosticPorts(const std::set<std::string>& interfaceIds)
{
    std::set<uint8_t> ports;
    const cDeviceSet devices(
        SetupDiGetClassDevsW(&kComPortInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (!devices)
        return ports;

    for (DWORD index = 0; const auto path = GetDevicePath(devices.Get(), index); ++index)
    {
        if (const uint8_t port = DiagnosticPortOf(*path, interfaceIds))
            ports.insert(port);
    }
    return ports;
}
