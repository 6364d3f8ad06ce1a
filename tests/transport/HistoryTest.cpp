#include "PacketWriter.h"
#include "ProtocolLog.h"
#include "ProtocolRequest.h"

#include <gtest/gtest.h>

namespace
{
sProtocolBuffer Numbered(unsigned number)
{
    return sProtocolBuffer(MakeSharedBuffer(Bytes(cPacketWriter().U16(number)), SBT_RECEIVED));
}

TEST(ProtocolLog, KeepsTheLast2048FramesByRunningIndex)
{
    cProtocolLog log;
    EXPECT_EQ(log.Add(sProtocolBuffer()), -1);
    EXPECT_EQ(WaitForSingleObject(log.GetEvent(), 0), DWORD{WAIT_TIMEOUT});

    EXPECT_EQ(log.Add(Numbered(0)), 0);
    EXPECT_EQ(WaitForSingleObject(log.GetEvent(), 0), WAIT_OBJECT_0);
    EXPECT_FALSE(log.Get(0xFFFFFFFF).IsValid());
    const std::weak_ptr<const sSharedBuffer> oldest = log.Get(0).GetSharedBuffer();

    for (unsigned i = 1; i <= 2048; ++i)
        log.Add(Numbered(i));
    EXPECT_EQ(log.GetCount(), 2049u);
    EXPECT_TRUE(oldest.expired());
    EXPECT_FALSE(log.Get(0).IsValid());
    EXPECT_FALSE(log.Get(2049).IsValid());
    for (unsigned i = 1; i <= 2048; ++i)
        ASSERT_EQ(ReadLE<uint16_t>(log.Get(i).GetData(), 0), i);
}

TEST(ProtocolLog, ClearReleasesItsFramesAndCountsFromZeroAgain)
{
    cProtocolLog log;
    log.Add(Numbered(5));
    const sProtocolBuffer held = log.Get(0);
    log.Clear();

    EXPECT_EQ(held.GetSharedBuffer().use_count(), 2);
    EXPECT_FALSE(log.Get(0).IsValid());
    EXPECT_EQ(log.Add(held), 0);
    EXPECT_EQ(log.Get(0).GetTime(), held.GetTime());
}

TEST(QueueNotification, ACopiedRequestReportsToTheSameQueueUntilTheQueueIsGone)
{
    auto queue = std::make_shared<cNotificationQueue>(12);
    auto request = std::make_unique<sProtocolRequest>(nullptr);
    request->notification = cProtocolQueueNotification(queue).Clone();
    const sProtocolRequest copy(*request);
    request.reset();

    copy.notification->Notify(static_cast<eProtocolNotification>(5), 1, 1);
    copy.notification->Notify(PN_PROGRESS, 2, 3);
    sNotificationRecord record{};
    EXPECT_EQ(queue->GetCount(), 1u);
    ASSERT_TRUE(queue->Get(0, record));
    EXPECT_EQ(std::tuple(record.code, record.requestId, record.value), std::tuple(PN_PROGRESS, 2u, 3u));

    // A new queue is likely to take the old one's memory.
    queue.reset();
    queue = std::make_shared<cNotificationQueue>(12);
    copy.notification->Notify(PN_SENT, 2, 0);
    EXPECT_EQ(queue->GetCount(), 0u);
}
} // namespace
