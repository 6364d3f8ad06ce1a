#pragma once

#include "Cable.h"
#include "DiagProtocolServer.h"
#include "ImportPatch.h"
#include "SimulatedModem.h"
#include "Waiting.h"

#include <gmock/gmock.h>

using testing::_;
using testing::ElementsAre;
using testing::Pair;

constexpr uint8_t kAbortCode = 0xAB;
constexpr uint8_t kStreamedCode = 0x79; // never taken for a response

// The DIAG server with the branches that DIAG itself never takes.
struct cTestServer final : cDiagProtocolServer
{
    ~cTestServer() override { StopThread(); }

    bool ConfigurePort() override
    {
        workerId = GetCurrentThreadId();
        return cDiagProtocolServer::ConfigurePort() && onConfigure();
    }
    SharedBufferPtr EncodeRequest(const SharedBufferPtr& request, bool& encoded) override
    {
        return framing ? cDiagProtocolServer::EncodeRequest(request, encoded) : nullptr;
    }
    bool IsAbortIndication(const sProtocolBuffer& frame) override { return frame.GetData()[0] == kAbortCode; }
    HANDLE PortHandle() const { return m_port.GetHandle(); }

    std::function<bool()> onConfigure = [] { return true; };
    bool framing = true;
    DWORD workerId = 0;
};

// A request together with what the server has reported about it.
struct sTrackedRequest : sProtocolRequest
{
    explicit sTrackedRequest(const Bytes& packet) : sProtocolRequest(MakeSharedBuffer(packet, SBT_REQUEST))
    {
        responseTimeoutMs = kPatienceMs;
        notification = cProtocolQueueNotification(queue).Clone();
    }

    // Code and value of every report, once there are that many.
    std::vector<std::pair<eProtocolNotification, uint32_t>> Reports(uint32_t atLeast = 0) const
    {
        while (queue->GetCount() < atLeast &&
               WaitForSingleObject(queue->GetEvent(), kPatienceMs) == WAIT_OBJECT_0)
        {
        }
        std::vector<std::pair<eProtocolNotification, uint32_t>> reports;
        sNotificationRecord record{};
        for (uint32_t i = 0; queue->Get(i, record); ++i)
            reports.emplace_back(record.code, record.value);
        return reports;
    }

    std::shared_ptr<cNotificationQueue> queue = std::make_shared<cNotificationQueue>(10000);
};

// A connected server. The far end takes no bytes until a test makes the modem.
struct Server : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(server.StartThread());
        ASSERT_TRUE(server.Connect(cCable::kHostPort));
    }

    static Bytes Echo(const Bytes& request) { return request; }

    // With an echoing modem.
    void ExpectARequestIsAnswered()
    {
        const sTrackedRequest request({0x1D, 0x55});
        ASSERT_NE(server.SendRequest(request), 0u);
        const auto reports = request.Reports(2);
        ASSERT_THAT(reports, ElementsAre(Pair(PN_SENT, _), Pair(PN_RESPONSE, _)));
        EXPECT_EQ(Logged(reports[1].second), ToBytes(request.GetData()));
    }

    // Gives the id of a request whose payload is stuck in the cable, as long as there is no modem.
    uint32_t SendStuck(sTrackedRequest& request)
    {
        request.bulkPayload = hugePayload;
        const uint32_t id = server.SendRequest(request);
        EXPECT_TRUE(Eventually([&] { return FarEndBacklog() > 100; }));
        return id;
    }

    static DWORD FarEndBacklog()
    {
        const cFileHandle farEnd(CreateFileW(cCable::kModemPort, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
        DWORD errors = 0;
        COMSTAT status{};
        ClearCommError(farEnd.Get(), &errors, &status);
        return status.cbInQue;
    }

    Bytes Logged(uint32_t index) const { return ToBytes(server.GetLog().Get(index).GetData()); }

    const Bytes hugePayload = Bytes(1 << 20, 0x7E);
    cCable cable;
    sGate gate;
    cTestServer server;
};
