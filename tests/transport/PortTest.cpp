#include "Cable.h"
#include "SimulatedModem.h"
#include "Waiting.h"
#include "WinComm.h"

#include <gtest/gtest.h>

namespace
{
struct cCompletions final : cCommCallback
{
    void OnComplete(DWORD error, DWORD byteCount) override { seen.emplace_back(error, byteCount); }
    std::vector<std::pair<DWORD, DWORD>> seen;
};

struct Port : testing::Test
{
    Port() { port.SetCallbacks(&reads, &writes); }

    template <typename Condition>
    static bool RunCompletionsUntil(Condition holds)
    {
        return Eventually([&] {
            SleepEx(0, TRUE);
            return holds();
        });
    }

    cCable cable;
    cCompletions reads, writes;
    cWinComm port;
    Bytes block = Bytes(3);
};

TEST_F(Port, OpensByNameWithOrWithoutTheDevicePrefix)
{
    EXPECT_FALSE(cWinComm().Open(L"COM7", true));
    for (const wchar_t* name : {L"COM7", L"\\\\.\\COM7"})
    {
        EXPECT_TRUE(port.Open(name, true));
        EXPECT_EQ(port.GetPortName(), L"COM7");
    }
    EXPECT_FALSE(port.Open(L"COM99", true));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetPortName(), L"");
    EXPECT_TRUE(port.Close());
}

TEST_F(Port, AReadUnderWayBlocksTheNextButARefusedOneDoesNot)
{
    ASSERT_TRUE(port.Open(cCable::kHostPort, true));
    EXPECT_FALSE(port.Read({static_cast<uint8_t*>(nullptr), 1}, nullptr));
    EXPECT_TRUE(port.Read(block, nullptr));
    EXPECT_FALSE(port.Read(block, nullptr));
}

TEST_F(Port, TheOldReadsCompletionDoesNotPassForTheNewOneAfterAReopen)
{
    cSimulatedModem modem;
    auto oldBlock = std::make_shared<Bytes>(3);
    const std::weak_ptr<Bytes> watched = oldBlock;
    ASSERT_TRUE(port.Open(cCable::kHostPort, true));
    ASSERT_TRUE(port.Read(*oldBlock, oldBlock));
    oldBlock.reset();

    ASSERT_TRUE(port.Open(cCable::kHostPort, true));
    ASSERT_TRUE(port.Read(block, nullptr));
    ASSERT_TRUE(RunCompletionsUntil([&] { return watched.expired(); }));
    EXPECT_TRUE(reads.seen.empty());
    EXPECT_FALSE(port.Read(block, nullptr));

    modem.SendRaw(Bytes{1, 2, 3});
    ASSERT_TRUE(RunCompletionsUntil([&] { return !reads.seen.empty(); }));
    EXPECT_EQ(reads.seen, (std::vector<std::pair<DWORD, DWORD>>{{0, 3}}));
    EXPECT_EQ(block, (Bytes{1, 2, 3}));
}

TEST_F(Port, KeepsTheBytesOfAnAbortedWriteUntilItsCompletionHasRun)
{
    // Nobody reads the far end, so this much cannot leave.
    auto bytes = std::make_shared<Bytes>(1 << 20);
    const std::weak_ptr<Bytes> watched = bytes;
    ASSERT_TRUE(port.Open(cCable::kHostPort, true));
    ASSERT_TRUE(port.Write(*bytes, bytes));
    bytes.reset();

    port.AbortWrite();
    EXPECT_FALSE(watched.expired());
    ASSERT_TRUE(RunCompletionsUntil([&] { return !writes.seen.empty(); }));
    EXPECT_EQ(writes.seen[0].first, DWORD{ERROR_OPERATION_ABORTED});
    EXPECT_TRUE(watched.expired());
}
} // namespace
