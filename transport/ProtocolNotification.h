#pragma once

#include "SyncQueue.h"

#include <memory>
#include <new>

// What became of a request, and the value that comes with it. Each send reports one PN_PROGRESS per payload
// chunk, then PN_SENT, then PN_RESPONSE or PN_TIMEOUT; or PN_FAILED at any point.
enum eProtocolNotification : uint32_t
{
    PN_FAILED = 0,   // 0, or ERROR_OPERATION_ABORTED when cancelled while being written
    PN_SENT = 1,     // the request's index in the protocol log
    PN_TIMEOUT = 2,  // 0, ERROR_OPERATION_ABORTED when cancelled, or why the timer did not start
    PN_RESPONSE = 3, // the response's index in the protocol log
    PN_PROGRESS = 4, // the chunk's size
};

// The completion sink of a request.
class cProtocolNotification
{
public:
    virtual ~cProtocolNotification() = default;

    // Null when memory is exhausted.
    virtual std::unique_ptr<cProtocolNotification> Clone() const = 0;

    // Runs on the server's worker thread, so it must neither call the server nor throw.
    virtual void Notify(eProtocolNotification code, uint32_t requestId, uint32_t value) = 0;
};

struct sNotificationRecord
{
    eProtocolNotification code;
    uint32_t requestId;
    uint32_t value;
};

using cNotificationQueue = cSyncQueue<sNotificationRecord>;

// Pushes each notification into a queue for as long as the queue exists. The server's clone of this sink can
// outlive a caller who has given up.
class cProtocolQueueNotification final : public cProtocolNotification
{
public:
    explicit cProtocolQueueNotification(std::weak_ptr<cNotificationQueue> queue) : m_queue(std::move(queue))
    {
    }

    std::unique_ptr<cProtocolNotification> Clone() const override
    {
        return std::unique_ptr<cProtocolNotification>(new (std::nothrow) cProtocolQueueNotification(*this));
    }

    void Notify(eProtocolNotification code, uint32_t requestId, uint32_t value) override
    {
        if (const auto queue = m_queue.lock(); queue && code <= PN_PROGRESS)
            queue->Push({code, requestId, value});
    }

private:
    std::weak_ptr<cNotificationQueue> m_queue;
};
