#include "DiagProtocolServer.h"

#include "DiagViews.h"

bool cDiagProtocolServer::IsResponse(const sProtocolBuffer& frame)
{
    const sProtocolRequest* request = GetAwaitingRequest();
    if (!request || !frame.IsOfType(SBT_RECEIVED))
        return false;
    const sDiagBuffer packet(frame.GetSharedBuffer());
    return !packet.IsStreamingPacket() &&
           (packet.IsErrorResponse() || packet.RepeatsCodesOf(request->GetData()));
}
