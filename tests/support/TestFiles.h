#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

inline void WriteWholeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadWholeFile(const fs::path& path)
{
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

inline fs::path ProgramPath()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// A folder that starts empty and is removed with this object.
class cScratchFolder
{
public:
    cScratchFolder() : cScratchFolder(UniquePath()) {}
    explicit cScratchFolder(fs::path path) : m_path(std::move(path))
    {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    cScratchFolder(const cScratchFolder&) = delete;
    ~cScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    const fs::path& Path() const { return m_path; }

private:
    static fs::path UniquePath()
    {
        static unsigned made = 0;
        return "C:\\scratch\\" + std::to_string(GetCurrentProcessId()) + '-' + std::to_string(++made);
    }

    fs::path m_path;
};
