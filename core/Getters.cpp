/*
 * Answers callers in two ways. Fetch sends a request, waits for the reply and gives it to a
 * handler together with the caller's record; CopyCached and CopyPilots hand out what earlier
 * packets left in m_cache. A caller must set version in its record to VORN_RECORD_VERSION
 * beforehand, or the call fails before anything is sent or copied; a timestamp has no version and
 * need only be non-null. CopyCached and CopyPilots write to the caller's memory after m_lock is
 * released.
 */
#include "Core.h"

#include "DiagRequests.h"

namespace
{
// A pilot aged exactly 2500 ms is still kept.
constexpr uint64_t kMaxPilotAgeMs = 2500;

template <typename Record>
bool IsAcceptable(const Record* record)
{
    return record && record->version == VORN_RECORD_VERSION;
}

// Not a template, so it is chosen over the one above for a timestamp, which has no version member.
bool IsAcceptable(const DiagTimestamp* timestamp)
{
    return timestamp != nullptr;
}

template <typename Pilot, typename Source>
uint32_t CopyPilots(uint8_t* count, Pilot* pilots, Source takeCopy)
{
    // Just the first element's version is checked, though the caller's array must have room for
    // *count elements.
    if (!count || *count == 0 || !IsAcceptable(pilots))
        return VORN_FAILURE;
    const PilotMap<Pilot> known = takeCopy();
    if (known.empty())
        return VORN_FAILURE;

    *count = static_cast<uint8_t>(std::min<size_t>(*count, known.size()));
    // With room for 4 and 6 known pilots, 4 are copied and *count stays 4; with 2 known it becomes
    // 2. A failed call leaves it unchanged.
    std::transform(known.begin(), std::next(known.begin(), *count), pilots,
                   [](const auto& entry) { return entry.second; });
    return VORN_SUCCESS;
}
} // namespace

// A handler only counts items, so both of these check the reply's codes. It may be an error or, if the host
// reconnected meanwhile, whichever frame now has the response's index in the log.
template <typename Record>
uint32_t cVornDiagnosticsCore::Fetch(uint8_t commandCode, ResponseHandler<sDiagBuffer, Record> handler,
                                     Record* record)
{
    // Checked first so that an unusable record costs no request.
    if (!IsAcceptable(record))
        return VORN_FAILURE;
    const sDiagBuffer reply(SendDiagCommandSync(commandCode).GetSharedBuffer());
    if (!reply.IsValid() || reply.IsErrorResponse() || reply.GetCommandCode() != commandCode)
        return VORN_FAILURE;
    return (this->*handler)(reply, record);
}

template <typename Record>
uint32_t cVornDiagnosticsCore::Fetch(sSubsystemCommand command,
                                     ResponseHandler<sDiagSubsystemCmd, Record> handler, Record* record)
{
    if (!IsAcceptable(record))
        return VORN_FAILURE;
    const sDiagSubsystemCmd reply(
        SendRequestSync(BuildSubsystemCommand(command.subsystem, command.command)).GetSharedBuffer());
    // IsCarriedBy also compares subsystem and command, since the command code is the same for all
    // subsystem packets.
    return command.IsCarriedBy(reply) ? (this->*handler)(reply, record) : VORN_FAILURE;
}

template <typename Record>
uint32_t cVornDiagnosticsCore::CopyCached(const Record& cached, Record* record)
{
    if (!IsAcceptable(record))
        return VORN_FAILURE;
    Record copy;
    {
        const cLock lock(m_lock);
        copy = cached;
    }
    // Version 0 marks a record that no packet has filled yet; the caller's record then stays as it
    // was.
    if (copy.version == 0)
        return VORN_FAILURE;
    *record = copy;
    return VORN_SUCCESS;
}

uint32_t cVornDiagnosticsCore::GetTimestamp(uint64_t* timestamp)
{
    return Fetch(diag_command::Timestamp, &cVornDiagnosticsCore::ProcessTimestampResponse, timestamp);
}

uint32_t cVornDiagnosticsCore::GetCDMAStatus(sCDMAStatus* status)
{
    return Fetch(diag_command::StatusSnapshot, &cVornDiagnosticsCore::ProcessStatusSnapshotResponse, status);
}

uint32_t cVornDiagnosticsCore::GetSlottedInfo(sSlottedInfo* info)
{
    return Fetch(diag_command::Version, &cVornDiagnosticsCore::ProcessVersionResponse, info);
}

uint32_t cVornDiagnosticsCore::GetCallManagerInfo(sCallManagerInfo* info)
{
    return Fetch(kCallManagerState, &cVornDiagnosticsCore::ProcessCMStateInfoResponse, info);
}

uint32_t cVornDiagnosticsCore::GetEVDOStatus(sEVDOStatus* status)
{
    return Fetch(kEVDOState, &cVornDiagnosticsCore::ProcessEVDOStateResponse, status);
}

uint32_t cVornDiagnosticsCore::GetLastCDMARadioInfo(sCDMARadioInfo* info)
{
    return CopyCached(m_cache.cdmaRadio, info);
}

uint32_t cVornDiagnosticsCore::GetLastCDMAFrameErrorRateInfo(sCDMAFrameErrorRateInfo* info)
{
    return CopyCached(m_cache.cdmaFrames, info);
}

uint32_t cVornDiagnosticsCore::GetLastEVDOSectorInfo(sEVDOSectorInfo* info)
{
    return CopyCached(m_cache.evdoSector, info);
}

uint32_t cVornDiagnosticsCore::GetLastEVDOSessionAttemptInfo(sEVDOSessionAttemptInfo* info)
{
    return CopyCached(m_cache.evdoSessionAttempt, info);
}

uint32_t cVornDiagnosticsCore::GetLastEVDORadioInfo(sEVDORadioInfo* info)
{
    return CopyCached(m_cache.evdoRadio, info);
}

uint32_t cVornDiagnosticsCore::GetLastEVDOPacketErrorRateInfo(sEVDOPacketErrorRateInfo* info)
{
    return CopyCached(m_cache.evdoPacketErrorRate, info);
}

uint32_t cVornDiagnosticsCore::GetLastEVDODataRateInfo(sEVDODataRateInfo* info)
{
    return CopyCached(m_cache.evdoDataRate, info);
}

uint32_t cVornDiagnosticsCore::GetLastCDMAPilotInfo(uint8_t* count, sCDMAPilotInfo* pilots)
{
    return CopyPilots(count, pilots, [this] { return CopyCDMAPilots(); });
}

uint32_t cVornDiagnosticsCore::GetLastEVDOPilotInfo(uint8_t* count, sEVDOPilotInfo* pilots)
{
    return CopyPilots(count, pilots, [this] { return CopyEVDOPilots(); });
}

// The searcher reports pilots one by one and never says that one has gone, so they expire here.
PilotMap<sCDMAPilotInfo> cVornDiagnosticsCore::CopyCDMAPilots()
{
    const DiagTimestamp now = FileTimeToDiagTimestamp(SystemTimeNow());
    const cLock lock(m_lock);
    auto& pilots = m_cache.cdmaPilots;
    for (auto pilot = pilots.begin(); pilot != pilots.end();)
    {
        // A stamp from the future means that the clock was set back; it ages from now.
        uint64_t ageMs = 0;
        if (!DiagTimestampDiffMs(now, pilot->second.timestamp, ageMs))
            pilot->second.timestamp = now;
        // Expired pilots leave the cache itself, not just the copy, so each call also prunes. An
        // erased iterator must not be advanced, hence the position that erase returns.
        pilot = ageMs > kMaxPilotAgeMs ? pilots.erase(pilot) : std::next(pilot);
    }
    return pilots;
}

PilotMap<sEVDOPilotInfo> cVornDiagnosticsCore::CopyEVDOPilots()
{
    // No expiry here: each pilot sets log replaces the whole map, so an old set stays until the
    // next log.
    const cLock lock(m_lock);
    return m_cache.evdoPilots;
}
