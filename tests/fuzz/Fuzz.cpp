// fuzz SEED (seconds|rounds) COUNT: feeds damaged input to the three places that take bytes we cannot trust.
// A round is 100 packets, one serial stream and one set of tables. A crash, a hang or a broken invariant
// prints the seed and the input.

#include "Core.h"
#include "Library.h"
#include "ModemPackets.h"
#include "Mutator.h"
#include "SimulatedModem.h"
#include "TestTables.h"
#include "Unframer.h"

#include <cmath>
#include <csignal>

namespace
{
using Core = cVornDiagnosticsCore;

constexpr unsigned kPacketsPerRound = 100;
// The watchdog compares the round count once per interval, so a stuck round is reported between
// one and two intervals after the last finished one. A single round must therefore take less than
// this.
constexpr DWORD kHangMs = 60000;

uint32_t seed;
// Atomic because the fuzzing thread counts up while the watchdog thread reads.
std::atomic<unsigned long> roundsDone;
// Keeps this value until the first call of Trying, so a failure before the first round is reported
// as set-up with an empty input.
const char* inputKind = "set-up";
// The input under test, stored before any code sees it so that Fail can print it from whichever
// thread or handler gets there.
Bytes input;

// Every kind of failure ends here: a broken invariant, an unhandled exception, an abort and a
// hang. It prints only what Trying has stored, so a new input must be announced there first.
[[noreturn]] void Fail(const char* why)
{
    std::printf("FAILED: %s\nseed %u, round %lu, %s input of %u bytes:\n", why, seed, roundsDone.load(),
                inputKind, static_cast<unsigned>(input.size()));
    for (const uint8_t byte : input)
        std::printf("%02X", byte);
    std::printf("\n");
    // TerminateProcess does not flush the stdio buffers, so without this a redirected report could
    // be lost.
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 1);
    // TerminateProcess is not declared as never returning; abort closes the path that would break
    // [[noreturn]].
    std::abort();
}

void Require(bool holds, const char* invariant)
{
    if (!holds)
        Fail(invariant);
}

void Trying(const char* kind, Bytes bytes)
{
    inputKind = kind;
    input = std::move(bytes);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* crash)
{
    std::printf("exception 0x%lX at %p\n", crash->ExceptionRecord->ExceptionCode,
                crash->ExceptionRecord->ExceptionAddress);
    Fail("crash");
}

// Runs on its own thread until the process ends. It must not use operator new, because the
// replaced one keeps its free slots without a lock.
DWORD WINAPI Watchdog(void*)
{
    for (;;)
    {
        const unsigned long before = roundsDone;
        Sleep(kHangMs);
        Require(roundsDone != before, "hang");
    }
}

// Each packet must be non-empty, since FuzzPacket reads its first byte, and must survive framing
// unchanged, since FuzzSerial expects it back.
std::vector<Bytes> SeedPackets()
{
    std::vector<Bytes> packets = {
        sVersionReply(),
        sTimestampReply(),
        sStatusReply(),
        sCallManagerReply(),
        sEVDOStateReply(),
        sSectorLog(),
        sSessionLog(),
        EventPacket(276, 3, {2, 1, 2}),
        Resized({0x26}, 133),
        sSubsystemV2Response{5, 8, 0, 1, 1, {1}},
        Resized({0x1F, 1}, 87),
        {0x10, 0, 0, 0},
        sFrameLog{{{.fch = {23, 1}, .dcch = {1, 1}}, {}, {.sch = {2}}}},
        SearcherLog({sSearcher4Subpacket{{{}, {}}}, Subpacket(4, 1, Bytes(6)), sRFSubpacket()}, 0x119A),
        SearcherLog({sSearcher1Subpacket{.energies = std::vector(8, 9u)}})};
    for (const Bytes& log : StreamedLogs())
        packets.push_back(log);
    return packets;
}

// Damages one packet and passes it to the streaming check, the key extraction and the core, in
// that order. All three read the stored input, so a failure prints exactly what they were given.
void FuzzPacket(cMutator& mutator, const Bytes& good, Core& core)
{
    // A log whose header lies never gets as far as its handler, so most are given a true one.
    constexpr size_t kLogHeader = 16;
    // Seven in eight logs with a payload keep a true header: LogPacket builds a new one from the
    // log code at offset 6, and only the bytes after the first 16 are damaged.
    const bool keepHeader = good[0] == diag_command::Log && good.size() > kLogHeader && !mutator.OneIn(8);
    Trying("packet", keepHeader ? LogPacket(ReadLE<uint16_t>(good, 6),
                                            mutator.Mutate({good.begin() + kLogHeader, good.end()}))
                                : mutator.Mutate(good));

    const sProtocolBuffer frame(MakeSharedBuffer(input, SBT_RECEIVED));
    sDiagBuffer(frame.GetSharedBuffer()).IsStreamingPacket();
    // The key depends on the direction, so the same bytes are tried as a reply and as a request.
    for (const auto type : {SBT_RECEIVED, SBT_REQUEST})
    {
        const sProtocolBuffer keyed(MakeSharedBuffer(input, type));
        const ByteSpan payload = ExtractEntityKey(keyed).payload;
        // The start must lie strictly after the frame's first byte, because the command code comes
        // before any payload. An empty payload may be a null span and has no place to check.
        Require(payload.empty() ||
                    (payload.begin() > keyed.GetData().begin() && payload.end() <= keyed.GetData().end()),
                "a payload lies inside its frame");
    }
    core.ProcessReceivedPacket(frame);
}

void CheckRecords(Core& core)
{
    // Each element is initialised, the first from Blank and the others by value, so the loop below
    // can check all 255 without asking how many were filled in.
    std::array<sCDMAPilotInfo, 255> cdma{Blank<sCDMAPilotInfo>()};
    std::array<sEVDOPilotInfo, 255> evdo{Blank<sEVDOPilotInfo>()};
    uint8_t count = 255;
    core.GetLastCDMAPilotInfo(&count, cdma.data());
    // Set again because the call above was given a pointer to it and may have changed it.
    count = 255;
    core.GetLastEVDOPilotInfo(&count, evdo.data());
    for (size_t i = 0; i < cdma.size(); ++i)
    {
        Require(cdma[i].peakCount <= VORN_MAX_PEAKS, "at most six peaks");
        // A sum is finite only if each term is, so one test covers all three values.
        Require(std::isfinite(cdma[i].totalEcIo + cdma[i].peakEcIo[0] + evdo[i].ecIo), "Ec/Io is finite");
    }

    auto frames = Blank<sCDMAFrameErrorRateInfo>();
    core.GetLastCDMAFrameErrorRateInfo(&frames);
    Require(frames.badFCHFrames <= frames.fchFrames && frames.badSCHFrames <= frames.schFrames,
            "no more bad frames than frames");
}

// Damages one to six joined frames, then appends two flags and one undamaged frame. Whatever the
// damage did, that last frame must come out last. The caller keeps the same unframer for the whole
// run, so its state carries over from stream to stream.
void FuzzSerial(cMutator& mutator, const std::vector<Bytes>& packets, cUnframer& unframer)
{
    std::vector<Bytes> pieces;
    // One piece in a hundred is not a frame but a run of 32380 to 32387 equal bytes without a
    // flag.
    for (size_t left = 1 + mutator.Below(6); left != 0; --left)
        pieces.push_back(mutator.OneIn(100) ? Bytes(32380 + mutator.Below(8), 1)
                                            : Framed(mutator.Pick(packets)));

    // The first flag may be taken for escaped data; the second cannot.
    const Bytes& last = mutator.Pick(packets);
    Trying("serial", Joined({mutator.Mutate(Joined(pieces)), {0x7E, 0x7E}, Framed(last)}));

    for (ByteSpan rest = input; !rest.empty();)
    {
        // Reads of random length, at least one byte so that the loop ends, cut frames and escape
        // pairs at arbitrary places. Each read is copied to its own block, so the rest of the
        // stream cannot hide a read past its end.
        const Bytes read =
            ToBytes(rest.first(1 + mutator.Below(std::min(rest.size(), cUnframer::kReceiveBlockSize))));
        unframer.Feed(read);
        rest = rest.subspan(read.size());
    }
    const std::vector<Bytes> found = unframer.TakePackets();
    Require(!found.empty() && found.back() == last, "the next good frame gets through");
}

// Every field type, fragment kind and modifier.
const sTables kSeedTables{
    .fields = "1^'n'^8^0^2^0\n2^'m'^8^0^1^1\n3^'long'^64^0^7^0\n4^'bits'^4^2^1^1^-1^0\n5^'word'^12^0^3^0\n"
              "6^'a'^8^0^9^0\n7^'w'^16^0^10^0\n8^'u'^8^0^15^0\n9^'az'^0^0^11^0\n10^'wz'^0^0^12^0\n11^'uz'^0^"
              "0^16^0\n"
              "12^'f'^32^0^13^0\n13^'d'^64^0^14^0\n14^'b'^1^0^0^0\n15^'big'^64^0^8^1\n16^'i'^32^0^6^0",
    .structs = "1^0^0^1^''^-1^0^''\n1^1^0^2^''^-1^0^''\n1^2^1^2^'s'^-1^2^'1'\n1^3^1^3^'t'^-1^6^'2 1'\n"
               "1^4^4^1^''^-1^0^''\n1^5^1^4^''^-1^5^'1 f>= 2'\n"
               "2^0^6^0^''^-1^0^''\n2^1^0^4^''^-1^0^''\n2^2^0^5^''^-1^0^''\n2^3^0^9^''^-1^5^'4 % 2'\n"
               "3^0^0^14^''^3^7^'1 f/ 2'\n3^1^5^0^''^-1^0^''\n3^2^2^8^''^-1^3^''\n"
               "4^0^0^12^''^-1^1^'2'\n4^1^0^13^''^0^0^''\n4^2^0^10^''^-1^0^''\n4^3^0^11^''^-1^0^''\n"
               "5^0^0^3^''^-1^0^''\n5^1^0^15^''^0^0^''\n5^2^0^1^''^-1^0^''\n5^3^0^6^''^-1^9^'1'\n5^4^0^7^''^-"
               "1^10^'1'\n"
               "5^5^1^6^''^-1^7^'3 * -1'\n5^6^3^15^''^-1^0^''\n5^7^0^8^''^-1^8^'3'\n"
               "6^0^0^9^''^-1^6^'3 15'\n6^1^0^16^''^-1^5^'3 !% -1'",
    .entities = "1^1^'one'^1\n1^'2'^'two'^5^-1^0^7\n1^3^'three'^4\n4^276^'handoff'^1\n3^'5,8'^'bare'^-1",
    .enums = "1^'colour'^-1^0\n2^'shape'^''^1",
    .enumEntries = "1^-1^'none'\n1^0x2^'red'^3\n2^0^'round'",
};

// Keeps a folder of good tables and damages one file per run. The database lives as long as the
// object, so each load starts from whatever the load before it left.
class cTableFuzzer
{
public:
    cTableFuzzer()
    {
        Require(kSeedTables.LoadInto(m_database), "the seed tables are sound");
        kSeedTables.WriteTo(m_folder.Path());
    }

    void Run(cMutator& mutator)
    {
        // Repeated names weight the choice: Struct.txt is drawn four times in nine, Field.txt
        // twice, the others once each.
        static constexpr const char* kFiles[] = {"Field.txt",  "Field.txt",  "Struct.txt",
                                                 "Struct.txt", "Struct.txt", "Struct.txt",
                                                 "Entity.txt", "Enum.txt",   "EnumEntry.txt"};
        const char* name = mutator.Pick(kFiles);
        const fs::path file = m_folder.Path() / name;
        const std::string good = ReadWholeFile(file);
        const std::string text = mutator.MutateTable(good);
        Trying(name, {text.begin(), text.end()});
        WriteWholeFile(file, text);
        // Nothing is required of the load itself. The parses below must hold whatever the database
        // contains afterwards.
        m_database.LoadFromFolder(m_folder.Path());
        // Put back at once, so that the next run again starts from good tables and damages a
        // single file.
        WriteWholeFile(file, good);

        // Codes 1 to 3 are the seed entities found by command code alone; event 276 below is the
        // fourth entity. The stored input stays the table text while these packets are parsed.
        for (uint8_t code = 1; code <= 3; ++code)
        {
            for (int i = 0; i < 3; ++i)
                Parse(Joined({{code}, mutator.Noise(mutator.Below(48))}), mutator.OneIn(2));
        }
        Parse(EventPacket(276, 2, mutator.Noise(2)), true);
    }

private:
    void Parse(const Bytes& packet, bool withTexts) const
    {
        cDataParser parser(m_database, sProtocolBuffer(MakeSharedBuffer(packet, SBT_RECEIVED)));
        // The result is ignored, since noise need not fit the layout.
        parser.Parse(withTexts, withTexts);
        Require(parser.GetReader().position <= parser.GetReader().totalBits,
                "the reader stays inside the payload");
    }

    const cScratchFolder m_folder;
    cCoreDatabase m_database;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::puts("usage: fuzz SEED (seconds|rounds) COUNT");
        return 2;
    }
    seed = std::strtoul(argv[1], nullptr, 10);
    // Any word other than "seconds" counts rounds.
    const bool timed = argv[2] == std::string("seconds");
    const unsigned long limit = std::strtoul(argv[3], nullptr, 10);
    std::printf("seed %u\n", seed);

    // The handlers and the watchdog come before the set-up, so a failure there is reported too.
    // The watchdog's first interval has to cover the set-up and the first round.
    SetUnhandledExceptionFilter(OnCrash);
    std::signal(SIGABRT, [](int) { Fail("assertion or uncaught exception"); });
    const cHandle watchdog(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));

    // All inputs draw from this one generator, so adding, removing or reordering a draw anywhere
    // changes every later input of a given seed.
    cMutator mutator(seed);
    const std::vector<Bytes> packets = SeedPackets();
    Core core(GetModuleHandleW(nullptr));
    core.Initialize();
    cUnframer unframer;
    cTableFuzzer tables;

    // The limit is tested between rounds only, so a timed run finishes the round it is in, and a
    // limit of 0 runs none.
    for (const ULONGLONG start = GetTickCount64();
         (timed ? (GetTickCount64() - start) / 1000 : roundsDone.load()) < limit; ++roundsDone)
    {
        for (unsigned i = 0; i < kPacketsPerRound; ++i)
            FuzzPacket(mutator, mutator.Pick(packets), core);
        CheckRecords(core);
        FuzzSerial(mutator, packets, unframer);
        tables.Run(mutator);
    }
    const unsigned long rounds = roundsDone;
    std::printf("no failure in %lu packets, %lu serial streams and %lu sets of tables\n",
                rounds * kPacketsPerRound, rounds, rounds);
    return 0;
}
