#pragma once

#include "TestFiles.h"

// The folder in which the library looks for plug-ins, emptied before and after.
class cPluginFolder : public cScratchFolder
{
public:
    cPluginFolder();
    using cScratchFolder::cScratchFolder;

    // Copies one of the builds of TestPlugin.c ("signed", "unsigned", "foreign", "incomplete") here. Without
    // settings it declares the device that cFakeDevices plugs in.
    fs::path Install(const std::string& build, const std::string& name,
                     const std::string& settings = "") const;

    static bool HasRun(fs::path plugin) { return fs::exists(plugin += ".ran"); }
    static bool IsLoaded(const fs::path& plugin) { return GetModuleHandleW(plugin.c_str()) != nullptr; }
};
