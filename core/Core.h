#pragma once

#include "DiagProtocolServer.h"
#include "DiagTimestamp.h"
#include "Items.h"
#include "ManufacturerRegistry.h"
#include "PacketIds.h"
#include "VornDiagnostics.h"

// By pilot PN.
template <typename Pilot>
using PilotMap = std::map<uint16_t, Pilot>;

// The latest of every record, in its exported layout. A version of 0 means that there is none.
struct sCachedRecords
{
    sSlottedInfo slotted{};
    DiagTimestamp deviceTime = 0;
    sCDMAStatus cdmaStatus{};
    sCallManagerInfo callManager{};
    sCDMARadioInfo cdmaRadio{};
    PilotMap<sCDMAPilotInfo> cdmaPilots;
    sCDMAFrameErrorRateInfo cdmaFrames{};
    sEVDOStatus evdoStatus{};
    sEVDOSectorInfo evdoSector{};
    sEVDOSessionAttemptInfo evdoSessionAttempt{};
    sEVDORadioInfo evdoRadio{};
    PilotMap<sEVDOPilotInfo> evdoPilots;
    sEVDOPacketErrorRateInfo evdoPacketErrorRate{};
    sEVDODataRateInfo evdoDataRate{};
};

// Everything that lives between calls. The public operations are the exports' own, with their results and
// thread rules (VornDiagnostics.h); docs/threads.md has the threads and the lock order.
class cVornDiagnosticsCore
{
public:
    // Lifecycle.cpp. `module` holds the built-in tables.
    explicit cVornDiagnosticsCore(HMODULE module) : m_module(module) {}
    ~cVornDiagnosticsCore();
    bool Initialize();
    bool Cleanup();

    // Connection.cpp
    std::set<uint8_t> EnumeratePorts() const;
    uint32_t Connect(uint8_t port);
    uint32_t Disconnect();
    uint8_t GetConnectedPortID() const;

    // Getters.cpp
    uint32_t GetTimestamp(uint64_t* timestamp);
    uint32_t GetCDMAStatus(sCDMAStatus* status);
    uint32_t GetSlottedInfo(sSlottedInfo* info);
    uint32_t GetCallManagerInfo(sCallManagerInfo* info);
    uint32_t GetEVDOStatus(sEVDOStatus* status);
    uint32_t GetLastCDMARadioInfo(sCDMARadioInfo* info);
    uint32_t GetLastCDMAFrameErrorRateInfo(sCDMAFrameErrorRateInfo* info);
    uint32_t GetLastEVDOSectorInfo(sEVDOSectorInfo* info);
    uint32_t GetLastEVDOSessionAttemptInfo(sEVDOSessionAttemptInfo* info);
    uint32_t GetLastEVDORadioInfo(sEVDORadioInfo* info);
    uint32_t GetLastEVDOPacketErrorRateInfo(sEVDOPacketErrorRateInfo* info);
    uint32_t GetLastEVDODataRateInfo(sEVDODataRateInfo* info);
    uint32_t GetLastCDMAPilotInfo(uint8_t* count, sCDMAPilotInfo* pilots);
    uint32_t GetLastEVDOPilotInfo(uint8_t* count, sEVDOPilotInfo* pilots);

    // Dispatch.cpp; on the monitor thread.
    void ProcessReceivedPacket(const sProtocolBuffer& frame);

    // Responses.cpp. Each runs twice for a reply: on the monitor thread, and on the thread of the getter,
    // which passes its caller's record as `copy`.
    uint32_t ProcessVersionResponse(const sDiagBuffer& reply, sSlottedInfo* copy);
    uint32_t ProcessTimestampResponse(const sDiagBuffer& reply, DiagTimestamp* copy);
    uint32_t ProcessStatusSnapshotResponse(const sDiagBuffer& reply, sCDMAStatus* copy);
    uint32_t ProcessCMStateInfoResponse(const sDiagSubsystemCmd& reply, sCallManagerInfo* copy);
    uint32_t ProcessEVDOStateResponse(const sDiagSubsystemCmd& reply, sEVDOStatus* copy);

private:
    template <typename View, typename Record>
    using ResponseHandler = uint32_t (cVornDiagnosticsCore::*)(const View&, Record*);

    // Connection.cpp. A request that fails, for whatever reason, gives an invalid handle.
    sProtocolBuffer SendRequestSync(SharedBufferPtr packet);
    sProtocolBuffer SendDiagCommandSync(uint8_t commandCode);
    void StartLogging();
    void ResetState();

    // Getters.cpp
    template <typename Record>
    uint32_t Fetch(uint8_t commandCode, ResponseHandler<sDiagBuffer, Record> handler, Record* record);
    template <typename Record>
    uint32_t Fetch(sSubsystemCommand command, ResponseHandler<sDiagSubsystemCmd, Record> handler,
                   Record* record);
    template <typename Record>
    uint32_t CopyCached(const Record& cached, Record* record);
    PilotMap<sCDMAPilotInfo> CopyCDMAPilots();
    PilotMap<sEVDOPilotInfo> CopyEVDOPilots();

    // Dispatch.cpp
    void StartMonitor();
    void StopMonitor();
    static DWORD WINAPI LogMonitorThread(void* core);
    void DispatchNewFrames();
    void DispatchLog(const sDiagLog& log);

    // CDMALogs.cpp. A subpacket's items begin with its ID; its handler gives how many it used, if it did.
    void ProcessFDCHFrameInfoLog(const sDiagLog& log);
    void ProcessSearcherTNGLog(const sDiagLog& log);
    std::optional<size_t> ProcessSearcherRFSubpacket(DiagTimestamp time, cItems items);
    std::optional<size_t> ProcessSearcher1Subpacket(DiagTimestamp time, cItems items);
    std::optional<size_t> ProcessSearcher4Subpacket(DiagTimestamp time, cItems items);
    void StorePilot(const sCDMAPilotInfo& pilot);

    // EVDOLogs.cpp
    uint32_t ProcessEVDOSectorLog(const sDiagLog& log);
    uint32_t ProcessEVDOSessionAttemptLog(const sDiagLog& log);
    uint32_t ProcessEVDOPowerLog(const sDiagLog& log);
    uint32_t ProcessEVDOAirLinkSummaryLog(const sDiagLog& log);
    uint32_t ProcessEVDOPilotSetsLog(const sDiagLog& log);

    // The copy is made in the same hold of the lock: later, the cache may hold another reply or nothing.
    template <typename Record>
    uint32_t Store(Record& cached, const Record& record, Record* copy = nullptr)
    {
        const cLock lock(m_lock);
        cached = record;
        if (copy)
            std::memcpy(copy, &cached, sizeof(cached));
        return VORN_SUCCESS;
    }

    // Unchanged between Initialize and Cleanup, and so read without a lock.
    const HMODULE m_module;
    cManufacturerRegistry m_plugins;
    std::set<std::string> m_diagnosticInterfaceIds;
    cCoreDatabase m_packetDatabase;
    cCoreDatabase m_nvDatabase;

    cDiagProtocolServer m_server;
    std::atomic<uint8_t> m_connectedPort = 0;

    cHandle m_monitor;
    const cHandle m_exitEvent = MakeAutoResetEvent();
    std::atomic<bool> m_monitorStopping = false;
    uint32_t m_nextLogIndex = 0; // the monitor thread's own while it runs

    cCriticalSection m_lock; // guards what follows
    sCachedRecords m_cache;
    std::set<uint32_t> m_periodicRequestIds;
};

// A record of zeros, valid and stamped with the time at which the dispatcher took up its packet.
template <typename Record>
Record NewRecord(DiagTimestamp time)
{
    Record record{};
    record.version = VORN_RECORD_VERSION;
    record.timestamp = time;
    return record;
}

inline DiagTimestamp PacketTime(const sDiagLog& log)
{
    return FileTimeToDiagTimestamp(log.GetTime());
}
