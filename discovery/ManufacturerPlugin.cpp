#include "ManufacturerPlugin.h"

#include "Signature.h"

namespace
{
// Empty on failure.
std::wstring FullPath(const std::wstring& path)
{
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length < full.size() ? length : 0);
    return full;
}
} // namespace

bool cManufacturerPlugin::Load(const std::wstring& path)
{
    if (path.empty())
        return false;
    Unload();

    // The file loaded must be the file checked. The loader would look for a relative path in other folders
    // first, and without our handle the file could be rewritten or replaced between the two steps.
    const std::wstring fullPath = FullPath(path);
    const cFileHandle pinned(
        CreateFileW(fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!pinned || !VerifyFileSignature(fullPath.c_str()))
        return false;

    m_module.Reset(LoadLibraryW(fullPath.c_str()));
    if (m_module && ResolveEntryPoints())
        return true;
    Unload();
    return false;
}

void cManufacturerPlugin::Unload()
{
    m_entryPoints = {};
    m_module.Reset();
}

bool cManufacturerPlugin::ResolveEntryPoints()
{
    const auto find = [&](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(m_module.Get(), name));
    };
    const auto bind = [&]<typename Function>(const char* name, Function*& entryPoint) {
        return (entryPoint = reinterpret_cast<Function*>(find(name))) != nullptr;
    };

    // Those that are only found are never called, but a library without them is not a plug-in.
    return find("GetManufacturer") && bind("GetDeviceCount", m_entryPoints.GetDeviceCount) &&
           bind("GetDeviceMainID", m_entryPoints.GetDeviceMainID) &&
           bind("GetDeviceBootID", m_entryPoints.GetDeviceBootID) &&
           bind("GetInterfaceIndex", m_entryPoints.GetInterfaceIndex) && find("GetFeatureCount") &&
           find("GetFeature") && bind("GetImageStore", m_entryPoints.GetImageStore) && find("GetImageInfo") &&
           find("GetImageBootCompatibility") && find("MapVersionInfo");
}
