/*
 * Turns the field structs into the bytes that a modem would send, through their conversions to
 * Bytes. Logs get their header from LogPacket, two of the replies from SubsystemPacket, and a
 * searcher log wraps a list of subpackets. The order of the writer calls is the packet layout, so
 * a filler of the wrong size would shift all the fields after it. StreamedLogs, OnDemandLogs and
 * Answer use the structs' default values.
 */
#include "ModemPackets.h"

#include <algorithm>

namespace
{
Bytes Filler(size_t size)
{
    return Bytes(size, 0x55);
}

// Sign extension leaves the two's complement value in the low bits whatever width the writer then
// takes: -35 becomes 0xDD through U8 and 0xFFDD through U16.
uint64_t Signed(int value)
{
    return static_cast<uint64_t>(value);
}
} // namespace

sVersionReply::operator Bytes() const
{
    // The station class mark lands at offset 47 and the slot cycle index at 52, in a packet of 55
    // bytes.
    return cPacketWriter()
        .U8(0x00)
        .Append(Filler(46))
        .U8(stationClassMark)
        .Append(Filler(4))
        .U8(slotCycleIndex)
        .Append(Filler(2));
}

sTimestampReply::operator Bytes() const
{
    return cPacketWriter().U8(0x1D).U64(clock);
}

sStatusReply::operator Bytes() const
{
    cPacketWriter packet;
    packet.U8(0x63)
        .Append(Filler(22))
        .U16(sid)
        .U16(nid)
        .U8(baseRevision)
        .U8(revisionInUse)
        .U8(mobileRevision);
    return packet.Append(Filler(3)).U8(operationMode).U8(state).U8(substate);
}

sCallManagerReply::operator Bytes() const
{
    cPacketWriter payload;
    for (const int value : {callState, operationMode, systemMode, modePreference})
        payload.U32(Signed(value));
    payload.U32(bands).U32(roaming);
    for (const int value : {serviceDomain, acquisitionOrder, hybrid, networkMode, serviceStatus})
        payload.U32(Signed(value));
    return SubsystemPacket(15, 0, payload);
}

sEVDOStateReply::operator Bytes() const
{
    return SubsystemPacket(5, 8, states);
}

sSectorLog::operator Bytes() const
{
    return LogPacket(0x1080, cPacketWriter().Append(sectorId).U8(subnetMask).U8(colorCode).U8(pnOffset));
}

sSessionLog::operator Bytes() const
{
    cPacketWriter payload;
    payload.U8(transactionId).U8(result).U32(rati).U16(duration).U32(successes).U32(failures).U32(attempts);
    return LogPacket(0x1088, payload.U16(pn).U8(colorCode).Append(uati));
}

sPowerLog::operator Bytes() const
{
    cPacketWriter payload;
    // After the filler comes one packed byte: 0xF in the low four bits, the ratchet mode in bit 4,
    // the amplifier state in bit 5 and 3 in the top two. The defaults give 0xEF.
    payload.Append(Filler(13)).Bits(0xF, 4).Bits(ratchetMode, 1).Bits(amplifierState, 1).Bits(3, 2);
    for (const int value : {openLoop, closedLoopAdjust, pilot, total, agc0, agc1})
        payload.U16(Signed(value));
    return LogPacket(0x1069, payload);
}

sAirLinkLog::operator Bytes() const
{
    cPacketWriter payload;
    for (const sRecord& record : {first, second})
    {
        // Two indexes share a byte, the earlier one in the low half, so 11 and 9 give 0x9B. The
        // sixteen take 8 bytes of the record's 89.
        for (const unsigned index : record.drcIndexes)
            payload.Bits(index, 4);
        payload.Append(Filler(69)).U16(record.errorRate).Append(Filler(10));
    }
    return LogPacket(0x1068, payload);
}

sPilotSetsLog::operator Bytes() const
{
    cPacketWriter payload;
    // Channel and band class share 16 bits: channel 1175 in class 1 is 1175 + 2048 = 0x0C97.
    payload.U8(4).U8(active.size()).Append(Filler(1)).Bits(channel, 11).Bits(bandClass, 5).Append(Filler(1));
    payload.U8(candidates.size()).Append(Filler(1)).U8(neighbors.size()).Append(Filler(2));
    for (const sActive& pilot : active)
        payload.U16(pilot.pn).U16(pilot.energy).Append(Filler(2)).U8(pilot.macIndex).Append(Filler(3));
    for (const auto& set : {candidates, neighbors})
    {
        for (const sOther& pilot : set)
            payload.U16(pilot.pn)
                .U16(pilot.energy)
                .Bits(pilot.channel, 11)
                .Bits(pilot.bandClass, 5)
                .Append(Filler(4));
    }
    return LogPacket(0x108B, payload);
}

sFrameLog::operator Bytes() const
{
    constexpr uint8_t kBadSCH = 2; // followed by a check byte
    cPacketWriter payload;
    payload.Append(Filler(1)).U8(subrecords.size());
    for (const auto& [fch, sch, dcch] : subrecords)
    {
        // The longest channel sets the frame count. Channels that are present must be equally
        // long, since at() throws for a shorter one.
        const size_t frames = std::max({fch.size(), sch.size(), dcch.size()});
        // The flags run FCH, DCCH, SCH, unlike the order of the struct's members. The default
        // subrecord has no DCCH and gives 0x0B.
        payload.Bits(1, 1)
            .Bits(!fch.empty(), 1)
            .Bits(!dcch.empty(), 1)
            .Bits(!sch.empty(), 1)
            .Bits(0, 4)
            .U8(frames);
        // One byte for each of FCH and DCCH and seven for SCH, but only for channels that are
        // present; the default subrecord gets eight.
        payload.Append(Filler(size_t{!fch.empty()} + !dcch.empty() + (sch.empty() ? 0 : 7)));
        for (size_t i = 0; i < frames; ++i)
        {
            for (const Bytes* channel : {&fch, &dcch, &sch})
            {
                if (!channel->empty())
                    payload.U8(channel->at(i));
            }
            // Frames therefore differ in length: the default subrecord's eight take 16 category
            // bytes and two check bytes.
            if (!sch.empty() && sch[i] == kBadSCH)
                payload.Append(Filler(1));
        }
    }
    return LogPacket(0x10C0, payload);
}

Bytes Subpacket(unsigned id, unsigned version, const Bytes& body)
{
    // The length counts the four header bytes as well as the body.
    return cPacketWriter().U8(id).U8(version).U16(4 + body.size()).Append(body);
}

sRFSubpacket::operator Bytes() const
{
    cPacketWriter body;
    body.U8(rx0Band).U8(rx1Band).U16(rx0Channel).U16(rx1Channel).U8(Signed(rx0Agc)).U8(Signed(rx1Agc));
    return Subpacket(2, 1, body.U16(Signed(txPower)).U8(Signed(txGainAdjust)).U8(Signed(txPowerLimit)));
}

sSearcher1Subpacket::operator Bytes() const
{
    cPacketWriter body;
    body.U8(energies.size()).Append(Filler(1)).U8(pregain).U8(nonCoherentLength).U16(coherentLength).U16(pn);
    body.U32(membership).Append(Filler(4));
    for (const unsigned energy : energies)
        body.Append(Filler(2)).U16(energy);
    return Subpacket(6, 1, body);
}

sSearcher4Subpacket::operator Bytes() const
{
    cPacketWriter body;
    // The header has a single energy count for all tasks, taken from the first one; a task with
    // another number would put the next task at the wrong offset. Without tasks the count is 1.
    body.U8(technology).Append(Filler(5)).U8(tasks.size()).U8(tasks.empty() ? 1 : tasks[0].energies.size());
    for (const sTask& task : tasks)
    {
        // These four fields fill exactly one 32-bit word, with the PN from bit 6, the coherent
        // length from bit 16 and the truncation from bit 29.
        body.Bits(0x3F, 6).Bits(task.pn, 10).Bits(task.coherentLength, 13).Bits(task.truncation, 3);
        body.U8(task.nonCoherentLength).Append(Filler(7)).U32(task.membership);
        for (const unsigned energy : task.energies)
            body.Append(Filler(4)).U16(energy).Append(Filler(2));
    }
    return Subpacket(7, 1, body);
}

Bytes SearcherLog(const std::vector<Bytes>& subpackets, unsigned logCode)
{
    return LogPacket(
        logCode, cPacketWriter().U8(1).U8(subpackets.size()).Append(Filler(2)).Append(Joined(subpackets)));
}

std::vector<Bytes> StreamedLogs()
{
    return {SearcherLog({sRFSubpacket(), sSearcher1Subpacket(), sSearcher4Subpacket()}), sFrameLog(),
            sPowerLog(), sPilotSetsLog(), sAirLinkLog()};
}

std::vector<Bytes> OnDemandLogs()
{
    return {sSectorLog(), sSessionLog()};
}

Bytes Answer(const Bytes& request)
{
    const std::vector<Bytes> replies = {sVersionReply(), sTimestampReply(), sStatusReply(),
                                        sCallManagerReply(), sEVDOStateReply()};
    for (const Bytes& reply : replies)
    {
        // A reply fits when the whole request is its prefix, so a lone 0x1D gets the timestamp. A
        // request that fits none, such as the one that turns logging off, is echoed.
        if (std::ranges::mismatch(request, reply).in1 == request.end())
            return reply;
    }
    return request;
}
