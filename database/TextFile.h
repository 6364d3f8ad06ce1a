#pragma once

#include "Bytes.h"

#include <windows.h>

#include <string>

// Recognises a UTF-16 byte-order mark, which counts only in a text of even size.
void DetectTextEncoding(ByteSpan bytes, bool& littleEndian, bool& bigEndian);

// The whole text of one table, handed out line by line. Without a byte-order mark it is taken to be in the
// thread's ANSI code page.
class cDB2TextFile
{
public:
    explicit cDB2TextFile(const std::wstring& path);
    cDB2TextFile(HMODULE module, const wchar_t* resourceType, uint16_t resourceId);

    // The Windows error code of reading.
    DWORD GetStatus() const { return m_status; }
    bool IsValid() const { return m_status == ERROR_SUCCESS; }

    // The next line, without its LF or CR LF; false at the end.
    bool ReadLine(std::wstring& line);

private:
    DWORD ReadFromFile(const std::wstring& path);
    DWORD ReadFromResource(HMODULE module, const wchar_t* type, uint16_t id);

    std::wstring m_text;
    size_t m_position = 0;
    DWORD m_status = ERROR_FILE_NOT_FOUND;
};
