#include "CoreFixture.h"

namespace
{
struct EVDOLogs : Handlers
{
    template <typename Record>
    std::vector<double> Averages(uint32_t (Core::*getter)(Record*))
    {
        const Record record = Last(getter).value();
        return Numbers(record.current, record.shortTermAverage, record.longTermAverage);
    }
};

sAirLinkLog::sRecord Steady(unsigned drcIndex, unsigned errorRate)
{
    sAirLinkLog::sRecord record{.errorRate = errorRate};
    record.drcIndexes.fill(drcIndex);
    return record;
}

TEST_F(EVDOLogs, ALogCutShortAnywhereOrOfAnotherCodeChangesNothing)
{
    for (const Bytes& log : std::vector<Bytes>{sSectorLog(), sSessionLog(), sPowerLog(), sAirLinkLog()})
    {
        for (size_t size = 0; size < PayloadSize(log); ++size)
            Receive(Truncated(log, size));
        Receive(Resized(log, log.size() + 1));
    }
    Receive(LogPacket(0x1070, Bytes(200)));

    EXPECT_FALSE(Last(&Core::GetLastEVDOSectorInfo));
    EXPECT_FALSE(Last(&Core::GetLastEVDOSessionAttemptInfo));
    EXPECT_FALSE(Last(&Core::GetLastEVDORadioInfo));
    EXPECT_FALSE(Last(&Core::GetLastEVDODataRateInfo));
    EXPECT_FALSE(Last(&Core::GetLastEVDOPacketErrorRateInfo));
}

TEST_F(EVDOLogs, TransmitPowersAreNotAvailableWhileTheAmplifierIsOff)
{
    Receive(sPowerLog{.ratchetMode = 1, .amplifierState = 0});
    const sEVDORadioInfo radio = Last(&Core::GetLastEVDORadioInfo).value();
    EXPECT_THAT(Numbers(radio.ratchetMode, radio.powerAmplifierState, radio.txOpenLoopPower,
                        radio.txClosedLoopAdjust, radio.txTotalPower, radio.txPilotPower, radio.rxAgcAntenna0,
                        radio.rxAgcAntenna1),
                ElementsAre(1, 0, -200, -200, -200, -200, -72.5, -76.25));
}

TEST_F(EVDOLogs, AveragesStartFromZeroAndTakeAStepForEachRecord)
{
    Receive(sAirLinkLog{Steady(3, 8192), Steady(3, 8192)});
    EXPECT_THAT(Averages(&Core::GetLastEVDODataRateInfo), AreAbout({153600, 4762.5, 524.5514}));
    EXPECT_THAT(Averages(&Core::GetLastEVDOPacketErrorRateInfo), AreAbout({50, 1.5863, 0.16009}));

    Receive(sAirLinkLog{Steady(1, 0), Steady(0, 0)});
    EXPECT_THAT(Averages(&Core::GetLastEVDODataRateInfo), AreAbout({0, 5205.4596, 588.2729}));
}

TEST_F(EVDOLogs, EachDRCIndexHasItsRate)
{
    std::vector<double> kilobits;
    for (unsigned index = 0; index < 16; ++index)
    {
        Receive(sAirLinkLog{.second = Steady(index, 0)});
        kilobits.push_back(Averages(&Core::GetLastEVDODataRateInfo)[0] / 1000);
    }
    EXPECT_THAT(kilobits, AreAbout({0, 38.4, 76.8, 153.6, 307.2, 307.2, 614.4, 614.4, 921.6, 1228.8, 1228.8,
                                    1843.2, 2457.6, 1536, 3072, 0}));
}

TEST_F(EVDOLogs, EachPilotReportReplacesTheLastWholeOrNotAtAll)
{
    const auto pilots = [&] {
        std::vector<std::vector<double>> all;
        for (const sEVDOPilotInfo& p : Last(&Core::GetLastEVDOPilotInfo))
            all.push_back(Numbers(p.pilotPN, p.channel, p.bandClass, p.set, p.macIndex, p.ecIo));
        return all;
    };
    Receive(sPilotSetsLog());
    const auto before = pilots();
    ASSERT_EQ(before.size(), 3u);

    const Bytes log = sPilotSetsLog{.active = {{100, 512, 7}, {200, 1, 8}},
                                    .candidates = {{50, 0, 2047, 31}},
                                    .neighbors = {{200, 40000, 25, 0}}};
    for (size_t size = 0; size < PayloadSize(log) - 1; ++size)
        Receive(Truncated(log, size));
    EXPECT_EQ(pilots(), before);

    Receive(Truncated(log, PayloadSize(log) - 1));
    EXPECT_THAT(pilots(),
                ElementsAre(AreAbout({50, 2047, 31, 8, 255, -50}), AreAbout({100, 1175, 1, 2, 7, 0}),
                            AreAbout({200, 25, 0, 4, 255, 18.9279})));

    Receive(sPilotSetsLog{.active = {}, .candidates = {}, .neighbors = {}});
    EXPECT_THAT(pilots(), IsEmpty());
}
} // namespace
