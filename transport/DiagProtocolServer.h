#pragma once

#include "HDLCProtocolServer.h"

// A frame answers the waiting request if it is not streamed and either repeats the request's codes or is an
// error. DIAG has no sequence numbers, so a late error, or a late reply to the same command, passes too.
class cDiagProtocolServer : public cHDLCProtocolServer
{
public:
    ~cDiagProtocolServer() override { StopThread(); }

protected:
    bool IsResponse(const sProtocolBuffer& frame) override;
    bool IsAbortIndication(const sProtocolBuffer&) override { return false; }
};
