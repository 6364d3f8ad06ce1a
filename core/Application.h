#pragma once

#include "Core.h"
#include "WinApp.h"

// The library's application object. It makes the core on first use, because loading plug-ins is not allowed
// under the loader lock, where InitInstance runs.
class CVornDiagnosticsDLL final : public CWinApp
{
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

    // Null before InitInstance and after ExitInstance. Any thread.
    cVornDiagnosticsCore* GetCore();

private:
    cCriticalSection m_lock;
    std::unique_ptr<cVornDiagnosticsCore> m_core;
    bool m_initialized = false;
};
