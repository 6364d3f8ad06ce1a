#include "Core.h"

#include "Thread.h"

namespace
{
constexpr DWORD kMonitorWakeUpMs = 300000;
constexpr DWORD kMonitorEndWaitMs = 3000;
} // namespace

// Without a monitor the connection goes on, and only the streamed records stay empty.
void cVornDiagnosticsCore::StartMonitor()
{
    if (!m_exitEvent || m_monitor)
        return;

    // A monitor that ended early, or was terminated, has left the event set.
    ResetEvent(m_exitEvent.Get());
    m_monitorStopping = false;
    m_monitor.Reset(CreateThread(nullptr, 0, LogMonitorThread, this, 0, nullptr));
}

void cVornDiagnosticsCore::StopMonitor()
{
    if (!m_monitor)
        return;
    m_monitorStopping = true;
    SetEvent(m_exitEvent.Get());

    // At unload this always times out: the thread has left our code, but needs the loader lock to end.
    if (GetThreadId(m_monitor.Get()) != GetCurrentThreadId() &&
        !HasThreadEnded(m_monitor.Get(), kMonitorEndWaitMs))
    {
        const cLock soThatItDoesNotDieHoldingIt(m_lock);
        KillThread(m_monitor.Get());
    }
    m_monitor.Reset();
}

DWORD WINAPI cVornDiagnosticsCore::LogMonitorThread(void* core)
{
    auto& self = *static_cast<cVornDiagnosticsCore*>(core);
    const HANDLE events[] = {self.m_exitEvent.Get(), self.m_server.GetLog().GetEvent()};
    for (;;)
    {
        const DWORD result =
            WaitForMultipleObjectsEx(events[1] ? 2 : 1, events, FALSE, kMonitorWakeUpMs, TRUE);
        if (result == WAIT_OBJECT_0 + 1)
            self.DispatchNewFrames();
        else if (result != WAIT_TIMEOUT)
            return 0;
    }
}

void cVornDiagnosticsCore::DispatchNewFrames()
{
    // A backlog is dropped on stopping. Its records are about to be forgotten, and working through it could
    // take long enough to get this thread terminated in the middle of an allocation.
    const cProtocolLog& log = m_server.GetLog();
    for (const uint32_t end = log.GetCount(); m_nextLogIndex != end && !m_monitorStopping; ++m_nextLogIndex)
    {
        try
        {
            if (const sProtocolBuffer frame = log.Get(m_nextLogIndex); frame.IsOfType(SBT_RECEIVED))
                ProcessReceivedPacket(frame);
        }
        catch (const std::bad_alloc&)
        {
            // Costs this frame only.
        }
    }
}

void cVornDiagnosticsCore::ProcessReceivedPacket(const sProtocolBuffer& frame)
{
    const sDiagBuffer packet(frame.GetSharedBuffer());
    if (!packet.IsValid())
        return;

    switch (packet.GetCommandCode())
    {
    case diag_command::Version:
        ProcessVersionResponse(packet, nullptr);
        break;
    case diag_command::Timestamp:
        ProcessTimestampResponse(packet, nullptr);
        break;
    case diag_command::StatusSnapshot:
        ProcessStatusSnapshotResponse(packet, nullptr);
        break;
    case diag_command::Subsystem:
        if (const sDiagSubsystemCmd reply(packet.GetSharedBuffer()); kEVDOState.IsCarriedBy(reply))
            ProcessEVDOStateResponse(reply, nullptr);
        else if (kCallManagerState.IsCarriedBy(reply))
            ProcessCMStateInfoResponse(reply, nullptr);
        break;
    case diag_command::Log:
        DispatchLog(sDiagLog(packet.GetSharedBuffer()));
        break;
    }
}

void cVornDiagnosticsCore::DispatchLog(const sDiagLog& log)
{
    switch (log.GetLogCode())
    {
    case log_code::EVDOAirLinkSummary:
        ProcessEVDOAirLinkSummaryLog(log);
        break;
    case log_code::EVDOPower:
        ProcessEVDOPowerLog(log);
        break;
    case log_code::EVDOSector:
        ProcessEVDOSectorLog(log);
        break;
    case log_code::EVDOSessionAttempt:
        ProcessEVDOSessionAttemptLog(log);
        break;
    case log_code::EVDOPilotSets:
        ProcessEVDOPilotSetsLog(log);
        break;
    case log_code::FDCHFrameInfo:
        ProcessFDCHFrameInfoLog(log);
        break;
    case log_code::FingerStatus:
    case log_code::SearcherDump:
        ProcessSearcherTNGLog(log);
        break;
    }
}
