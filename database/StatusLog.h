#pragma once

#include <string>

enum eDB2StatusLevel : int
{
    DB2_WARNING = 1,
    DB2_ERROR = 2,
};

// Receives the problems found while a database loads.
class cDB2StatusLog
{
public:
    virtual void Log(const std::wstring& text, eDB2StatusLevel level) = 0;
    virtual void Log(const wchar_t* text, eDB2StatusLevel level) = 0;

protected:
    ~cDB2StatusLog() = default;
};

// The default sink. A library has no output of its own, so it formats each line and drops it.
class cDB2TraceLog final : public cDB2StatusLog
{
public:
    void Log(const std::wstring& text, eDB2StatusLevel level) override;
    void Log(const wchar_t* text, eDB2StatusLevel level) override;
};

extern cDB2TraceLog g_defaultStatusLog;
