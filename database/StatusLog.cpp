#include "StatusLog.h"

#include "Text.h"

constinit cDB2TraceLog g_defaultStatusLog;

void cDB2TraceLog::Log(const std::wstring& text, eDB2StatusLevel level)
{
    Log(text.c_str(), level);
}

void cDB2TraceLog::Log(const wchar_t* text, eDB2StatusLevel level)
{
    if (text && *text)
        Format(L"[0x%02X] %s\n", level, text);
}
