#pragma once

#include "ModemPackets.h"
#include "SimulatedModem.h"

// Sends the packets that a function makes, one batch after each pause, for as long as it lives.
class cStream
{
public:
    cStream(cSimulatedModem& modem, std::function<std::vector<Bytes>()> makeBatch, DWORD pauseMs)
        : m_thread([&modem, makeBatch, pauseMs](std::stop_token stop) {
              while (!stop.stop_requested())
              {
                  std::vector<Bytes> batch = makeBatch();
                  for (Bytes& packet : batch)
                      packet = Framed(packet);
                  if (!batch.empty())
                      modem.SendRaw(Joined(batch), stop);
                  Sleep(pauseMs);
              }
          })
    {
    }

private:
    std::jthread m_thread;
};

// A modem in service: it answers every request, and streams its logs between the set-mask and the logging-off
// request.
class cLiveModem
{
public:
    cLiveModem()
        : m_modem([this](const Bytes& request) { return Respond(request); }),
          m_stream(
              m_modem, [this] { return m_logging ? StreamedLogs() : std::vector<Bytes>(); }, 20)
    {
    }

private:
    Bytes Respond(const Bytes& request)
    {
        if (request[0] == 0x73)
            m_logging = request.at(4) != 0;
        if (request[0] == 0x78)
            m_modem.Send(OnDemandLogs()[request.at(1) == 0x80 ? 0 : 1]);
        return Answer(request);
    }

    std::atomic<bool> m_logging = false;
    cSimulatedModem m_modem;
    cStream m_stream;
};
