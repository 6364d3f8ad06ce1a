#pragma once

#include "HDLCProtocolServer.h"

// DIAG ties no response to its request, so any frame that arrives while a request waits and is not a streamed
// packet counts as the response. Callers check what they got.
class cDiagProtocolServer : public cHDLCProtocolServer
{
public:
    ~cDiagProtocolServer() override { StopThread(); }

protected:
    bool IsResponse(const sProtocolBuffer& frame) override;
    bool IsAbortIndication(const sProtocolBuffer&) override { return false; }
};
