// Prints each figure beside a yardstick from the same run. The 64-bit build measures computation and load,
// the 32-bit build the product's round trip and load.

#include "DataParser.h"
#include "HDLC.h"
#include "Library.h"
#include "ModemPackets.h"
#include "ProtocolServer.h"
#include "SimulatedModem.h"
#include "Waiting.h"

#include <psapi.h>

#include <chrono>
#include <random>

namespace
{
constexpr bool kProductBuild = sizeof(void*) == 4;
constexpr int kSamples = 201;

bool allMet = true;

template <typename... Arguments>
void Report(bool met, const char* format, Arguments... arguments)
{
    allMet &= met;
    std::printf("%s %-6s ", kProductBuild ? "x86" : "x64", met ? "met" : "MISSED");
    std::printf(format, arguments...);
    std::puts("");
    std::fflush(stdout);
}

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> samples)
{
    std::ranges::sort(samples);
    return samples[samples.size() / 2];
}

template <typename Work>
double MedianMicroseconds(int repeats, Work work)
{
    std::vector<double> samples(kSamples);
    for (double& sample : samples)
    {
        const double start = Seconds();
        for (int i = 0; i < repeats; ++i)
            work();
        sample = (Seconds() - start) * 1e6 / repeats;
    }
    return Median(samples);
}

void Require(bool holds, const char* what)
{
    if (!holds)
        throw std::runtime_error(what);
}

void ReportRatio(const char* figure, double measured, const char* yardstick, double reference, double limit)
{
    Report(measured / reference <= limit, "%s %.2f us / %s %.2f us = %.2f (at most %g)", figure, measured,
           yardstick, reference, measured / reference, limit);
}

// Each run waits for the last one's result. Otherwise the processor overlaps short runs, which no frame
// enjoys.
double CheckSequenceMicroseconds(Bytes packet)
{
    return MedianMicroseconds(
        200, [&] { packet[0] = static_cast<uint8_t>(ComputeFCS16(packet.data(), packet.size() * 8)); });
}

void MeasureUnframing()
{
    std::minstd_rand random(1);
    Bytes packet(4096);
    std::ranges::generate(packet, [&] { return static_cast<uint8_t>(random() >> 8); });
    const Bytes frame = Framed(packet);

    cHDLCDecoder decoder(frame.size());
    const double unframing = MedianMicroseconds(200, [&] {
        ByteSpan input = frame;
        const sProtocolBuffer copy(MakeSharedBuffer(decoder.NextPacket(input), SBT_RECEIVED));
        Require(copy.GetSize() == packet.size(), "the frame was lost");
    });
    ReportRatio("unframing and copying a 4 KB frame", unframing, "ComputeFCS16",
                CheckSequenceMicroseconds(packet), 3);
}

void MeasureParsing()
{
    cCoreDatabase database;
    database.LoadFromResources(GetModuleHandleW(nullptr), L"PRMXDB");
    const Bytes packet = sAirLinkLog();
    const sProtocolBuffer frame(MakeSharedBuffer(packet, SBT_RECEIVED));

    const double parsing = MedianMicroseconds(200, [&] {
        cDataParser parser(database, frame);
        Require(parser.Parse(false, false) && parser.GetFields().size() == 124, "the log did not parse");
    });
    ReportRatio("parsing an air-link summary", parsing, "ComputeFCS16", CheckSequenceMicroseconds(packet),
                15);
}

// The same bytes with the same line settings, by blocking calls and nothing else.
double BareRoundTripMicroseconds()
{
    const cFileHandle port(
        CreateFileW(cCable::kHostPort, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    COMMTIMEOUTS timeouts{2, 0, 0, 1000, 1};
    Require(SetCommTimeouts(port.Get(), &timeouts), "the port did not open");

    const Bytes request = Framed(Bytes{0x1D});
    const size_t replySize = Framed(Bytes(sTimestampReply())).size();
    Bytes block(cProtocolServer::kReceiveBlockSize);
    return MedianMicroseconds(1, [&] {
        DWORD count = 0;
        WriteFile(port.Get(), request.data(), static_cast<DWORD>(request.size()), &count, nullptr);
        ReadFile(port.Get(), block.data(), static_cast<DWORD>(block.size()), &count, nullptr);
        Require(count == replySize, "the modem did not answer");
    });
}

// The DLL connected to a modem that streams frame-information logs.
class cSession
{
public:
    explicit cSession(cSimulatedModem& modem) : m_modem(modem)
    {
        Require(m_dll.WZDIAGConnect(cCable::kHostPortNumber) == VORN_SUCCESS, "no connection");
    }
    ~cSession() { m_dll.WZDIAGDisconnect(); }

    double RoundTripMicroseconds() const
    {
        return MedianMicroseconds(1, [&] {
            uint64_t clock = 0;
            Require(m_dll.GetTimestamp(&clock) == VORN_SUCCESS, "GetTimestamp failed");
        });
    }

    // Offers a twentieth more than the target, and waits for nothing but the clock and the cable.
    void MeasureStreaming(double targetBytesPerSecond)
    {
        constexpr double kDuration = 10;
        const double start = Seconds();
        double bytes = 0;
        while (Seconds() - start < kDuration)
        {
            if (bytes < (Seconds() - start) * targetBytesPerSecond * 1.05)
                bytes += static_cast<double>(SendBatch());
            else
                Sleep(1);
        }
        const bool allCounted = Eventually([&] { return Counted() == m_sent; });
        const double rate = bytes / (Seconds() - start);
        Report(allCounted && rate >= targetBytesPerSecond,
               "streaming for 10 s at %.0f kB/s (at least %.0f): %llu of %llu logs counted", rate / 1000,
               targetBytesPerSecond / 1000, Counted(), m_sent);
    }

    double MegabytesAfter(uint64_t logs)
    {
        while (m_sent < logs)
        {
            SendBatch();
            Require(Eventually([&] { return Counted() + cProtocolLog::kMaxFrames / 2 >= m_sent; }),
                    "logs were lost");
        }
        Require(Eventually([&] { return Counted() == m_sent; }), "logs were lost");
        PROCESS_MEMORY_COUNTERS memory{};
        Require(GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory)) &&
                    memory.WorkingSetSize != 0,
                "no memory figures");
        return static_cast<double>(memory.WorkingSetSize) / 1e6;
    }

private:
    static constexpr size_t kFramesPerLog = 32;
    static constexpr size_t kLogsPerBatch = 50;

    size_t SendBatch()
    {
        Require(m_modem.SendRaw(m_batch), "the cable is blocked");
        m_sent += kLogsPerBatch;
        return m_batch.size();
    }

    uint64_t Counted() const
    {
        auto frames = Blank<sCDMAFrameErrorRateInfo>();
        m_dll.GetLastCDMAFrameErrorRateInfo(&frames);
        return frames.fchFrames / kFramesPerLog;
    }

    cSimulatedModem& m_modem;
    sLibrary m_dll;
    const Bytes m_batch =
        Joined(std::vector(kLogsPerBatch, Framed(Bytes(sFrameLog{{{.fch = Bytes(kFramesPerLog, 1)}}}))));
    uint64_t m_sent = 0;
};

// In turns, since the cost of waking a thread drifts from second to second.
void MeasureRoundTrip(cSimulatedModem& modem)
{
    std::vector<double> bare, ours;
    for (int turn = 0; turn < 7; ++turn)
    {
        bare.push_back(BareRoundTripMicroseconds());
        ours.push_back(cSession(modem).RoundTripMicroseconds());
    }
    ReportRatio("GetTimestamp", Median(ours), "bare write and read", Median(bare), 1.5);
}

void MeasureAll()
{
    const sEquippedComputer computer;
    cSimulatedModem modem(Answer);
    if (kProductBuild)
    {
        MeasureRoundTrip(modem);
        cSession(modem).MeasureStreaming(200e3);
        return;
    }

    MeasureUnframing();
    MeasureParsing();
    cSession(modem).MeasureStreaming(1.2e6);

    cSession session(modem);
    const double early = session.MegabytesAfter(10000);
    const double late = session.MegabytesAfter(1000000);
    Report(std::abs(late - early) <= 1,
           "memory after 1,000,000 frames %.2f MB, after 10,000 %.2f MB (within 1)", late, early);
}
} // namespace

int main()
{
    try
    {
        MeasureAll();
    }
    catch (const std::exception& error)
    {
        Report(false, "%s", error.what());
    }
    return allMet ? 0 : 1;
}
