#pragma once

#include "ImportPatch.h"
#include "Library.h"
#include "LiveModem.h"
#include "Waiting.h"

#include <gmock/gmock.h>

#include <optional>

using testing::ElementsAre;

constexpr uint8_t kPort = cCable::kHostPortNumber;

// A host with the DLL loaded and an answering modem on the cable.
struct sHost : sEquippedComputer
{
    ~sHost()
    {
        if (dll.module)
            dll.WZDIAGDisconnect();
    }

    template <typename Record>
    static std::optional<Record> Get(uint32_t(__stdcall* getter)(Record*))
    {
        auto record = Blank<Record>();
        return getter(&record) == VORN_SUCCESS ? std::optional(record) : std::nullopt;
    }

    template <typename Pilot>
    static std::vector<Pilot> Get(uint32_t(__stdcall* getter)(uint8_t*, Pilot*))
    {
        uint8_t count = 8;
        std::vector pilots(count, Blank<Pilot>());
        pilots.resize(getter(&count, pilots.data()) == VORN_SUCCESS ? count : 0);
        return pilots;
    }

    bool AnswersARequest() const
    {
        uint64_t clock = 0;
        return dll.GetTimestamp(&clock) == VORN_SUCCESS && clock == sTimestampReply().clock;
    }

    bool DecodesALog()
    {
        static unsigned sent = 0;
        modem->Send(Bytes(sSessionLog{.rati = ++sent}));
        return Eventually([&] {
            const auto attempt = Get(dll.GetLastEVDOSessionAttemptInfo);
            return attempt && attempt->rati == sent;
        });
    }

    size_t CachedRecordCount() const
    {
        return Get(dll.GetLastCDMAPilotInfo).size() + Get(dll.GetLastEVDOPilotInfo).size() +
               Get(dll.GetLastCDMARadioInfo).has_value() +
               Get(dll.GetLastCDMAFrameErrorRateInfo).has_value() +
               Get(dll.GetLastEVDOSectorInfo).has_value() +
               Get(dll.GetLastEVDOSessionAttemptInfo).has_value() +
               Get(dll.GetLastEVDORadioInfo).has_value() + Get(dll.GetLastEVDODataRateInfo).has_value() +
               Get(dll.GetLastEVDOPacketErrorRateInfo).has_value();
    }

    // Without the two polls, which come whenever they fall due.
    std::vector<Bytes> RequestsButPolls()
    {
        std::vector<Bytes> requests = modem->Requests();
        std::erase_if(requests, [](const Bytes& request) { return request[0] == 0x78; });
        return requests;
    }

    std::optional<cSimulatedModem> modem{std::in_place, Answer};
    sLibrary dll;
};

struct Host : testing::Test, sHost
{
};

struct HostConnected : Host
{
    void SetUp() override { ASSERT_EQ(dll.WZDIAGConnect(kPort), VORN_SUCCESS); }
};
