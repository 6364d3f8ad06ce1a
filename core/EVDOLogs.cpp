/*
 * Turns five kinds of EV-DO log packet into the records that the getters hand out. Each handler
 * decodes its packet into a flat list of items, checks the list's length and then reads by the
 * positions below, so a packet that is too short returns VORN_FAILURE and leaves m_cache as it
 * was. The sector, session and power handlers fill a new record and pass it to Store. The air link
 * handler moves running averages on in place, and the pilot handler swaps in a whole new map; both
 * do so under m_lock.
 */
#include "Core.h"

#include "EcIo.h"

namespace
{
namespace sector_item
{
enum : size_t
{
    SectorId,
    SubnetMask = 16,
    ColorCode,
    PNOffset,
    Count,
};
} // namespace sector_item

namespace session_item
{
enum : size_t
{
    TransactionId,
    Result,
    RATI,
    Duration,
    Successes,
    Failures,
    Attempts,
    PN,
    ColorCode,
    UATI,
    // UATI is item 9 and takes one item per byte, so 9 + 16 = 25 items are needed.
    Count = 25,
};
} // namespace session_item

// Of each of a log's two records.
namespace power_item
{
enum : size_t
{
    RatchetMode = 1,
    AmplifierState,
    TXOpenLoop,
    TXClosedLoopAdjust,
    TXPilot,
    TXTotal,
    RXAGC0,
    RXAGC1,
    Count,
};
} // namespace power_item

// Likewise.
namespace air_link_item
{
enum : size_t
{
    FirstDRCIndex,
    PacketErrorRate = 53,
    Count = 62,
};
} // namespace air_link_item

constexpr size_t kRecordsPerLog = 2;
constexpr size_t kSlotsPerRecord = 16;
// Raw powers are signed: -5120 gives -20.
constexpr double kPowerStep = 1.0 / 256;
// A raw 8192 is 0.5, which the handler turns into 50 percent.
constexpr double kErrorRateStep = 1.0 / 16384;

namespace pilot_sets_item
{
enum : size_t
{
    ActiveCount = 1,
    ActiveChannel = 3,
    ActiveBandClass,
    CandidateCount = 6,
    NeighborCount = 8,
    FirstPilot = 10,
};
} // namespace pilot_sets_item

namespace pilot_item
{
enum : size_t
{
    PN,
    Energy,
    Channel,      // not in the active set
    BandClass,    // not in the active set
    MACIndex = 6, // only in the active set
};
} // namespace pilot_item

// How to walk one set's entries: countItem is the header position that holds the number of pilots,
// not the number itself.
struct sPilotSet
{
    uint8_t set;
    size_t countItem;
    size_t itemsPerPilot;
};

// The order is that of the entries in the log. The handler walks them in one pass, so a changed
// order or item count would misread the sets that follow.
constexpr sPilotSet kPilotSets[] = {
    {VORN_SET_ACTIVE, pilot_sets_item::ActiveCount, 11},
    {VORN_SET_CANDIDATE, pilot_sets_item::CandidateCount, 9},
    {VORN_SET_NEIGHBOR, pilot_sets_item::NeighborCount, 8},
};

// The share that a new value has in each running average.
struct sFilterWeights
{
    double shortTerm;
    double longTerm;
};

// From an empty cache, a first rate of 614400 gives a short-term average of 9600 and a long-term
// one of 1050.
constexpr sFilterWeights kDataRateWeights{1.0 / 64, 7.0 / 4096};
constexpr sFilterWeights kErrorRateWeights{131.0 / 8192, 105.0 / 65536};

// Works on a record inside m_cache, so the caller must hold m_lock. Setting the version marks the
// record as filled; CopyCached refuses one whose version is still 0.
template <typename Record>
void Filter(Record& record, DiagTimestamp time, double value, sFilterWeights weights)
{
    record.version = VORN_RECORD_VERSION;
    record.timestamp = time;
    record.current = value;
    record.shortTermAverage = record.shortTermAverage * (1 - weights.shortTerm) + value * weights.shortTerm;
    record.longTermAverage = record.longTermAverage * (1 - weights.longTerm) + value * weights.longTerm;
}

// In bit/s.
double GetDRCRate(uint32_t index)
{
    // The index is not in order of rate: 12 is 2457600 but 13 is 1536000.
    constexpr double kRates[] = {0,      38400,   76800,   153600,  307200,  307200,  614400, 614400,
                                 921600, 1228800, 1228800, 1843200, 2457600, 1536000, 3072000};
    return index < std::size(kRates) ? kRates[index] : 0;
}
} // namespace

uint32_t cVornDiagnosticsCore::ProcessEVDOSectorLog(const sDiagLog& log)
{
    cDataParser parser(m_packetDatabase, log);
    const cItems items = cItems::Decode(parser);
    if (items.size() < sector_item::Count)
        return VORN_FAILURE;

    auto sector = NewRecord<sEVDOSectorInfo>(PacketTime(log));
    items.CopyBytes(sector_item::SectorId, sector.sectorId);
    sector.subnetMask = items.U8(sector_item::SubnetMask);
    sector.colorCode = items.U8(sector_item::ColorCode);
    sector.sectorPNOffset = items.U16(sector_item::PNOffset);
    return Store(m_cache.evdoSector, sector);
}

uint32_t cVornDiagnosticsCore::ProcessEVDOSessionAttemptLog(const sDiagLog& log)
{
    cDataParser parser(m_packetDatabase, log);
    const cItems items = cItems::Decode(parser);
    if (items.size() < session_item::Count)
        return VORN_FAILURE;

    auto attempt = NewRecord<sEVDOSessionAttemptInfo>(PacketTime(log));
    attempt.transactionId = items.U8(session_item::TransactionId);
    attempt.result = items.U32(session_item::Result);
    attempt.rati = items.U32(session_item::RATI);
    attempt.duration = items.U16(session_item::Duration);
    attempt.successCount = items.U32(session_item::Successes);
    attempt.failureCount = items.U32(session_item::Failures);
    attempt.attemptsCount = items.U32(session_item::Attempts);
    attempt.pilotPN = items.U16(session_item::PN);
    attempt.colorCode = items.U8(session_item::ColorCode);
    items.CopyBytes(session_item::UATI, attempt.fullUATI);
    return Store(m_cache.evdoSessionAttempt, attempt);
}

uint32_t cVornDiagnosticsCore::ProcessEVDOPowerLog(const sDiagLog& log)
{
    cDataParser parser(m_packetDatabase, log);
    // Skips the first record. From stops at the end, so a log of fewer than 18 items leaves fewer
    // than 9 here and fails the check.
    const cItems latest = cItems::Decode(parser).From((kRecordsPerLog - 1) * power_item::Count);
    if (latest.size() < power_item::Count)
        return VORN_FAILURE;

    auto radio = NewRecord<sEVDORadioInfo>(PacketTime(log));
    radio.ratchetMode = latest.U8(power_item::RatchetMode);
    radio.powerAmplifierState = latest.U8(power_item::AmplifierState);
    // Reads the amplifier state from radio, so that must be set first. With the amplifier off, the
    // four transmit values become VORN_NOT_AVAILABLE; the receive values are kept either way.
    const auto transmitted = [&](size_t item) {
        return radio.powerAmplifierState != 0 ? latest.S16(item) * kPowerStep : VORN_NOT_AVAILABLE;
    };
    radio.txOpenLoopPower = transmitted(power_item::TXOpenLoop);
    radio.txClosedLoopAdjust = transmitted(power_item::TXClosedLoopAdjust);
    radio.txTotalPower = transmitted(power_item::TXTotal);
    radio.txPilotPower = transmitted(power_item::TXPilot);
    radio.rxAgcAntenna0 = latest.S16(power_item::RXAGC0) * kPowerStep;
    radio.rxAgcAntenna1 = latest.S16(power_item::RXAGC1) * kPowerStep;
    return Store(m_cache.evdoRadio, radio);
}

uint32_t cVornDiagnosticsCore::ProcessEVDOAirLinkSummaryLog(const sDiagLog& log)
{
    cDataParser parser(m_packetDatabase, log);
    const cItems items = cItems::Decode(parser);
    if (items.size() < kRecordsPerLog * air_link_item::Count)
        return VORN_FAILURE;

    // The filters go on from what the previous log left, and from the zeros of an empty cache.
    const DiagTimestamp time = PacketTime(log);
    // Held across both records, since each average is read and written back and a getter must not
    // see the log half applied.
    const cLock lock(m_lock);
    for (size_t i = 0; i < kRecordsPerLog; ++i)
    {
        const cItems record = items.From(i * air_link_item::Count);
        double rateSum = 0;
        for (size_t slot = 0; slot < kSlotsPerRecord; ++slot)
            rateSum += GetDRCRate(record.U32(air_link_item::FirstDRCIndex + slot));
        Filter(m_cache.evdoDataRate, time, rateSum / kSlotsPerRecord, kDataRateWeights);

        const double percent = record.U16(air_link_item::PacketErrorRate) * kErrorRateStep * 100;
        Filter(m_cache.evdoPacketErrorRate, time, percent, kErrorRateWeights);
    }
    return VORN_SUCCESS;
}

uint32_t cVornDiagnosticsCore::ProcessEVDOPilotSetsLog(const sDiagLog& log)
{
    cDataParser parser(m_packetDatabase, log);
    const cItems items = cItems::Decode(parser);
    if (items.size() < pilot_sets_item::FirstPilot)
        return VORN_FAILURE;

    // A log may lack its very last item, which is never read.
    size_t itemCount = pilot_sets_item::FirstPilot;
    // With 2 active, 1 candidate and 3 neighbor pilots this gives 10 + 22 + 9 + 24 = 65, so 64
    // items still pass.
    for (const sPilotSet& set : kPilotSets)
        itemCount += items.U8(set.countItem) * set.itemsPerPilot;
    if (items.size() + 1 < itemCount)
        return VORN_FAILURE;

    PilotMap<sEVDOPilotInfo> pilots;
    // One record serves for all pilots: version and time stay, and the loop overwrites the
    // per-pilot fields.
    auto pilot = NewRecord<sEVDOPilotInfo>(PacketTime(log));
    cItems entry = items.From(pilot_sets_item::FirstPilot);
    for (const sPilotSet& set : kPilotSets)
    {
        const bool active = set.set == VORN_SET_ACTIVE;
        // If the last item is missing, the final From stops at the end, and entry is not read
        // again.
        for (unsigned left = items.U8(set.countItem); left != 0;
             --left, entry = entry.From(set.itemsPerPilot))
        {
            const uint16_t pilotPN = entry.U16(pilot_item::PN);
            pilot.pilotPN = pilotPN;
            pilot.channel =
                active ? items.U16(pilot_sets_item::ActiveChannel) : entry.U16(pilot_item::Channel);
            pilot.bandClass =
                active ? items.U8(pilot_sets_item::ActiveBandClass) : entry.U8(pilot_item::BandClass);
            pilot.set = set.set;
            pilot.macIndex = active ? entry.U8(pilot_item::MACIndex) : VORN_NO_MAC_INDEX;
            pilot.ecIo = EVDOPilotEcIo(entry.U16(pilot_item::Energy));
            pilots[pilotPN] = pilot;
        }
    }

    // The map is built before the lock is taken. The swap replaces the whole set, so pilots absent
    // from this log vanish, and a log with no pilots leaves an empty map.
    const cLock lock(m_lock);
    m_cache.evdoPilots.swap(pilots);
    return VORN_SUCCESS;
}
