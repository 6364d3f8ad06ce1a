#include "Core.h"

cVornDiagnosticsCore::~cVornDiagnosticsCore()
{
    // Normally Cleanup has done this. If it could not, the thread must still not outlive us.
    StopMonitor();
}

bool cVornDiagnosticsCore::Initialize()
{
    // Whatever did not load only means that those packets decode to nothing.
    m_packetDatabase.LoadFromResources(m_module, L"PRMXDB");
    m_nvDatabase.LoadFromResources(m_module, L"NVDB");

    m_plugins.LoadAll();
    m_diagnosticInterfaceIds = m_plugins.GetInterfaceIDs({kDiagnosticInterface});
    return true;
}

bool cVornDiagnosticsCore::Cleanup()
{
    Disconnect();
    m_plugins.UnloadAll();
    m_diagnosticInterfaceIds.clear();
    return true;
}
