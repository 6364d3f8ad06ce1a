#pragma once

#include "Owner.h"
#include "PacketWriter.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The modem's own framing. It shares nothing with the product's, so that each checks the other.
Bytes Framed(ByteSpan packet);

// A modem on the far end of the cable. It records every request and stays silent unless it has a
// responder; a test answers late by calling Send itself. Any thread may use it.
class cSimulatedModem
{
public:
    // Runs on the modem's thread. An empty answer is silence.
    using Responder = std::function<Bytes(const Bytes& request)>;

    explicit cSimulatedModem(Responder responder = nullptr);
    ~cSimulatedModem();

    void SetResponder(Responder responder);

    // Both return once the cable has taken the bytes; false when it is pulled or stays full.
    bool Send(ByteSpan packet) { return SendRaw(Framed(packet)); }
    bool SendRaw(ByteSpan bytes, std::stop_token giveUp = {});

    // Everything received so far, once there is at least that much or patience has run out.
    std::vector<Bytes> Requests(size_t atLeast = 0);
    Bytes RawBytes(size_t atLeast = 0);

private:
    void Listen();
    void Receive(ByteSpan bytes);

    cFileHandle m_port;
    cHandle m_stop;
    std::mutex m_sending;
    Bytes m_frame;

    std::mutex m_mutex;
    std::condition_variable m_received;
    Responder m_responder;
    std::vector<Bytes> m_requests;
    Bytes m_raw;

    std::thread m_listener;
};
