#pragma once

#include "HDLC.h"
#include "ProtocolServer.h"

// The layer that sets up the line, frames each request and unframes what arrives.
class cHDLCProtocolServer : public cProtocolServer
{
public:
    ~cHDLCProtocolServer() override { StopThread(); }

protected:
    bool ConfigurePort() override;
    bool OnClosePort() override { return true; }
    SharedBufferPtr EncodeRequest(const SharedBufferPtr& request, bool& encoded) override;
    bool DecodeReceived(ByteSpan received, int32_t& logIndex, bool& abort) override;

    virtual bool IsResponse(const sProtocolBuffer& frame) = 0;
    virtual bool IsAbortIndication(const sProtocolBuffer& frame) = 0;

private:
    cHDLCDecoder m_decoder{4 * kReceiveBlockSize};
};
