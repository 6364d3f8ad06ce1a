#pragma once

#include "ProtocolBuffer.h"
#include "ProtocolNotification.h"

// A request frame with the rules for sending it.
struct sProtocolRequest : sProtocolBuffer
{
    static constexpr uint32_t kRepeatForEver = 0xFFFFFFFF;

    explicit sProtocolRequest(SharedBufferPtr buffer) : sProtocolBuffer(std::move(buffer)) {}

    // The copy shares the frame and gets a clone of the notification.
    sProtocolRequest(const sProtocolRequest& other);
    sProtocolRequest& operator=(const sProtocolRequest&) = delete;

    uint32_t initialDelayMs = 0;
    uint32_t responseTimeoutMs = 1000;
    uint32_t repeatCount = 1;        // sends in all
    uint32_t repeatIntervalMs = 100; // from the end of one send to the start of the next
    std::unique_ptr<cProtocolNotification> notification;
    ByteSpan bulkPayload;    // written unframed after the frame; never copied, so it must outlive the request
    bool noResponse = false; // complete once written
};
