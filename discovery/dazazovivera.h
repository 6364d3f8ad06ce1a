#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// DazaZovIvera (TBD), the process-wide trace facility. It is silent and touches nothing until TBDInitialize
// has run, which the library itself never calls. Any thread may report.

enum eTBDLevel : int32_t
{
    TBDOL_TRACE,
    TBDOL_INFORMATION,
    TBDOL_ERROR,
    TBDOL_NONE,
};

enum eTBDCategory : int32_t
{
    TBDCT_NULL,
    TBDCT_ALL,
    TBDCT_ALL_FUNCTIONS,
    TBDCT_ALL_MEMORY,
    TBCT_INFO,
    TBCT_READ,
    TBDCT_INTERNAL, // the facility's own messages, which are always emitted
};

// The format follows the rules of Format in Text.h.
void TBDReport(eTBDCategory category, eTBDLevel level, const wchar_t* format, ...);

// Reports a false condition, and gives the condition.
bool TBDAssert(bool condition, const char* expression, const char* file, int line);

constexpr size_t kTBDTimeStampSize = 128;
bool TBDFormatTimeStamp(wchar_t* psBuffer);

// Each value is looked for under HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE.
void TBDApplyRegistryOverrides();
void TBDReadRegistryOverrides(const std::wstring& keyPath);

// Moves the log's contents to <name>_BACKUP once it has reached MaxLogSize.
void CheckLogFile();

// Starts from the default settings and applies the overrides, the second key's over the first's. Gives an
// event that makes the next report read them again. Neither call may run while another thread reports.
HANDLE TBDInitialize(const std::wstring& firstKeyPath, const std::wstring& secondKeyPath,
                     const std::wstring& logFileName);
void TBDShutdown();
