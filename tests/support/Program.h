#pragma once

#include "Owner.h"
#include "TestFiles.h"

// Runs one of the build's programs with the given standard output, and gives its exit code.
inline DWORD RunProgram(const char* name, HANDLE output)
{
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = start.hStdError = output;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW((ProgramPath().parent_path() / name).c_str(), nullptr, nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &start, &started))
        return GetLastError();

    const cHandle process(started.hProcess), thread(started.hThread);
    DWORD exitCode = 0;
    WaitForSingleObject(process.Get(), INFINITE);
    GetExitCodeProcess(process.Get(), &exitCode);
    return exitCode;
}
