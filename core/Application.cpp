#include "Application.h"

BOOL CVornDiagnosticsDLL::InitInstance()
{
    CWinApp::InitInstance();
    const cLock lock(m_lock);
    m_initialized = true;
    return TRUE;
}

int CVornDiagnosticsDLL::ExitInstance()
{
    m_initialized = false;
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
    const cLock lock(m_lock);
    if (m_initialized && !m_core)
    {
        // Kept only when complete, so that the next call starts afresh if memory runs out.
        auto core = std::make_unique<cVornDiagnosticsCore>(GetInstanceHandle());
        core->Initialize();
        m_core = std::move(core);
    }
    return m_core.get();
}
