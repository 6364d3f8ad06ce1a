#include "Core.h"

#include "EcIo.h"

namespace
{
namespace field_id
{
enum : uint32_t
{
    SubpacketId = 21003,
    NumberOfFrames = 22953,
    FCHMuxCategory = 22970,
    SCHFrameCategory = 22973,
};
} // namespace field_id

namespace frame_log_item
{
enum : size_t
{
    SubrecordCount = 1,
    FirstSubrecord,
};
} // namespace frame_log_item

// How many items before a subrecord's "Number Of Frames" its flags stand.
constexpr size_t kFCHPresentBefore = 5;
constexpr size_t kSCHPresentBefore = 3;

constexpr uint32_t kBadFCHCategories[] = {23, 24, 101};
constexpr uint32_t kBadSCHCategories[] = {2};

namespace searcher_log_item
{
enum : size_t
{
    SubpacketCount = 1,
    FirstSubpacket = 3,
};
} // namespace searcher_log_item

namespace subpacket_item
{
enum : size_t
{
    Id,
    Version,
    Size,
    Body,
};
} // namespace subpacket_item

namespace subpacket_id
{
enum : uint32_t
{
    RF = 2,
    Searcher1 = 6,
    Searcher4 = 7,
};
} // namespace subpacket_id

constexpr uint8_t kDescribedSubpacketVersion = 1;

namespace rf_item
{
enum : size_t
{
    RX0BandClass = subpacket_item::Body,
    RX1BandClass,
    RX0Channel,
    RX1Channel,
    RX0AGC,
    RX1AGC,
    TXPower,
    TXGainAdjust,
    TXPowerLimit,
    Count,
};
} // namespace rf_item

constexpr int8_t kTransmitterOff = 127;

namespace searcher1_item
{
enum : size_t
{
    PeakCount = subpacket_item::Body,
    Pregain = 5,
    NonCoherentLength,
    CoherentLength,
    PilotPN,
    Membership,
    FirstPeak = 17,
    PerPeak = 2,
};
} // namespace searcher1_item

namespace searcher4_item
{
enum : size_t
{
    Technology = subpacket_item::Body,
    TaskCount = 8,
    PeakCount,
    FirstTask,
};
} // namespace searcher4_item

namespace task_item
{
enum : size_t
{
    PilotPN = 3,
    CoherentLength,
    Truncation,
    NonCoherentLength,
    Membership = 11,
    FirstPeak = 17,
    PerPeak = 3,
};
} // namespace task_item

constexpr size_t kEnergyInPeak = 1;
constexpr uint32_t kCDMATechnology = 0;

struct sFrameCount
{
    uint64_t bad = 0;
    uint64_t all = 0;
};

// Counts as far as the items reach.
void CountFrames(cItems items, sFrameCount& fch, sFrameCount& sch)
{
    size_t next = frame_log_item::FirstSubrecord;
    const auto countNext = [&](uint32_t categoryId, std::span<const uint32_t> badCategories,
                               sFrameCount& count) {
        const auto category = items.Find(categoryId, next);
        if (!category)
            return false;
        ++count.all;
        count.bad += std::ranges::find(badCategories, items.U32(*category)) != badCategories.end();
        next = *category + 1;
        return true;
    };

    for (unsigned subrecords = items.U8(frame_log_item::SubrecordCount); subrecords != 0; --subrecords)
    {
        const auto frameCount = items.Find(field_id::NumberOfFrames, next);
        if (!frameCount)
            return;
        const bool hasFCH = items.U8(*frameCount - kFCHPresentBefore) != 0;
        const bool hasSCH = items.U8(*frameCount - kSCHPresentBefore) != 0;
        next = *frameCount + 1;

        for (unsigned frames = items.U8(*frameCount); frames != 0; --frames)
        {
            if ((hasFCH && !countNext(field_id::FCHMuxCategory, kBadFCHCategories, fch)) ||
                (hasSCH && !countNext(field_id::SCHFrameCategory, kBadSCHCategories, sch)))
                return;
        }
    }
}

double ReceiveLevel(int8_t agc)
{
    return agc * 0.334 - 63.248;
}

// Subtracted from zero, so that a step of 0 gives +0.0.
double NegatedHalfSteps(int8_t steps)
{
    return 0.0 - steps * 0.5;
}

uint8_t MakeSetMask(cItems membership)
{
    constexpr uint8_t kSetsInPacketOrder[] = {VORN_SET_ACTIVE, VORN_SET_CANDIDATE, VORN_SET_NEIGHBOR,
                                              VORN_SET_REMAINING, VORN_SET_PRECANDIDATE};
    uint8_t mask = 0;
    for (size_t i = 0; i < std::size(kSetsInPacketOrder); ++i)
    {
        if (membership.U8(i) == 1)
            mask |= kSetsInPacketOrder[i];
    }
    return mask != 0 ? mask : VORN_SET_NONE;
}

// One search for one pilot, by either searcher.
struct sSearch
{
    uint16_t pilotPN;
    cItems membership;
    cItems peaks;
    size_t peakCount;
    size_t itemsPerPeak;
};

template <typename PeakEcIo, typename TotalEcIo>
sCDMAPilotInfo MakePilot(DiagTimestamp time, const sSearch& search, PeakEcIo peakEcIo, TotalEcIo totalEcIo)
{
    auto pilot = NewRecord<sCDMAPilotInfo>(time);
    pilot.pilotPN = search.pilotPN;
    pilot.setMask = MakeSetMask(search.membership);
    pilot.peakCount = static_cast<uint8_t>(std::min<size_t>(search.peakCount, VORN_MAX_PEAKS));

    double energySum = 0;
    for (size_t peak = 0; peak < VORN_MAX_PEAKS; ++peak)
    {
        // No energy gives VORN_NO_ECIO, which is what an unused slot holds.
        const uint16_t energy =
            peak < pilot.peakCount ? search.peaks.U16(peak * search.itemsPerPeak + kEnergyInPeak) : 0;
        pilot.peakEcIo[peak] = peakEcIo(energy);
        energySum += energy;
    }
    pilot.totalEcIo = totalEcIo(energySum);
    return pilot;
}
} // namespace

void cVornDiagnosticsCore::ProcessFDCHFrameInfoLog(const sDiagLog& log)
{
    cDataParser parser(m_packetDatabase, log);
    const cItems items = cItems::Decode(parser);
    if (items.size() <= frame_log_item::SubrecordCount)
        return;
    sFrameCount fch;
    sFrameCount sch;
    CountFrames(items, fch, sch);

    const cLock lock(m_lock);
    sCDMAFrameErrorRateInfo& totals = m_cache.cdmaFrames;
    totals.version = VORN_RECORD_VERSION;
    totals.timestamp = PacketTime(log);
    totals.badFCHFrames += fch.bad;
    totals.fchFrames += fch.all;
    totals.badSCHFrames += sch.bad;
    totals.schFrames += sch.all;
}

void cVornDiagnosticsCore::ProcessSearcherTNGLog(const sDiagLog& log)
{
    cDataParser parser(m_packetDatabase, log);
    const cItems items = cItems::Decode(parser);
    if (items.size() <= searcher_log_item::SubpacketCount)
        return;

    const DiagTimestamp time = PacketTime(log);
    size_t next = searcher_log_item::FirstSubpacket;
    for (unsigned left = items.U8(searcher_log_item::SubpacketCount); left != 0; --left)
    {
        const auto start = items.Find(field_id::SubpacketId, next);
        if (!start)
            return;

        // Another version's body is not decoded, and what follows its header is the next subpacket.
        const cItems subpacket = items.From(*start);
        std::optional<size_t> used;
        if (subpacket.size() > subpacket_item::Body &&
            subpacket.U8(subpacket_item::Version) == kDescribedSubpacketVersion)
        {
            const uint32_t id = subpacket.U32(subpacket_item::Id);
            if (id == subpacket_id::RF)
                used = ProcessSearcherRFSubpacket(time, subpacket);
            else if (id == subpacket_id::Searcher1)
                used = ProcessSearcher1Subpacket(time, subpacket);
            else if (id == subpacket_id::Searcher4)
                used = ProcessSearcher4Subpacket(time, subpacket);
        }
        next = *start + used.value_or(subpacket_item::Body);
    }
}

std::optional<size_t> cVornDiagnosticsCore::ProcessSearcherRFSubpacket(DiagTimestamp time, cItems items)
{
    if (items.size() < rf_item::Count)
        return std::nullopt;

    auto radio = NewRecord<sCDMARadioInfo>(time);
    radio.rx0Agc = radio.rx1Agc = VORN_NOT_AVAILABLE;
    radio.txPower = radio.txGainAdjust = radio.txPowerLimit = VORN_NOT_AVAILABLE;

    radio.rx0BandClass = items.U8(rf_item::RX0BandClass);
    if (radio.rx0BandClass != VORN_NO_BAND_CLASS)
    {
        radio.rx0Channel = items.U16(rf_item::RX0Channel);
        radio.rx0Agc = ReceiveLevel(items.S8(rf_item::RX0AGC));
    }
    radio.rx1BandClass = items.U8(rf_item::RX1BandClass);
    if (radio.rx1BandClass != VORN_NO_BAND_CLASS)
    {
        radio.rx1Channel = items.U16(rf_item::RX1Channel);
        radio.rx1Agc = ReceiveLevel(items.S8(rf_item::RX1AGC));
    }
    if (const int8_t gainAdjust = items.S8(rf_item::TXGainAdjust); gainAdjust != kTransmitterOff)
    {
        radio.txPower = items.S16(rf_item::TXPower) / 10.0;
        radio.txGainAdjust = NegatedHalfSteps(gainAdjust);
        radio.txPowerLimit = NegatedHalfSteps(items.S8(rf_item::TXPowerLimit));
    }
    Store(m_cache.cdmaRadio, radio);
    return rf_item::Count;
}

std::optional<size_t> cVornDiagnosticsCore::ProcessSearcher1Subpacket(DiagTimestamp time, cItems items)
{
    using namespace searcher1_item;
    if (items.size() < FirstPeak)
        return std::nullopt;
    const size_t peakCount = items.U8(PeakCount);
    const size_t itemCount = FirstPeak + peakCount * PerPeak;
    if (peakCount == 0 || items.size() < itemCount)
        return std::nullopt;

    const uint8_t pregain = items.U8(Pregain);
    const uint16_t coherent = items.U16(CoherentLength);
    const uint8_t nonCoherent = items.U8(NonCoherentLength);
    StorePilot(MakePilot(
        time, {items.U16(PilotPN), items.From(Membership), items.From(FirstPeak), peakCount, PerPeak},
        [&](uint16_t energy) { return SearcherPeakEcIo(pregain, coherent, nonCoherent, energy); },
        [&](double sum) { return SearcherTotalEcIo(pregain, coherent, sum, nonCoherent); }));
    return itemCount;
}

std::optional<size_t> cVornDiagnosticsCore::ProcessSearcher4Subpacket(DiagTimestamp time, cItems items)
{
    using namespace searcher4_item;
    using namespace task_item;
    if (items.size() < FirstTask || items.U32(Technology) != kCDMATechnology)
        return std::nullopt;
    const size_t taskCount = items.U8(TaskCount);
    const size_t peakCount = items.U8(PeakCount);
    const size_t itemsPerTask = FirstPeak + peakCount * PerPeak;
    const size_t itemCount = FirstTask + taskCount * itemsPerTask;
    if (taskCount == 0 || peakCount == 0 || items.size() < itemCount)
        return std::nullopt;

    for (size_t start = FirstTask; start < itemCount; start += itemsPerTask)
    {
        const cItems task = items.From(start);
        const uint32_t truncation = task.U32(Truncation);
        const uint16_t coherent = task.U16(CoherentLength);
        const uint8_t nonCoherent = task.U8(NonCoherentLength);
        StorePilot(MakePilot(
            time, {task.U16(PilotPN), task.From(Membership), task.From(FirstPeak), peakCount, PerPeak},
            [&](uint16_t energy) { return Searcher4PeakEcIo(truncation, coherent, nonCoherent, energy); },
            [&](double sum) { return Searcher4TotalEcIo(truncation, coherent, sum, nonCoherent); }));
    }
    return itemCount;
}

void cVornDiagnosticsCore::StorePilot(const sCDMAPilotInfo& pilot)
{
    const uint16_t pilotPN = pilot.pilotPN;
    const cLock lock(m_lock);
    m_cache.cdmaPilots[pilotPN] = pilot;
}
