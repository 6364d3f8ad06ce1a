/*
 * Exposes the core as flat __stdcall functions and handles the DLL's load and unload. Each export
 * runs through WithCore, which looks up the core anew on each call and returns VORN_FAILURE when
 * there is none. The port functions check their arguments here, while the record getters pass the
 * caller's pointers on for the core to check.
 */
#include "Application.h"
#include "Runtime.h"

#include <functional>

namespace
{
using Core = cVornDiagnosticsCore;

CVornDiagnosticsDLL theApp;

// The operation may be a member function of the core or a lambda that takes it. An exception that
// got past GuardEntry would end the process, as this function is noexcept.
template <typename Operation, typename... Arguments>
uint32_t WithCore(Operation operation, Arguments... arguments) noexcept
{
    return GuardEntry<uint32_t>(VORN_FAILURE, [&] {
        Core* core = CVornDiagnosticsDLL::GetCore();
        return core ? std::invoke(operation, *core, arguments...) : VORN_FAILURE;
    });
}
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved)
{
    const BOOL result = theApp.OnDllMain(module, reason, reserved);
    // On detach, a null reserved means that the DLL is being unloaded from a living process or
    // failed to load; otherwise the process is ending and the runtime is left alone.
    if (reason == DLL_PROCESS_DETACH && !reserved)
        ReleaseRuntime();
    return result;
}

uint32_t __stdcall WZDIAGGetPortIDs(uint8_t* count, uint8_t* ports)
{
    return WithCore([=](Core& core) {
        if (!count || *count == 0 || !ports)
            return VORN_FAILURE;
        const std::set<uint8_t> found = core.EnumeratePorts();
        *count = static_cast<uint8_t>(std::min<size_t>(*count, found.size()));
        // The count is the capacity on entry and the number written on return. With a capacity of
        // 2 and ports 3, 5 and 9, the set's order yields 3 and 5. Finding no ports is still a
        // success, with a count of 0.
        std::copy_n(found.begin(), *count, ports);
        return VORN_SUCCESS;
    });
}

uint32_t __stdcall WZDIAGConnect(uint8_t port)
{
    return WithCore([=](Core& core) { return port != 0 ? core.Connect(port) : VORN_FAILURE; });
}

uint32_t __stdcall WZDIAGDisconnect()
{
    return WithCore(&Core::Disconnect);
}

uint32_t __stdcall WZDIAGGetConnectedPortID(uint8_t* port)
{
    return WithCore([=](Core& core) {
        if (!port)
            return VORN_FAILURE;
        *port = core.GetConnectedPortID();
        // Port 0 stands for no connection; it is written to the caller even though the call then
        // fails.
        return *port != 0 ? VORN_SUCCESS : VORN_FAILURE;
    });
}

uint32_t __stdcall GetTimestamp(uint64_t* timestamp)
{
    return WithCore(&Core::GetTimestamp, timestamp);
}

uint32_t __stdcall GetCDMAStatus(sCDMAStatus* status)
{
    return WithCore(&Core::GetCDMAStatus, status);
}

uint32_t __stdcall GetSlottedInfo(sSlottedInfo* info)
{
    return WithCore(&Core::GetSlottedInfo, info);
}

uint32_t __stdcall GetCallManagerInfo(sCallManagerInfo* info)
{
    return WithCore(&Core::GetCallManagerInfo, info);
}

uint32_t __stdcall GetEVDOStatus(sEVDOStatus* status)
{
    return WithCore(&Core::GetEVDOStatus, status);
}

uint32_t __stdcall GetLastCDMARadioInfo(sCDMARadioInfo* info)
{
    // This and the functions below read the cache and send the device nothing.
    return WithCore(&Core::GetLastCDMARadioInfo, info);
}

uint32_t __stdcall GetLastCDMAFrameErrorRateInfo(sCDMAFrameErrorRateInfo* info)
{
    return WithCore(&Core::GetLastCDMAFrameErrorRateInfo, info);
}

uint32_t __stdcall GetLastEVDOSectorInfo(sEVDOSectorInfo* info)
{
    return WithCore(&Core::GetLastEVDOSectorInfo, info);
}

uint32_t __stdcall GetLastEVDOSessionAttemptInfo(sEVDOSessionAttemptInfo* info)
{
    return WithCore(&Core::GetLastEVDOSessionAttemptInfo, info);
}

uint32_t __stdcall GetLastEVDORadioInfo(sEVDORadioInfo* info)
{
    return WithCore(&Core::GetLastEVDORadioInfo, info);
}

uint32_t __stdcall GetLastEVDOPacketErrorRateInfo(sEVDOPacketErrorRateInfo* info)
{
    return WithCore(&Core::GetLastEVDOPacketErrorRateInfo, info);
}

uint32_t __stdcall GetLastEVDODataRateInfo(sEVDODataRateInfo* info)
{
    return WithCore(&Core::GetLastEVDODataRateInfo, info);
}

uint32_t __stdcall GetLastCDMAPilotInfo(uint8_t* count, sCDMAPilotInfo* pilots)
{
    return WithCore(&Core::GetLastCDMAPilotInfo, count, pilots);
}

uint32_t __stdcall GetLastEVDOPilotInfo(uint8_t* count, sEVDOPilotInfo* pilots)
{
    return WithCore(&Core::GetLastEVDOPilotInfo, count, pilots);
}
