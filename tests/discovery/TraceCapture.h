#pragma once

#include "ImportPatch.h"
#include "Registry.h"
#include "TestFiles.h"
#include "Text.h"
#include "dazazovivera.h"

#include <utility>

// Starts the trace facility on registry keys of its own and collects what it sends to the debugger.
class cTraceCapture
{
public:
    cTraceCapture()
    {
        RemoveKeys();
        Set(L"OutputToDebug", 1);
        Set(L"OutputThreadID", 0);
        m_changed = TBDInitialize(firstKey, secondKey, logFile);
        TakeLines();
    }
    ~cTraceCapture()
    {
        TBDShutdown();
        RemoveKeys();
    }

    template <typename Value>
    void Set(const wchar_t* name, const Value& value)
    {
        SetRegistryValue(HKEY_CURRENT_USER, firstKey, name, value);
        SetEvent(m_changed);
    }

    static std::vector<std::string> TakeLines() { return std::exchange(s_lines, {}); }

    const cScratchFolder folder;
    const fs::path logFile = folder.Path() / "trace.log";
    const std::wstring firstKey = L"Software\\VornTest" + std::to_wstring(GetCurrentProcessId());
    const std::wstring secondKey = firstKey + L"\\Second";

private:
    static void WINAPI Capture(const wchar_t* line) { s_lines.push_back(ToNarrow(line, CP_UTF8)); }

    void RemoveKeys() const
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, firstKey.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, firstKey.c_str());
    }

    static inline std::vector<std::string> s_lines;
    const cImportPatch m_patch{"OutputDebugStringW", Capture};
    HANDLE m_changed = nullptr;
};
