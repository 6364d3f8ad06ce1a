#include "CoreFixture.h"
#include "EcIo.h"
#include "ImportPatch.h"

#include <cmath>

namespace
{
struct CDMALogs : Handlers
{
    std::vector<double> Radio()
    {
        const auto radio = Last(&Core::GetLastCDMARadioInfo);
        return radio ? Numbers(radio->rx0BandClass, radio->rx1BandClass, radio->rx0Channel, radio->rx1Channel,
                               radio->rx0Agc, radio->rx1Agc, radio->txPower, radio->txGainAdjust,
                               radio->txPowerLimit)
                     : Numbers();
    }

    std::vector<double> FrameCounts()
    {
        const auto frames = Last(&Core::GetLastCDMAFrameErrorRateInfo);
        return frames
                   ? Numbers(frames->badFCHFrames, frames->fchFrames, frames->badSCHFrames, frames->schFrames)
                   : Numbers();
    }

    std::vector<int> PilotNumbers(uint8_t capacity = 32)
    {
        std::vector<int> numbers;
        for (const sCDMAPilotInfo& pilot : Last(&Core::GetLastCDMAPilotInfo, capacity))
            numbers.push_back(int{pilot.pilotPN});
        return numbers;
    }

    std::vector<double> OnlyPilot()
    {
        const auto pilots = Last(&Core::GetLastCDMAPilotInfo);
        EXPECT_EQ(pilots.size(), 1u);
        const sCDMAPilotInfo& p = pilots.at(0);
        return Numbers(p.pilotPN, p.setMask, p.peakCount, p.peakEcIo[0], p.peakEcIo[1], p.peakEcIo[2],
                       p.peakEcIo[3], p.peakEcIo[4], p.peakEcIo[5], p.totalEcIo);
    }
};

TEST(EcIo, FollowsEachSearchersFormulaAndFloorsWhatMakesNoSense)
{
    EXPECT_NEAR(SearcherPeakEcIo(1, 1, 1, 1), 17.555, 1e-9);
    EXPECT_NEAR(SearcherPeakEcIo(10, 1000, 100, 10), -72.445, 1e-9);
    EXPECT_NEAR(Searcher4PeakEcIo(0, 1, 1, 1), 29.587, 1e-3);
    for (unsigned bits = 1; bits <= 7; ++bits)
        EXPECT_NEAR(Searcher4PeakEcIo(bits, 2, 3, 1080), 10 * std::log10(1.25 * (1 << 2 * bits) - 0.5), 1e-9);

    EXPECT_THAT(Numbers(SearcherPeakEcIo(0, 1, 1, 1), SearcherPeakEcIo(17, 1, 1, 1),
                        SearcherPeakEcIo(1, 0, 1, 1), SearcherPeakEcIo(1, 1, 0, 1),
                        SearcherPeakEcIo(1, 1, 1, 0), Searcher4PeakEcIo(8, 1, 1, 1),
                        Searcher4PeakEcIo(0, 0, 1, 1), Searcher4PeakEcIo(0, 1, 0, 1),
                        Searcher4PeakEcIo(0, 1, 1, 0), Searcher4PeakEcIo(1, 100, 1, 1)),
                testing::Each(-50.0));
}

TEST_F(CDMALogs, TheRadioRecordMarksIdleReceiversAndAnIdleTransmitter)
{
    Receive(SearcherLog({sRFSubpacket{.rx0Band = 0xFF, .rx1Band = 2, .txGainAdjust = 127}}, 0x119A));
    EXPECT_THAT(Radio(), AreAbout({255, 2, 0, 384, -200, -59.908, -200, -200, -200}));

    Receive(SearcherLog({sRFSubpacket{.txGainAdjust = 0}}));
    EXPECT_THAT(Radio(), AreAbout({1, 255, 1125, 0, -79.948, -200, -3.5, 0, 23}));
    EXPECT_FALSE(std::signbit(Radio()[7]));
}

TEST_F(CDMALogs, APilotKeepsItsFirstSixPeaksAndTheirTotal)
{
    Receive(SearcherLog({sSearcher1Subpacket{.membership = kCandidate | kPreCandidate,
                                             .pregain = 1,
                                             .coherentLength = 1,
                                             .energies = {1, 10, 100, 0, 1000, 8889, 5, 5, 5}}}));
    EXPECT_THAT(OnlyPilot(), AreAbout({84, 0x18, 6, 17.555, 27.555, 37.555, -50, 47.555, 57.0435, 57.555}));

    const sSearcher4Subpacket::sTask later{84, 0, 2, 1, 2, {99, 909}};
    Receive(SearcherLog({sSearcher4Subpacket{{{.pn = 84, .energies = {1, 1}}, later}}}));
    EXPECT_THAT(OnlyPilot(), AreAbout({84, 0x01, 2, 10, 20, -50, -50, -50, -50, 20.4532}));

    Receive(SearcherLog({sSearcher1Subpacket{.membership = kActive | kRemaining}}));
    EXPECT_EQ(OnlyPilot()[1], 0x22);
}

TEST_F(CDMALogs, ASubpacketThatCannotBeUsedCostsOnlyItself)
{
    const Bytes unusable[] = {
        Subpacket(2, 2, Bytes(12, 1)),
        Subpacket(6, 0, Bytes(24, 1)),
        Subpacket(7, 2, Bytes(32, 1)),
        Subpacket(4, 1, Bytes(21, 2)),
        sSearcher1Subpacket{.energies = {}},
        sSearcher4Subpacket{.tasks = {}},
        sSearcher4Subpacket{.tasks = {{.energies = {}}}},
        sSearcher4Subpacket{.technology = 1},
    };
    std::vector<int> expected;
    for (const Bytes& subpacket : unusable)
    {
        const unsigned pn = 10 + static_cast<unsigned>(expected.size());
        Receive(SearcherLog({subpacket, sSearcher1Subpacket{.pn = pn, .energies = std::vector(30, 1u)}}));
        expected.push_back(static_cast<int>(pn));
        EXPECT_EQ(PilotNumbers(), expected);
        EXPECT_THAT(Radio(), IsEmpty());
    }
}

TEST_F(CDMALogs, ASubpacketCutShortAnywhereChangesNothing)
{
    for (const Bytes& subpacket :
         std::vector<Bytes>{sRFSubpacket(), sSearcher1Subpacket(), sSearcher4Subpacket{{{}, {}}}})
    {
        const Bytes log = SearcherLog({subpacket});
        for (size_t size = 0; size < PayloadSize(log); ++size)
            Receive(Truncated(log, size));
    }
    EXPECT_THAT(Radio(), IsEmpty());
    EXPECT_THAT(PilotNumbers(), IsEmpty());
}

FileTime fakeNow;

void WINAPI FakeClock(FILETIME* time)
{
    std::memcpy(time, &fakeNow, sizeof(*time));
}

TEST_F(CDMALogs, PilotsComeLowestFirstAndExpireAfterTwoAndAHalfSeconds)
{
    const FileTime start = SystemTimeNow() / 50000 * 50000;
    const cImportPatch patch("GetSystemTimeAsFileTime", FakeClock);
    const auto at = [&](int64_t ms) { fakeNow = start + static_cast<FileTime>(ms) * kFileTimePerMs; };

    at(0);
    Receive(SearcherLog({sSearcher1Subpacket{.pn = 300}, sSearcher1Subpacket{.pn = 4}}));
    at(1000);
    Receive(SearcherLog({sSearcher1Subpacket{.pn = 12}}));
    at(2500);
    EXPECT_THAT(PilotNumbers(2), ElementsAre(4, 12));
    at(2505);
    EXPECT_THAT(PilotNumbers(), ElementsAre(12));

    // After the clock is set back, what is left ages from then.
    at(-60000);
    EXPECT_THAT(PilotNumbers(), ElementsAre(12));
    at(-57000);
    EXPECT_THAT(PilotNumbers(), IsEmpty());
}

TEST_F(CDMALogs, FrameCountsAddUpOverSubrecordsAndLogs)
{
    Receive(Truncated(sFrameLog(), 1));
    EXPECT_THAT(FrameCounts(), IsEmpty());
    Receive(sFrameLog{{}});
    EXPECT_THAT(FrameCounts(), ElementsAre(0, 0, 0, 0));

    const Bytes log = sFrameLog{{{.fch = {23, 15, 101}, .sch = {2, 0, 2}, .dcch = {23, 23, 23}},
                                 {.dcch = {24, 2}},
                                 {.sch = {1}},
                                 {.fch = {24, 2, 23}}}};
    Receive(log);
    EXPECT_THAT(FrameCounts(), ElementsAre(4, 6, 2, 4));
    Receive(Truncated(log, PayloadSize(log) - 2));
    EXPECT_THAT(FrameCounts(), ElementsAre(4 + 3, 6 + 4, 2 + 2, 4 + 4));
}
} // namespace
