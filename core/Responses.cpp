/*
 * Decodes the device's replies to the getters' requests. Fetch has already matched the reply to
 * its command, so each handler here decodes it, checks the number of items, fills a record and
 * passes that, with the cache entry and the caller's pointer, to Store. A reply that is too short
 * returns VORN_FAILURE before Store is reached. The positions below hold only for the item order
 * that the packet database gives for each packet.
 */
#include "Core.h"

namespace
{
namespace version_item
{
enum : size_t
{
    StationClassMark = 5,
    SlotCycleIndex = 9,
    // More than the reads need: a reply must reach item 10, though SlotCycleIndex is 9.
    Count = 11,
};
} // namespace version_item

namespace timestamp_item
{
enum : size_t
{
    SystemTimeClock,
    Count,
};
} // namespace timestamp_item

namespace status_item
{
enum : size_t
{
    SID = 7,
    NID,
    BaseStationRevision,
    RevisionInUse,
    MobileRevision,
    OperationMode = 14,
    State,
    Substate,
    // This is 17, as the positions run on from OperationMode at 14.
    Count,
};
} // namespace status_item

namespace call_manager_item
{
enum : size_t
{
    CallState,
    OperationMode,
    SystemMode,
    ModePreference,
    // The bit fields described below spread over the positions skipped here, so a change in their
    // width would move this and the four items after it.
    ServiceDomain = 40,
    AcquisitionOrder,
    Hybrid,
    NetworkMode,
    ServiceStatus,
    Count,
};
} // namespace call_manager_item

// These two bit fields decode into one item per bit, so they are taken from the payload's bytes instead.
constexpr size_t kBandPreferenceOffset = 16;
// The band preference fills bytes 16 to 19, so this one follows directly.
constexpr size_t kRoamPreferenceOffset = 20;

namespace evdo_state_item
{
enum : size_t
{
    AT,
    Session,
    ALMP,
    Initialization,
    Idle,
    Connected,
    RouteUpdate,
    OverheadMessage,
    HybridMode,
    Count,
};
} // namespace evdo_state_item
} // namespace

uint32_t cVornDiagnosticsCore::ProcessVersionResponse(const sDiagBuffer& reply, sSlottedInfo* copy)
{
    cDataParser parser(m_packetDatabase, reply);
    const cItems items = cItems::Decode(parser, true);
    if (items.size() < version_item::Count)
        return VORN_FAILURE;

    // Designated initializers must keep the order in which the record declares its members, and a
    // member not named gets its default value.
    const sSlottedInfo record{
        .version = VORN_RECORD_VERSION,
        .stationClassMark = items.U8(version_item::StationClassMark),
        .slotCycleIndex = items.U8(version_item::SlotCycleIndex),
    };
    return Store(m_cache.slotted, record, copy);
}

uint32_t cVornDiagnosticsCore::ProcessTimestampResponse(const sDiagBuffer& reply, DiagTimestamp* copy)
{
    cDataParser parser(m_packetDatabase, reply);
    const cItems items = cItems::Decode(parser, true);
    if (items.size() < timestamp_item::Count)
        return VORN_FAILURE;
    // All 64 bits are kept; the value is cached as a bare number, with no version around it.
    return Store(m_cache.deviceTime, items.U64(timestamp_item::SystemTimeClock), copy);
}

uint32_t cVornDiagnosticsCore::ProcessStatusSnapshotResponse(const sDiagBuffer& reply, sCDMAStatus* copy)
{
    cDataParser parser(m_packetDatabase, reply);
    const cItems items = cItems::Decode(parser, true);
    if (items.size() < status_item::Count)
        return VORN_FAILURE;

    // U8 and U16 drop the higher bytes, so a decoded 0x1234 read by U8 would be 0x34.
    const sCDMAStatus record{
        .version = VORN_RECORD_VERSION,
        .systemId = items.U16(status_item::SID),
        .networkId = items.U16(status_item::NID),
        .baseStationProtocolRevision = items.U8(status_item::BaseStationRevision),
        .protocolRevisionInUse = items.U8(status_item::RevisionInUse),
        .mobileProtocolRevision = items.U8(status_item::MobileRevision),
        .operationMode = items.U8(status_item::OperationMode),
        .callProcessingState = items.U8(status_item::State),
        .callProcessingSubstate = items.U8(status_item::Substate),
    };
    return Store(m_cache.cdmaStatus, record, copy);
}

uint32_t cVornDiagnosticsCore::ProcessCMStateInfoResponse(const sDiagSubsystemCmd& reply,
                                                          sCallManagerInfo* copy)
{
    cDataParser parser(m_packetDatabase, reply);
    const cItems items = cItems::Decode(parser);
    const ByteSpan payload = reply.GetPayload();
    // The two checks guard different reads: 45 items for the positions, and at least 21 bytes for
    // the raw fields, so a payload of 20 fails.
    if (items.size() < call_manager_item::Count || payload.size() <= kRoamPreferenceOffset)
        return VORN_FAILURE;

    // S32 reads the low 32 bits as signed, so 0xFFFFFFFF becomes -1; U32 for the network mode
    // would keep it as 4294967295.
    const sCallManagerInfo record{
        .version = VORN_RECORD_VERSION,
        .callState = items.S32(call_manager_item::CallState),
        .operationMode = items.S32(call_manager_item::OperationMode),
        .systemMode = items.S32(call_manager_item::SystemMode),
        .modePreference = items.S32(call_manager_item::ModePreference),
        .bandPreference = ReadLE<uint32_t>(payload, kBandPreferenceOffset),
        .roamPreference = payload[kRoamPreferenceOffset],
        .serviceDomainPreference = items.S32(call_manager_item::ServiceDomain),
        .acquisitionOrderPreference = items.S32(call_manager_item::AcquisitionOrder),
        .hybridPreference = items.S32(call_manager_item::Hybrid),
        .networkModePreference = items.U32(call_manager_item::NetworkMode),
        .serviceStatus = items.S32(call_manager_item::ServiceStatus),
    };
    return Store(m_cache.callManager, record, copy);
}

uint32_t cVornDiagnosticsCore::ProcessEVDOStateResponse(const sDiagSubsystemCmd& reply, sEVDOStatus* copy)
{
    cDataParser parser(m_packetDatabase, reply);
    const cItems items = cItems::Decode(parser);
    // The states are items 0 to 8 with no gap, so nine items are enough.
    if (items.size() < evdo_state_item::Count)
        return VORN_FAILURE;

    const sEVDOStatus record{
        .version = VORN_RECORD_VERSION,
        .atState = items.U32(evdo_state_item::AT),
        .sessionState = items.U32(evdo_state_item::Session),
        .almpState = items.U32(evdo_state_item::ALMP),
        .initializationState = items.U32(evdo_state_item::Initialization),
        .idleState = items.U32(evdo_state_item::Idle),
        .connectedState = items.U32(evdo_state_item::Connected),
        .routeUpdateState = items.U32(evdo_state_item::RouteUpdate),
        .overheadMessageState = items.U32(evdo_state_item::OverheadMessage),
        .hybridMode = items.U32(evdo_state_item::HybridMode),
    };
    return Store(m_cache.evdoStatus, record, copy);
}
