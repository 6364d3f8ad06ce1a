#include "DiagViews.h"

#include <algorithm>

namespace
{
// Byte offsets, by kind of packet.
namespace log_at
{
constexpr size_t Length = 2, Item = 4, ItemLength = 4, Code = 6, Payload = 16;
}
namespace subsystem_at
{
constexpr size_t Id = 1, Command = 2, Payload = 4;
constexpr size_t Status = 4, DelayedId = 8, ResponseCount = 10, ResponsePayload = 12;
} // namespace subsystem_at
namespace event_at
{
constexpr size_t Length = 1, Word = 3, Payload = 13;
}

constexpr size_t kMessageCountOffset = 1;
constexpr size_t kMinCountedMessageSize = 87;
constexpr uint16_t kResponseCountFlagOnly = 0x8000;

constexpr uint16_t kEventIdMask = 0x0FFF;
constexpr size_t kCountedEventPayload = 3;

uint16_t U16(ByteSpan packet, size_t offset)
{
    return ReadLE<uint16_t>(packet, offset);
}

// The payload's size for 0 to 2; kCountedEventPayload when a count byte leads it.
size_t EventLengthCode(ByteSpan packet)
{
    return (U16(packet, event_at::Word) >> 13) & 3;
}

bool IsLog(ByteSpan packet)
{
    if (packet.size() < log_at::Item || packet[0] != diag_command::Log)
        return false;
    const size_t length = U16(packet, log_at::Length);
    if (packet.size() != log_at::Item + length)
        return false;
    return length == 0 || (packet.size() >= log_at::Payload && length == U16(packet, log_at::ItemLength));
}

bool IsEvent(ByteSpan packet)
{
    if (packet.size() < event_at::Payload ||
        (packet[0] != diag_command::EventA && packet[0] != diag_command::EventB))
        return false;
    size_t area = EventLengthCode(packet);
    if (area == kCountedEventPayload)
    {
        if (packet.size() == event_at::Payload)
            return false;
        area = size_t{1} + packet[event_at::Payload];
    }
    return packet.size() == event_at::Payload + area &&
           packet.size() == event_at::Word + U16(packet, event_at::Length);
}
} // namespace

sDiagBuffer::sDiagBuffer(SharedBufferPtr buffer) : sProtocolBuffer(std::move(buffer))
{
    sDiagBuffer::Validate();
}

bool sDiagBuffer::Validate()
{
    return KeepValidIf(IsOfType(SBT_RECEIVED) || IsOfType(SBT_REQUEST));
}

bool sDiagBuffer::IsStreamingPacket() const
{
    const ByteSpan packet = GetData();
    switch (GetCommandCode())
    {
    case diag_command::Log:
        return packet.size() > log_at::Item;
    case diag_command::CountedMessage:
        return packet.size() >= kMinCountedMessageSize && U16(packet, kMessageCountOffset) != 0;
    case diag_command::EventA:
    case diag_command::EventB:
        return packet.size() >= event_at::Word && U16(packet, event_at::Length) != 0;
    case diag_command::StreamedMessage:
        return true;
    case diag_command::SubsystemV2:
        return packet.size() >= subsystem_at::ResponsePayload && U16(packet, subsystem_at::DelayedId) != 0 &&
               (U16(packet, subsystem_at::ResponseCount) & ~kResponseCountFlagOnly) != 0;
    default:
        return false;
    }
}

bool sDiagBuffer::IsErrorResponse() const
{
    switch (GetCommandCode())
    {
    case diag_command::InvalidCommandError:
    case diag_command::InvalidParameterError:
    case diag_command::InvalidLengthError:
    case diag_command::DeviceError:
    case diag_command::VocoderError:
    case diag_command::InvalidModeError:
    case diag_command::ProgrammingCodeError:
    case diag_command::SecurityPasswordError:
        return true;
    default:
        return false;
    }
}

bool sDiagBuffer::RepeatsCodesOf(ByteSpan request) const
{
    const uint8_t code = GetCommandCode();
    const bool subsystem = code == diag_command::Subsystem || code == diag_command::SubsystemV2;
    const size_t size = subsystem ? subsystem_at::Payload : sizeof(code);
    return GetSize() >= size && request.size() >= size &&
           std::ranges::equal(GetData().first(size), request.first(size));
}

sDiagLog::sDiagLog(SharedBufferPtr buffer) : sDiagBuffer(std::move(buffer))
{
    Validate();
}

bool sDiagLog::Validate()
{
    return KeepValidIf(IsOfType(SBT_RECEIVED) && IsLog(GetData()));
}

uint32_t sDiagLog::GetLogCode() const
{
    return GetSize() >= log_at::Payload ? U16(GetData(), log_at::Code) : kNoLogCode;
}

ByteSpan sDiagLog::GetPayload() const
{
    return GetSize() > log_at::Payload ? GetData().subspan(log_at::Payload) : ByteSpan();
}

sDiagSubsystemCmd::sDiagSubsystemCmd(SharedBufferPtr buffer) : sDiagBuffer(std::move(buffer))
{
    Validate();
}

bool sDiagSubsystemCmd::Validate()
{
    const bool secondVersion = GetCommandCode() == diag_command::SubsystemV2;
    const size_t header =
        secondVersion && IsOfType(SBT_RECEIVED) ? subsystem_at::ResponsePayload : subsystem_at::Payload;
    return KeepValidIf((secondVersion || GetCommandCode() == diag_command::Subsystem) && GetSize() >= header);
}

bool sDiagSubsystemCmd::GetIds(uint32_t& subsystemId, uint32_t& commandCode) const
{
    subsystemId = kNoSubsystem;
    if (!IsValid())
        return false;
    subsystemId = GetData()[subsystem_at::Id];
    commandCode = U16(GetData(), subsystem_at::Command);
    return true;
}

const uint8_t* sDiagSubsystemCmd::GetStatusPtr() const
{
    const bool present = IsOfType(SBT_RECEIVED) && GetSize() >= subsystem_at::Status + sizeof(uint32_t);
    return present ? &GetData()[subsystem_at::Status] : nullptr;
}

ByteSpan sDiagSubsystemCmd::GetPayload() const
{
    if (!IsValid())
        return {};
    const ByteSpan packet = GetData();
    if (GetCommandCode() == diag_command::Subsystem || IsOfType(SBT_REQUEST))
        return packet.subspan(subsystem_at::Payload);
    if (ReadLE<uint32_t>(packet, subsystem_at::Status) != 0)
        return {};
    return packet.subspan(subsystem_at::ResponsePayload);
}

sDiagEvent::sDiagEvent(SharedBufferPtr buffer) : sDiagBuffer(std::move(buffer))
{
    Validate();
}

bool sDiagEvent::Validate()
{
    return KeepValidIf(IsOfType(SBT_RECEIVED) && IsEvent(GetData()));
}

uint32_t sDiagEvent::GetEventId() const
{
    return IsValid() ? U16(GetData(), event_at::Word) & kEventIdMask : 0;
}

ByteSpan sDiagEvent::GetPayload() const
{
    if (!IsValid())
        return {};
    const bool counted = EventLengthCode(GetData()) == kCountedEventPayload;
    return GetData().subspan(event_at::Payload + (counted ? 1 : 0));
}

sDiagNVCommand::sDiagNVCommand(SharedBufferPtr buffer) : sDiagBuffer(std::move(buffer))
{
    Validate();
}

bool sDiagNVCommand::Validate()
{
    const uint8_t code = GetCommandCode();
    return KeepValidIf((code == diag_command::NVItemA || code == diag_command::NVItemB) &&
                       GetSize() == kSize);
}
