#include "ManufacturerRegistry.h"

#include "Files.h"
#include "Text.h"

#include <shlobj.h>

#include <optional>

namespace
{
constexpr uint32_t kImageStoreCapacity = 521;
constexpr int32_t kNoInterface = -1;

std::wstring WithBackslash(std::wstring_view folder)
{
    return std::wstring(folder).append(folder.ends_with(L'\\') ? L"" : L"\\");
}

std::optional<sManufacturerDevice> DescribeDevice(const sPluginEntryPoints& plugin, uint16_t index)
{
    sManufacturerDevice device;
    device.index = index;
    if (plugin.GetDeviceMainID(index, &device.mainId.vendorId, &device.mainId.productId) != 0 ||
        plugin.GetDeviceBootID(index, &device.bootId.vendorId, &device.bootId.productId) != 0)
        return std::nullopt;

    for (int32_t type = 0; type < kBootInterface; ++type)
    {
        int32_t number = kNoInterface;
        if (plugin.GetInterfaceIndex(index, static_cast<uint32_t>(type), &number) == 0 &&
            number != kNoInterface)
        {
            device.interfaceIds[type] = ToNarrow(
                Format(L"vid_%04x&pid_%04x&mi_%02u", device.mainId.vendorId, device.mainId.productId, number),
                CP_ACP);
        }
    }
    device.interfaceIds[kBootInterface] =
        ToNarrow(Format(L"vid_%04x&pid_%04x", device.bootId.vendorId, device.bootId.productId), CP_ACP);

    // One more than we offer, so that the text ends even if the plug-in fills the buffer.
    wchar_t folder[kImageStoreCapacity + 1] = {};
    if (plugin.GetImageStore(index, kImageStoreCapacity, folder) != 0 || !IsDirectory(folder))
        return std::nullopt;
    device.imageStore = WithBackslash(TrimRight(ToLower(folder)));
    return device;
}
} // namespace

std::wstring GetProductFolder()
{
    wchar_t programFiles[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles)) ||
        Trim(programFiles).empty())
        return L".\\";
    return WithBackslash(Trim(programFiles)) + L"Ulvarcom Inc\\Vorn\\";
}

void cManufacturerRegistry::LoadAll()
{
    UnloadAll();

    const std::wstring folder = GetProductFolder() + L"Manufacturers\\x86\\";
    WIN32_FIND_DATAW match;
    const cFindHandle search(FindFirstFileExW((folder + L"*.dll").c_str(), FindExInfoStandard, &match,
                                              FindExSearchNameMatch, nullptr, 0));
    for (bool found = static_cast<bool>(search); found; found = FindNextFileW(search.Get(), &match))
        LoadPlugin(folder + match.cFileName);
}

bool cManufacturerRegistry::LoadPlugin(const std::wstring& path)
{
    const auto plugin = std::make_shared<cManufacturerPlugin>();
    uint16_t count = 0;
    if (!plugin->Load(path) || plugin->GetEntryPoints().GetDeviceCount(&count) != 0)
        return false;

    // Within one plug-in it is the later of two devices that stays.
    std::map<sDeviceID, sManufacturerDevice> declared;
    for (uint16_t index = 0; index < count; ++index)
    {
        if (auto device = DescribeDevice(plugin->GetEntryPoints(), index))
        {
            device->plugin = plugin;
            declared[device->mainId] = *device;
        }
    }

    const size_t before = m_devices.size();
    m_devices.merge(declared);
    return m_devices.size() > before;
}

std::set<std::string> cManufacturerRegistry::GetInterfaceIDs(const std::set<int32_t>& types) const
{
    std::set<std::string> ids;
    for (const auto& [key, device] : m_devices)
    {
        for (const auto& [type, id] : device.interfaceIds)
        {
            if (types.contains(type))
                ids.insert(id);
        }
    }
    return ids;
}
