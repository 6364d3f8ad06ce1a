#pragma once

#include "DiagCodes.h"
#include "ProtocolBuffer.h"

// Views of a frame as one kind of DIAG packet. Each checks the frame once, when it is made, and is invalid
// unless every byte that its accessors read lies inside the frame.

// Any packet, received or to be sent.
struct sDiagBuffer : sProtocolBuffer
{
    explicit sDiagBuffer(SharedBufferPtr buffer);
    bool Validate() override;

    // 0 for an invalid view.
    uint8_t GetCommandCode() const { return IsValid() ? GetData()[0] : 0; }

    // Sent on the modem's own initiative, so never the answer to a request.
    bool IsStreamingPacket() const;
    bool IsErrorResponse() const;

    // The command code and, for a subsystem command, also its subsystem and command.
    bool RepeatsCodesOf(ByteSpan request) const;
};

struct sDiagLog final : sDiagBuffer
{
    static constexpr uint32_t kNoLogCode = 0xFFFFFFFF;

    explicit sDiagLog(SharedBufferPtr buffer);
    bool Validate() override;

    // kNoLogCode also for the 4-byte form, which carries no log item.
    uint32_t GetLogCode() const;
    ByteSpan GetPayload() const;
};

struct sDiagSubsystemCmd final : sDiagBuffer
{
    static constexpr uint32_t kNoSubsystem = 0xFFFFFFFF;

    explicit sDiagSubsystemCmd(SharedBufferPtr buffer);
    bool Validate() override;

    bool GetIds(uint32_t& subsystemId, uint32_t& commandCode) const;

    // The four little-endian status bytes of a received packet; null when it has none.
    const uint8_t* GetStatusPtr() const;

    // Empty also when a second-version response reports a failure.
    ByteSpan GetPayload() const;
};

// An event report that holds exactly one event.
struct sDiagEvent final : sDiagBuffer
{
    explicit sDiagEvent(SharedBufferPtr buffer);
    bool Validate() override;

    uint32_t GetEventId() const;
    ByteSpan GetPayload() const;
};

// A read or write of a non-volatile item.
struct sDiagNVCommand final : sDiagBuffer
{
    static constexpr size_t kItemOffset = 1;
    static constexpr size_t kDataOffset = 3;
    static constexpr size_t kDataSize = 128;
    static constexpr size_t kSize = 133;

    explicit sDiagNVCommand(SharedBufferPtr buffer);
    bool Validate() override;
};
