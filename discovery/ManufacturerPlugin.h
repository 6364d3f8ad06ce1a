#pragma once

#include "Owner.h"

#include <string>

// The entry points that we call (docs/plugins.md). Each gives 0 on success.
struct sPluginEntryPoints
{
    using GetIDs = int32_t __cdecl(uint32_t device, uint16_t* vendorId, uint16_t* productId);

    int32_t(__cdecl* GetDeviceCount)(uint16_t* count);
    GetIDs* GetDeviceMainID;
    GetIDs* GetDeviceBootID;
    int32_t(__cdecl* GetInterfaceIndex)(uint32_t device, uint32_t interfaceType, int32_t* interfaceNumber);
    int32_t(__cdecl* GetImageStore)(uint32_t device, uint32_t capacity, wchar_t* folder);
};

// One manufacturer's library, which tells us what USB devices are modems.
class cManufacturerPlugin
{
public:
    // True when the file's signature verifies and it has every entry point. No code of a file that does not
    // verify ever runs.
    bool Load(const std::wstring& path);
    void Unload();

    // Null unless loaded.
    const sPluginEntryPoints& GetEntryPoints() const { return m_entryPoints; }

private:
    bool ResolveEntryPoints();

    cModule m_module;
    sPluginEntryPoints m_entryPoints{};
};
