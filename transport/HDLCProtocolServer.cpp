#include "HDLCProtocolServer.h"

bool cHDLCProtocolServer::ConfigurePort()
{
    // Half a frame from the last connection would spoil the first of this one.
    m_decoder.Reset();

    DCB line{};
    line.DCBlength = sizeof(line);
    if (!m_port.IsOpen() || !GetCommState(m_port.GetHandle(), &line))
        return false;
    line.fOutX = line.fInX = line.fErrorChar = line.fAbortOnError = FALSE;
    line.ByteSize = 8;

    // A read waits for its first byte without limit and ends at the first pause.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 2;
    timeouts.WriteTotalTimeoutMultiplier = 1000;
    timeouts.WriteTotalTimeoutConstant = 1;
    return SetCommState(m_port.GetHandle(), &line) && SetCommTimeouts(m_port.GetHandle(), &timeouts);
}

SharedBufferPtr cHDLCProtocolServer::EncodeRequest(const SharedBufferPtr& request, bool& encoded)
{
    encoded = true;
    return HDLCEncode(request);
}

bool cHDLCProtocolServer::DecodeReceived(ByteSpan received, int32_t& logIndex, bool& abort)
{
    logIndex = cProtocolLog::kNoIndex;
    bool matched = false;
    bool logged = false;
    for (ByteSpan packet; !(packet = m_decoder.NextPacket(received)).empty();)
    {
        const sProtocolBuffer frame(MakeSharedBuffer(packet, SBT_RECEIVED));
        if (!frame.IsValid())
            continue;

        const int32_t index = m_log.AddQuietly(frame);
        logged = true;
        if (IsAbortIndication(frame))
        {
            abort = true;
        }
        else if (IsResponse(frame))
        {
            logIndex = index;
            matched = true;
        }
    }
    if (logged)
        m_log.Signal();
    return matched;
}
