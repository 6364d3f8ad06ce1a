#pragma once

#include "DiagProtocolServer.h"
#include "PacketWriter.h"

// The server's receiving half, fed by hand instead of by a port.
class cUnframer final : public cDiagProtocolServer
{
public:
    void Feed(ByteSpan bytes)
    {
        int32_t index = 0;
        bool abort = false;
        DecodeReceived(bytes, index, abort);
    }

    std::vector<Bytes> TakePackets()
    {
        std::vector<Bytes> packets;
        for (uint32_t i = 0; i < m_log.GetCount(); ++i)
            packets.push_back(ToBytes(m_log.Get(i).GetData()));
        m_log.Clear();
        return packets;
    }
};
