#include "dazazovivera.h"

#include "CriticalSection.h"
#include "Owner.h"
#include "Text.h"

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <optional>

#define TBD_ASSERT(condition) TBDAssert(condition, #condition, "dazazovivera", __LINE__)

namespace
{
constexpr size_t kMaxLineLength = 1023;

struct sLevelInfo
{
    const wchar_t* name;
    const wchar_t* mark;
};

constexpr sLevelInfo kLevels[] = {
    {L"TBDOL_TRACE", L" t :   "},
    {L"TBDOL_INFORMATION", L" i :   "},
    {L"TBDOL_ERROR", L" h : "},
    {L"TBDOL_NONE", L" E :   "},
};

// Atomic, because overrides are applied without the report lock.
struct sSettings
{
    std::atomic<int32_t> fileThreshold = TBDOL_NONE;
    std::atomic<int32_t> debuggerThreshold = TBDOL_NONE;
    std::array<std::atomic<bool>, TBDCT_INTERNAL> categoryEnabled{};
    std::atomic<bool> OutputToFile = true;
    std::atomic<bool> OutputToDebug = false;
    std::atomic<bool> OutputDateTimeInHeader = true;
    std::atomic<bool> OutputThreadID = true;
    std::atomic<bool> OutputTickCount = false;
    std::atomic<bool> UseAssertUI = true;
    std::atomic<bool> AssertsBreakIntoDebugger = true;
    std::atomic<int32_t> MaxLogSize = 100000000;
};

// What exists only once the facility is initialised.
struct sResources
{
    std::array<std::wstring, 2> keyPaths;
    std::wstring logFileName;
    cFileHandle logFile;
    LARGE_INTEGER counterFrequency{};
    cHandle settingsChanged = MakeAutoResetEvent();
    cCriticalSection reportLock;
    cCriticalSection fileLock; // taken inside reportLock
};

constinit bool btbdInitialized = false;
constinit sSettings settings;
constinit std::optional<sResources> resources;

void ApplyChangedSettings()
{
    if (btbdInitialized && WaitForSingleObject(resources->settingsChanged.Get(), 0) == WAIT_OBJECT_0)
        TBDApplyRegistryOverrides();
}

bool IsEmitted(eTBDCategory category, eTBDLevel level)
{
    if (category < TBDCT_NULL || category >= TBDCT_INTERNAL)
        return category == TBDCT_INTERNAL;
    return settings.categoryEnabled[category] &&
           (level >= settings.fileThreshold || level >= settings.debuggerThreshold);
}

// Appends to a zero-terminated text whatever still fits; false when that is not all.
template <typename... Arguments>
bool Append(wchar_t* text, size_t maxLength, const wchar_t* format, Arguments... arguments)
{
    const size_t length = std::wcslen(text);
    text[maxLength] = L'\0';
    return _snwprintf(text + length, maxLength - length, format, arguments...) >= 0;
}

// The size read, or nothing.
std::optional<DWORD> ReadValue(const std::wstring& keyPath, const wchar_t* name, void* data, DWORD capacity)
{
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    {
        cRegistryKey key;
        DWORD size = capacity;
        if (RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, 0, KEY_READ, nullptr, key.Put(), nullptr) ==
                ERROR_SUCCESS &&
            RegQueryValueExW(key.Get(), name, nullptr, nullptr, static_cast<BYTE*>(data), &size) ==
                ERROR_SUCCESS)
            return size;
    }
    return std::nullopt;
}

std::optional<int32_t> ReadNumber(const std::wstring& keyPath, const wchar_t* name)
{
    int32_t value = 0;
    return ReadValue(keyPath, name, &value, sizeof(value)) == sizeof(value) ? std::optional(value)
                                                                            : std::nullopt;
}

bool ReadFlag(const std::wstring& keyPath, const wchar_t* name, bool current)
{
    return ReadNumber(keyPath, name).value_or(current) != 0;
}

void ReadLevel(const std::wstring& keyPath, const wchar_t* name,
               std::initializer_list<std::atomic<int32_t>*> thresholds)
{
    std::array<wchar_t, 32> text{};
    if (!ReadValue(keyPath, name, text.data(), sizeof(text)))
        return;
    text.back() = L'\0';
    for (int32_t level = TBDOL_TRACE; level <= TBDOL_NONE; ++level)
    {
        if (_wcsicmp(text.data(), kLevels[level].name) != 0)
            continue;
        for (auto* threshold : thresholds)
            *threshold = level;
    }
}
} // namespace

void TBDReport(eTBDCategory category, eTBDLevel level, const wchar_t* format, ...)
{
    if (!btbdInitialized)
        return;
    ApplyChangedSettings();

    const cLock lock(resources->reportLock);
    if (!IsEmitted(category, level))
        return;
    CheckLogFile();

    wchar_t message[kMaxLineLength + 1] = {};
    va_list arguments;
    va_start(arguments, format);
    if (!format || _vsnwprintf(message, kMaxLineLength, format, arguments) < 0)
        message[0] = L'\0';
    va_end(arguments);

    wchar_t line[kMaxLineLength + 1] = L"DazaZovIvera ";
    if (wchar_t stamp[kTBDTimeStampSize]; TBDFormatTimeStamp(stamp))
        Append(line, kMaxLineLength, L"%s", stamp);
    if (settings.OutputThreadID)
        Append(line, kMaxLineLength, L" 0x%08x", GetCurrentThreadId());
    if (settings.OutputTickCount)
        Append(line, kMaxLineLength, L"TC 0x%08x : ", GetTickCount());
    const bool knownLevel = level >= TBDOL_TRACE && level <= TBDOL_NONE;
    Append(line, kMaxLineLength, L"%s%s\r\n", knownLevel ? kLevels[level].mark : L" ? : ", message);

    if (settings.OutputToDebug)
        OutputDebugStringW(line);
}

bool TBDAssert(bool condition, const char* expression, const char* file, int line)
{
    ApplyChangedSettings();
    if (!condition)
    {
        const auto widen = [](const char* text) { return text ? ToWide(text, CP_ACP) : L"(null)"; };
        TBDReport(TBDCT_INTERNAL, TBDOL_NONE, L"TBD : ASSERT FAILURE in \"%s\" at line %d : %s",
                  widen(file).c_str(), line, widen(expression).c_str());
    }
    return condition;
}

bool TBDFormatTimeStamp(wchar_t* psBuffer)
{
    // Not through TBDAssert on the good path: this runs inside the report lock, where no override is applied.
    if (!psBuffer)
        return TBD_ASSERT(psBuffer != NULL);

    constexpr size_t kMaxLength = kTBDTimeStampSize - 1;
    SYSTEMTIME now;
    GetLocalTime(&now);
    psBuffer[0] = L'\0';
    if (!Append(psBuffer, kMaxLength, L"%02d:%02d:%02d.%03d", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds))
        return false;

    LARGE_INTEGER counter;
    if (!btbdInitialized || !QueryPerformanceCounter(&counter))
        return true;
    return Append(psBuffer, kMaxLength, L" %.6f",
                  static_cast<double>(counter.QuadPart) /
                      static_cast<double>(resources->counterFrequency.QuadPart));
}

void TBDApplyRegistryOverrides()
{
    if (!btbdInitialized)
    {
        TBD_ASSERT(btbdInitialized);
        return;
    }
    TBDReport(TBCT_INFO, TBDOL_INFORMATION, L"Apply TBD logging registry over-rides");
    for (const std::wstring& keyPath : resources->keyPaths)
        TBDReadRegistryOverrides(keyPath);
}

void TBDReadRegistryOverrides(const std::wstring& keyPath)
{
    TBD_ASSERT(btbdInitialized);

    const auto update = [&](const wchar_t* name, std::atomic<bool>& flag) {
        flag = ReadFlag(keyPath, name, flag);
    };
    update(L"AssertsBreakIntoDebugger", settings.AssertsBreakIntoDebugger);
    update(L"UseAssertUI", settings.UseAssertUI);
    update(L"OutputTickCount", settings.OutputTickCount);
    update(L"OutputThreadID", settings.OutputThreadID);
    const bool dateTime = ReadFlag(keyPath, L"OutputDateTimeInHeader", settings.OutputDateTimeInHeader);
    update(L"OutputToDebug", settings.OutputToDebug);
    const bool toFile = ReadFlag(keyPath, L"OutputToFile", settings.OutputToFile);

    if (toFile && !settings.OutputToFile)
    {
        TBDReport(
            TBDCT_INTERNAL, TBDOL_NONE,
            L"TBD : \"OutputToFile\" can NOT be enabled from the registry if it was initially disabled");
    }
    else
    {
        settings.OutputToFile = toFile;
    }
    if (dateTime != settings.OutputDateTimeInHeader)
    {
        TBDReport(TBDCT_INTERNAL, TBDOL_NONE,
                  L"TBD : \"OutputDateTimeInHeader\" can NOT be enabled or disabled from the registry");
    }

    ReadLevel(keyPath, L"TraceLevel", {&settings.fileThreshold, &settings.debuggerThreshold});
    ReadLevel(keyPath, L"TraceLevelAll", {&settings.fileThreshold, &settings.debuggerThreshold});
    ReadLevel(keyPath, L"TraceLevelFile", {&settings.fileThreshold});
    ReadLevel(keyPath, L"TraceLevelDebug", {&settings.debuggerThreshold});

    update(L"TBDCT_ALL", settings.categoryEnabled[TBDCT_ALL]);
    update(L"TBDCT_ALL_FUNCTIONS", settings.categoryEnabled[TBDCT_ALL_FUNCTIONS]);
    update(L"TBDCT_ALL_MEMORY", settings.categoryEnabled[TBDCT_ALL_MEMORY]);
    update(L"TBCT_INFO", settings.categoryEnabled[TBCT_INFO]);
    update(L"TBCT_READ", settings.categoryEnabled[TBCT_READ]);

    if (const int32_t limit = ReadNumber(keyPath, L"MaxLogSize").value_or(0); limit >= 1)
        settings.MaxLogSize = limit;
}

void CheckLogFile()
{
    if (!btbdInitialized)
    {
        TBDReport(TBDCT_INTERNAL, TBDOL_NONE, L"CheckLogFile(): TBD NOT initialized (btbdInitialized = %i)",
                  0);
        return;
    }

    const cLock lock(resources->fileLock);
    const HANDLE file = resources->logFile.Get();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart < settings.MaxLogSize)
        return;

    wchar_t backup[MAX_PATH] = {};
    Append(backup, MAX_PATH - 1, L"%s_BACKUP", resources->logFileName.c_str());
    SetFileAttributesW(backup, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(backup);
    CopyFileW(resources->logFileName.c_str(), backup, FALSE);
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
}

HANDLE TBDInitialize(const std::wstring& firstKeyPath, const std::wstring& secondKeyPath,
                     const std::wstring& logFileName)
{
    std::construct_at(&settings);
    resources.emplace();
    resources->keyPaths = {firstKeyPath, secondKeyPath};
    resources->logFileName = logFileName;
    resources->logFile.Reset(CreateFileW(logFileName.c_str(), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    QueryPerformanceFrequency(&resources->counterFrequency);
    btbdInitialized = true;

    TBDApplyRegistryOverrides();
    return resources->settingsChanged.Get();
}

void TBDShutdown()
{
    btbdInitialized = false;
    resources.reset();
}
