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

    // Null before InitInstance and after ExitInstance, even once the object has been destroyed. Any thread.
    static cVornDiagnosticsCore* GetCore();

private:
    // Outside the object, because at process exit another library's detach routine can call us after our own
    // has run and our globals are gone.
    static constinit inline std::atomic<CVornDiagnosticsDLL*> s_initialized = nullptr;

    cCriticalSection m_lock;
    std::unique_ptr<cVornDiagnosticsCore> m_core;
};
