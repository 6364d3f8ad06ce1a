#pragma once

#include "Cable.h"
#include "FakeDevices.h"
#include "Owner.h"
#include "PluginFolder.h"
#include "VornDiagnostics.h"

// The built DLL, reached only through its exports.
struct sLibrary
{
    cModule module{LoadLibraryW(L"VornDiagnostics.dll")};

#define EXPORT(name)                                                                                         \
    decltype(&::name) name =                                                                                 \
        reinterpret_cast<decltype(&::name)>(reinterpret_cast<void*>(GetProcAddress(module.Get(), #name)))
    EXPORT(WZDIAGGetPortIDs);
    EXPORT(WZDIAGConnect);
    EXPORT(WZDIAGDisconnect);
    EXPORT(WZDIAGGetConnectedPortID);
    EXPORT(GetTimestamp);
    EXPORT(GetCDMAStatus);
    EXPORT(GetSlottedInfo);
    EXPORT(GetCallManagerInfo);
    EXPORT(GetEVDOStatus);
    EXPORT(GetLastCDMARadioInfo);
    EXPORT(GetLastCDMAFrameErrorRateInfo);
    EXPORT(GetLastCDMAPilotInfo);
    EXPORT(GetLastEVDOSectorInfo);
    EXPORT(GetLastEVDOSessionAttemptInfo);
    EXPORT(GetLastEVDORadioInfo);
    EXPORT(GetLastEVDOPacketErrorRateInfo);
    EXPORT(GetLastEVDODataRateInfo);
    EXPORT(GetLastEVDOPilotInfo);
#undef EXPORT
};

// A computer with a signed plug-in installed and that plug-in's modem on the near end of the cable.
struct sEquippedComputer
{
    sEquippedComputer() { devices.Add(cCable::kHostPort); }

    cPluginFolder plugins;
    fs::path plugin = plugins.Install("signed", "modem");
    cFakeDevices devices;
    cCable cable;
};

// A record as a caller hands it in.
template <typename Record>
Record Blank()
{
    Record record{};
    record.version = VORN_RECORD_VERSION;
    return record;
}
