#include "PluginFolder.h"

cPluginFolder::cPluginFolder()
    : cScratchFolder(fs::path(_wgetenv(L"ProgramFiles")) / "Ulvarcom Inc\\Vorn\\Manufacturers\\x86")
{
}

fs::path cPluginFolder::Install(const std::string& build, const std::string& name,
                                const std::string& settings) const
{
    const fs::path plugin = Path() / (name + ".dll");
    fs::copy_file(ProgramPath().parent_path() / "plugins" / (build + ".dll"), plugin);
    WriteWholeFile(Path() / (name + ".dll.ini"), settings);
    return plugin;
}
