#pragma once

#include "ManufacturerPlugin.h"

#include <map>
#include <memory>
#include <set>

// Interface types 0 to 5 are a device's functions as its plug-in numbers them; the boot-mode id is ours.
constexpr int32_t kDiagnosticInterface = 2;
constexpr int32_t kBootInterface = 6;

struct sDeviceID
{
    uint16_t vendorId = 0xFFFF;
    uint16_t productId = 0xFFFF;
    auto operator<=>(const sDeviceID&) const = default;
};

struct sManufacturerDevice
{
    sDeviceID mainId;
    sDeviceID bootId;
    std::map<int32_t, std::string> interfaceIds; // by interface type, as they appear in a device path
    std::wstring imageStore;
    int32_t index = -1; // within its plug-in

    // A plug-in stays loaded for exactly as long as one of its devices exists.
    std::shared_ptr<const cManufacturerPlugin> plugin;
};

// Ends with a backslash.
std::wstring GetProductFolder();

// The devices that the installed plug-ins declare. It has no lock: fill it, then only read it.
class cManufacturerRegistry
{
public:
    void LoadAll();

    // True when the plug-in added a device. Of two plug-ins that declare one device, the first keeps it.
    bool LoadPlugin(const std::wstring& path);

    void UnloadAll() { m_devices.clear(); }

    std::set<std::string> GetInterfaceIDs(const std::set<int32_t>& types) const;
    const std::map<sDeviceID, sManufacturerDevice>& GetDevices() const { return m_devices; }

private:
    std::map<sDeviceID, sManufacturerDevice> m_devices;
};
