#include "Application.h"

BOOL CVornDiagnosticsDLL::InitInstance()
{
    CWinApp::InitInstance();
    s_initialized = this;
    return TRUE;
}

int CVornDiagnosticsDLL::ExitInstance()
{
    s_initialized = nullptr;
    if (IsProcessTerminating())
    {
        // Our threads are dead and may have died holding any lock. Windows closes the port and takes the
        // memory.
        static_cast<void>(m_core.release());
    }
    else if (const auto core = std::move(m_core))
    {
        core->Cleanup();
    }
    return CWinApp::ExitInstance();
}

cVornDiagnosticsCore* CVornDiagnosticsDLL::GetCore()
{
    CVornDiagnosticsDLL* app = s_initialized;
    if (!app)
        return nullptr;

    const cLock lock(app->m_lock);
    if (!app->m_core)
    {
        // Kept only when complete, so that the next call starts afresh if memory runs out.
        auto core = std::make_unique<cVornDiagnosticsCore>(app->GetInstanceHandle());
        core->Initialize();
        app->m_core = std::move(core);
    }
    return app->m_core.get();
}
