#include "EntityKey.h"

#include "DiagViews.h"

namespace
{
using enum eDB2EntityKind;

template <typename... Numbers>
sKeyedPayload Keyed(ByteSpan payload, eDB2EntityKind kind, Numbers... numbers)
{
    if (payload.empty())
        return {};
    return {{static_cast<uint32_t>(kind), numbers...}, payload};
}

sKeyedPayload KeyOf(const sDiagLog& log)
{
    return Keyed(log.GetPayload(), Log, log.GetLogCode());
}

sKeyedPayload KeyOf(const sDiagEvent& event)
{
    return Keyed(event.GetPayload(), Event, event.GetEventId());
}

sKeyedPayload KeyOf(const sDiagNVCommand& command)
{
    if (!command.IsValid())
        return {};
    const ByteSpan packet = command.GetData();
    return Keyed(packet.subspan(sDiagNVCommand::kDataOffset, sDiagNVCommand::kDataSize), NVItem,
                 ReadLE<uint16_t>(packet, sDiagNVCommand::kItemOffset));
}

sKeyedPayload KeyOf(const sDiagSubsystemCmd& command)
{
    uint32_t subsystemId = 0;
    uint32_t commandCode = 0;
    if (!command.GetIds(subsystemId, commandCode))
        return {};

    const bool request = command.IsOfType(SBT_REQUEST);
    eDB2EntityKind kind = request ? SubsystemRequest : SubsystemResponse;
    if (command.GetCommandCode() == diag_command::SubsystemV2)
    {
        kind = request                       ? SubsystemV2Request
               : command.IsStreamingPacket() ? SubsystemV2DelayedResponse
                                             : SubsystemV2ImmediateResponse;
    }
    return Keyed(command.GetPayload(), kind, subsystemId, commandCode);
}
} // namespace

sKeyedPayload ExtractEntityKey(const sProtocolBuffer& frame)
{
    const bool request = frame.IsOfType(SBT_REQUEST);
    if (!request && !frame.IsOfType(SBT_RECEIVED))
        return {};

    switch (const uint8_t code = frame.GetData()[0])
    {
    case diag_command::Log:
        return KeyOf(sDiagLog(frame.GetSharedBuffer()));
    case diag_command::NVItemA:
    case diag_command::NVItemB:
        return KeyOf(sDiagNVCommand(frame.GetSharedBuffer()));
    case diag_command::Subsystem:
    case diag_command::SubsystemV2:
        return KeyOf(sDiagSubsystemCmd(frame.GetSharedBuffer()));
    case diag_command::EventA:
    case diag_command::EventB:
        return KeyOf(sDiagEvent(frame.GetSharedBuffer()));
    default:
        return Keyed(frame.GetData().subspan(1), request ? Request : Response, code);
    }
}
