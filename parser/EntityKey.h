#pragma once

#include "ProtocolBuffer.h"
#include "Rows.h"

// Either both members are empty or neither is. The payload lies in the frame, which the caller must hold.
struct sKeyedPayload
{
    EntityKey key;
    ByteSpan payload;
};

// Which entity of the database describes a frame, and which of its bytes.
sKeyedPayload ExtractEntityKey(const sProtocolBuffer& frame);
