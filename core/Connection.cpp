#include "Core.h"

#include "DiagRequests.h"
#include "PortDiscovery.h"

namespace
{
constexpr uint32_t kResponseTimeoutMs = 800;
constexpr uint32_t kFirstPollDelayMs = 500;
constexpr uint32_t kPollIntervalMs = 5000;
constexpr uint32_t kMaxNotifications = 12;

// Waits for a request to end and gives how; nothing when it has fallen silent or we have lost track of it.
std::optional<sNotificationRecord> AwaitOutcome(const cNotificationQueue& queue)
{
    // The wait starts afresh after PN_SENT, so the turn on the line and the response each have the full time.
    for (uint32_t next = 0; WaitForSingleObject(queue.GetEvent(), kResponseTimeoutMs) == WAIT_OBJECT_0;)
    {
        for (sNotificationRecord record{}; next < queue.GetCount(); ++next)
        {
            if (!queue.Get(next, record))
                return std::nullopt;
            if (record.code == PN_RESPONSE || record.code == PN_TIMEOUT || record.code == PN_FAILED)
                return record;
        }
    }
    return std::nullopt;
}
} // namespace

std::set<uint8_t> cVornDiagnosticsCore::EnumeratePorts() const
{
    return EnumerateDiagnosticPorts(m_diagnosticInterfaceIds);
}

uint32_t cVornDiagnosticsCore::Connect(uint8_t port)
{
    if (!EnumeratePorts().contains(port) || m_server.IsPortOpen())
        return VORN_FAILURE;
    {
        const cLock lock(m_lock);
        m_cache.cdmaRadio = NewRecord<sCDMARadioInfo>(0);
        m_cache.cdmaPilots.clear();
    }

    m_server.StartThread();
    if (!m_server.Connect(Format(L"COM%u", port)))
    {
        // A port that opened but could not be set up would block every later attempt.
        m_server.Disconnect();
        return VORN_FAILURE;
    }
    m_connectedPort = port;
    StartMonitor();

    try
    {
        StartLogging();
    }
    catch (const std::bad_alloc&)
    {
        // We are connected now, and must say so: a caller that saw a failure would never disconnect.
    }
    return VORN_SUCCESS;
}

void cVornDiagnosticsCore::StartLogging()
{
    using namespace log_code;
    SendRequestSync(BuildLogConfigSetMask({EVDOAirLinkSummary, EVDOPower, EVDOSector, EVDOSessionAttempt,
                                           EVDOPilotSets, FDCHFrameInfo, SearcherDump}));

    for (const uint16_t polled : {EVDOSector, EVDOSessionAttempt})
    {
        sProtocolRequest request(BuildLogOnDemand(polled));
        request.initialDelayMs = kFirstPollDelayMs;
        request.responseTimeoutMs = kResponseTimeoutMs;
        request.repeatCount = sProtocolRequest::kRepeatForEver;
        request.repeatIntervalMs = kPollIntervalMs;
        if (const uint32_t id = m_server.SendRequest(request))
        {
            const cLock lock(m_lock);
            m_periodicRequestIds.insert(id);
        }
    }
}

uint32_t cVornDiagnosticsCore::Disconnect()
{
    if (!m_server.IsPortOpen())
        return VORN_FAILURE;
    m_connectedPort = 0;
    SendRequestSync(BuildLogConfigDisable());

    // The second reset forgets what the monitor dispatched while it was being stopped.
    ResetState();
    StopMonitor();
    ResetState();

    m_server.Shutdown();
    m_nextLogIndex = 0;
    return VORN_SUCCESS;
}

void cVornDiagnosticsCore::ResetState()
{
    const cLock lock(m_lock);
    for (const uint32_t id : m_periodicRequestIds)
        m_server.CancelRequest(id);
    m_periodicRequestIds.clear();
    m_cache = {};
}

uint8_t cVornDiagnosticsCore::GetConnectedPortID() const
{
    const uint8_t port = m_connectedPort;
    return port != 0 && EnumeratePorts().contains(port) ? port : 0;
}

sProtocolBuffer cVornDiagnosticsCore::SendRequestSync(SharedBufferPtr packet)
{
    const auto queue = std::make_shared<cNotificationQueue>(kMaxNotifications);
    sProtocolRequest request(std::move(packet));
    request.responseTimeoutMs = kResponseTimeoutMs;
    request.notification = cProtocolQueueNotification(queue).Clone();
    const uint32_t id = m_server.SendRequest(request);
    if (id == 0)
        return {};

    const auto outcome = AwaitOutcome(*queue);
    if (!outcome)
        m_server.CancelRequest(id);
    return outcome && outcome->code == PN_RESPONSE ? m_server.GetLog().Get(outcome->value)
                                                   : sProtocolBuffer();
}

sProtocolBuffer cVornDiagnosticsCore::SendDiagCommandSync(uint8_t commandCode)
{
    return SendRequestSync(BuildDiagCommand(commandCode));
}
