#include "TextFile.h"

#include "Owner.h"
#include "Text.h"

#include <algorithm>

namespace
{
constexpr LONGLONG kMaxFileSize = 0x800000;

std::wstring Decode(const void* data, size_t size)
{
    const ByteSpan bytes(static_cast<const uint8_t*>(data), size);
    bool littleEndian = false;
    bool bigEndian = false;
    DetectTextEncoding(bytes, littleEndian, bigEndian);
    if (!littleEndian && !bigEndian)
        return ToWide({static_cast<const char*>(data), size}, CP_THREAD_ACP);

    std::wstring text;
    text.reserve(size / 2);
    for (size_t at = 2; at < size; at += 2)
    {
        const uint16_t unit = ReadLE<uint16_t>(bytes, at);
        text.push_back(bigEndian ? std::rotl(unit, 8) : unit);
    }
    return text;
}
} // namespace

void DetectTextEncoding(ByteSpan bytes, bool& littleEndian, bool& bigEndian)
{
    const uint16_t mark = !bytes.empty() && bytes.size() % 2 == 0 ? ReadLE<uint16_t>(bytes, 0) : 0;
    littleEndian = mark == 0xFEFF;
    bigEndian = mark == 0xFFFE;
}

cDB2TextFile::cDB2TextFile(const std::wstring& path)
{
    if (!path.empty())
        m_status = ReadFromFile(path);
}

cDB2TextFile::cDB2TextFile(HMODULE module, const wchar_t* resourceType, uint16_t resourceId)
{
    m_status = ReadFromResource(module, resourceType, resourceId);
}

DWORD cDB2TextFile::ReadFromFile(const std::wstring& path)
{
    const cFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        return GetLastError();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxFileSize)
        return ERROR_GEN_FAILURE;

    const cHandle mapping(CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping)
        return GetLastError();
    const cMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
    if (!view)
        return GetLastError();

    m_text = Decode(view.Get(), size.LowPart);
    return ERROR_SUCCESS;
}

DWORD cDB2TextFile::ReadFromResource(HMODULE module, const wchar_t* type, uint16_t id)
{
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!resource)
        return GetLastError();

    // An empty resource sets no error, and must not inherit an unrelated one.
    SetLastError(ERROR_SUCCESS);
    const DWORD size = SizeofResource(module, resource);
    const void* data = size != 0 ? LockResource(LoadResource(module, resource)) : nullptr;
    if (!data)
        return GetLastError();

    m_text = Decode(data, size);
    return ERROR_SUCCESS;
}

bool cDB2TextFile::ReadLine(std::wstring& line)
{
    if (m_position >= m_text.size())
        return false;
    const size_t end = std::min(m_text.find(L'\n', m_position), m_text.size());
    line.assign(m_text, m_position, end - m_position);
    if (line.ends_with(L'\r'))
        line.pop_back();
    m_position = end + 1;
    return true;
}
