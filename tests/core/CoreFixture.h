#pragma once

#include "Core.h"
#include "Library.h"
#include "ModemPackets.h"

#include <gmock/gmock.h>

using testing::DoubleNear;
using testing::ElementsAre;
using testing::IsEmpty;

using Core = cVornDiagnosticsCore;

// Copies, since a matcher cannot refer to a packed field.
template <typename... Values>
std::vector<double> Numbers(Values... values)
{
    return {static_cast<double>(values)...};
}

inline auto AreAbout(const std::vector<double>& expected)
{
    return testing::Pointwise(DoubleNear(0.0005), expected);
}

// A log with a truthful header around the first bytes of another's payload.
inline Bytes Truncated(const Bytes& log, size_t payloadSize)
{
    return LogPacket(ReadLE<uint16_t>(log, 6), ToBytes(ByteSpan(log).subspan(16, payloadSize)));
}

inline size_t PayloadSize(const Bytes& log)
{
    return log.size() - 16;
}

struct Handlers : testing::Test
{
    Handlers() { core.Initialize(); }

    void Receive(const Bytes& packet)
    {
        core.ProcessReceivedPacket(sProtocolBuffer(MakeSharedBuffer(packet, SBT_RECEIVED)));
    }

    template <typename Record>
    std::optional<Record> Last(uint32_t (Core::*getter)(Record*))
    {
        auto record = Blank<Record>();
        return (core.*getter)(&record) == VORN_SUCCESS ? std::optional(record) : std::nullopt;
    }

    template <typename Pilot>
    std::vector<Pilot> Last(uint32_t (Core::*getter)(uint8_t*, Pilot*), uint8_t count = 32)
    {
        std::vector pilots(count, Blank<Pilot>());
        pilots.resize((core.*getter)(&count, pilots.data()) == VORN_SUCCESS ? count : 0);
        return pilots;
    }

    Core core{GetModuleHandleW(nullptr)};
};
