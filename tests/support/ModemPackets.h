#pragma once

#include "PacketWriter.h"

#include <array>

// What a modem sends, field by field. The defaults describe one plausible moment of a CDMA and EV-DO session.
// Fields that the library does not keep are filled with a pattern, so that reading one by mistake shows.

struct sVersionReply
{
    unsigned stationClassMark = 0x2A, slotCycleIndex = 2;
    operator Bytes() const;
};

struct sTimestampReply
{
    uint64_t clock = uint64_t{1482321600} * 800 << 16;
    operator Bytes() const;
};

struct sStatusReply
{
    unsigned sid = 4139, nid = 65535, baseRevision = 7, revisionInUse = 6, mobileRevision = 9;
    unsigned operationMode = 1, state = 4, substate = 3;
    operator Bytes() const;
};

struct sCallManagerReply
{
    int callState = 3, operationMode = 5, systemMode = 4, modePreference = -1;
    uint32_t bands = 0x80000007, roaming = 0x80000003;
    int serviceDomain = 6, acquisitionOrder = 7, hybrid = 1, networkMode = 8, serviceStatus = 2;
    operator Bytes() const;
};

struct sEVDOStateReply
{
    Bytes states = {5, 3, 2, 4, 6, 7, 8, 0x89, 1};
    operator Bytes() const;
};

struct sSectorLog
{
    Bytes sectorId = {0x00, 0x84, 0x0A, 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x7D, 0x7E, 0x2C};
    unsigned subnetMask = 104, colorCode = 18, pnOffset = 228;
    operator Bytes() const;
};

struct sSessionLog
{
    unsigned transactionId = 17, result = 1, rati = 0x9A3F10C2, duration = 412;
    unsigned successes = 12, failures = 2, attempts = 14, pn = 228, colorCode = 18;
    Bytes uati = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    operator Bytes() const;
};

// The values of the second record, in 256ths.
struct sPowerLog
{
    unsigned ratchetMode = 0, amplifierState = 1;
    int openLoop = -1280, closedLoopAdjust = -832, pilot = -2112, total = 384, agc0 = -18560, agc1 = -19520;
    operator Bytes() const;
};

struct sAirLinkLog
{
    struct sRecord
    {
        std::array<unsigned, 16> drcIndexes = {11, 11, 12, 12, 11, 9, 11, 12, 12, 14, 12, 11, 11, 9, 11, 12};
        unsigned errorRate = 128; // in 16384ths
    };
    sRecord first{}, second{};
    operator Bytes() const;
};

struct sPilotSetsLog
{
    struct sActive
    {
        unsigned pn, energy, macIndex;
    };
    struct sOther
    {
        unsigned pn, energy, channel, bandClass;
    };
    unsigned channel = 1175, bandClass = 1;
    std::vector<sActive> active = {{228, 290, 37}};
    std::vector<sOther> candidates = {{60, 64, 1150, 2}};
    std::vector<sOther> neighbors = {{396, 9, 425, 3}};
    operator Bytes() const;
};

struct sFrameLog
{
    // A channel is present when it has categories, one for each frame.
    struct sSubrecord
    {
        Bytes fch{}, sch{}, dcch{};
    };
    std::vector<sSubrecord> subrecords = {
        {.fch = {1, 1, 23, 1, 1, 1, 1, 1}, .sch = {0, 0, 0, 0, 0, 2, 2, 0}}};
    operator Bytes() const;
};

// Bits of a pilot's membership in a searcher subpacket.
enum : unsigned
{
    kActive = 1,
    kCandidate = 2,
    kNeighbor = 4,
    kRemaining = 8,
    kPreCandidate = 16,
};

Bytes Subpacket(unsigned id, unsigned version, const Bytes& body);

struct sRFSubpacket
{
    unsigned rx0Band = 1, rx1Band = 0xFF, rx0Channel = 1125, rx1Channel = 384;
    int rx0Agc = -50, rx1Agc = 10, txPower = -35, txGainAdjust = 12, txPowerLimit = -46;
    operator Bytes() const;
};

struct sSearcher1Subpacket
{
    unsigned pn = 84, membership = kActive, pregain = 4, coherentLength = 256, nonCoherentLength = 1;
    std::vector<unsigned> energies = {3000, 900};
    operator Bytes() const;
};

struct sSearcher4Subpacket
{
    struct sTask
    {
        unsigned pn = 252, membership = kNeighbor, truncation = 3, coherentLength = 128,
                 nonCoherentLength = 2;
        std::vector<unsigned> energies = {1500}; // as many for every task
    };
    std::vector<sTask> tasks = std::vector<sTask>(1);
    unsigned technology = 0;
    operator Bytes() const;
};

Bytes SearcherLog(const std::vector<Bytes>& subpackets, unsigned logCode = 0x119B);

// One of each log that the modem sends unasked, and of each that it sends on demand.
std::vector<Bytes> StreamedLogs();
std::vector<Bytes> OnDemandLogs();

// The default reply to each request that the library makes.
Bytes Answer(const Bytes& request);

inline Bytes LoggingOffRequest()
{
    return cPacketWriter().U32(0x73).U32(0);
}
