#include "ProtocolRequest.h"

sProtocolRequest::sProtocolRequest(const sProtocolRequest& other)
    : sProtocolBuffer(other), initialDelayMs(other.initialDelayMs),
      responseTimeoutMs(other.responseTimeoutMs), repeatCount(other.repeatCount),
      repeatIntervalMs(other.repeatIntervalMs),
      notification(other.notification ? other.notification->Clone() : nullptr),
      bulkPayload(other.bulkPayload), noResponse(other.noResponse)
{
}
