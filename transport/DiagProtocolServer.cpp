#include "DiagProtocolServer.h"

#include "DiagViews.h"

bool cDiagProtocolServer::IsResponse(const sProtocolBuffer& frame)
{
    return GetAwaitingRequest() && frame.IsOfType(SBT_RECEIVED) &&
           !sDiagBuffer(frame.GetSharedBuffer()).IsStreamingPacket();
}
