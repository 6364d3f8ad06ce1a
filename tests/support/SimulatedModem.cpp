#include "SimulatedModem.h"

#include "Cable.h"
#include "Waiting.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

namespace
{
constexpr uint8_t kFlag = 0x7E;
constexpr uint8_t kEscape = 0x7D;
constexpr uint8_t kFlip = 0x20;
constexpr std::chrono::milliseconds kPatience(kPatienceMs);

Bytes WithCheckSequence(ByteSpan packet)
{
    unsigned crc = 0xFFFF;
    for (const uint8_t byte : packet)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (crc & 1 ? 0x8408 : 0);
    }
    Bytes checked(packet.begin(), packet.end());
    checked.push_back(static_cast<uint8_t>(~crc));
    checked.push_back(static_cast<uint8_t>(~crc >> 8));
    return checked;
}

std::optional<Bytes> Unframed(ByteSpan escaped)
{
    Bytes plain;
    for (size_t i = 0; i < escaped.size(); ++i)
        plain.push_back(escaped[i] == kEscape && i + 1 < escaped.size() ? escaped[++i] ^ kFlip : escaped[i]);
    if (plain.size() < 3)
        return std::nullopt;
    Bytes packet(plain.begin(), plain.end() - 2);
    return WithCheckSequence(packet) == plain ? std::optional(packet) : std::nullopt;
}

// Runs one overlapped call to its end, or cancels it at `stop` or after `limitMs`.
template <typename Start>
std::optional<DWORD> Transfer(HANDLE port, HANDLE stop, DWORD limitMs, Start start)
{
    const cHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED block{};
    block.hEvent = done.Get();
    if (!start(&block))
    {
        if (GetLastError() != ERROR_IO_PENDING)
            return std::nullopt;
        const HANDLE events[] = {stop, done.Get()};
        if (WaitForMultipleObjects(2, events, FALSE, limitMs) != WAIT_OBJECT_0 + 1)
            CancelIoEx(port, &block);
    }
    DWORD count = 0;
    // Wine reports a read that the interval timer ended without a byte as an error.
    const bool ended = GetOverlappedResult(port, &block, &count, TRUE) || GetLastError() == ERROR_TIMEOUT;
    return ended ? std::optional(count) : std::nullopt;
}
} // namespace

Bytes Framed(ByteSpan packet)
{
    Bytes frame;
    for (const uint8_t byte : WithCheckSequence(packet))
    {
        const bool reserved = byte == kFlag || byte == kEscape;
        if (reserved)
            frame.push_back(kEscape);
        frame.push_back(reserved ? byte ^ kFlip : byte);
    }
    frame.push_back(kFlag);
    return frame;
}

cSimulatedModem::cSimulatedModem(Responder responder)
    : m_port(CreateFileW((std::wstring(L"\\\\.\\") + cCable::kModemPort).c_str(),
                         GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                         nullptr)),
      m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_responder(std::move(responder))
{
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 1;
    if (!m_port || !SetCommTimeouts(m_port.Get(), &timeouts))
        throw std::runtime_error("the modem cannot open its end of the cable");
    m_listener = std::thread([this] { Listen(); });
}

cSimulatedModem::~cSimulatedModem()
{
    SetEvent(m_stop.Get());
    m_listener.join();
}

void cSimulatedModem::SetResponder(Responder responder)
{
    const std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

bool cSimulatedModem::SendRaw(ByteSpan bytes, std::stop_token giveUp)
{
    const cHandle givenUp = MakeAutoResetEvent();
    const std::stop_callback onGivingUp(giveUp, [&] { SetEvent(givenUp.Get()); });

    const std::lock_guard lock(m_sending);
    const DWORD size = static_cast<DWORD>(bytes.size());
    const HANDLE stop = giveUp.stop_possible() ? givenUp.Get() : m_stop.Get();
    return size == Transfer(m_port.Get(), stop, kPatienceMs, [&](OVERLAPPED* block) {
               return WriteFile(m_port.Get(), bytes.data(), size, nullptr, block);
           });
}

std::vector<Bytes> cSimulatedModem::Requests(size_t atLeast)
{
    std::unique_lock lock(m_mutex);
    m_received.wait_for(lock, kPatience, [&] { return m_requests.size() >= atLeast; });
    return m_requests;
}

Bytes cSimulatedModem::RawBytes(size_t atLeast)
{
    std::unique_lock lock(m_mutex);
    m_received.wait_for(lock, kPatience, [&] { return m_raw.size() >= atLeast; });
    return m_raw;
}

void cSimulatedModem::Listen()
{
    std::array<uint8_t, 4096> block;
    const auto read = [&](OVERLAPPED* control) {
        return ReadFile(m_port.Get(), block.data(), static_cast<DWORD>(block.size()), nullptr, control);
    };
    while (const auto count = Transfer(m_port.Get(), m_stop.Get(), INFINITE, read))
        Receive(ByteSpan(block).first(*count));
}

void cSimulatedModem::Receive(ByteSpan bytes)
{
    std::vector<Bytes> requests;
    for (const uint8_t byte : bytes)
    {
        if (byte != kFlag)
            m_frame.push_back(byte);
        else if (auto request = Unframed(std::exchange(m_frame, {})))
            requests.push_back(std::move(*request));
    }

    std::unique_lock lock(m_mutex);
    m_raw.insert(m_raw.end(), bytes.begin(), bytes.end());
    m_requests.insert(m_requests.end(), requests.begin(), requests.end());
    const Responder responder = m_responder;
    lock.unlock();
    m_received.notify_all();

    for (const Bytes& request : requests)
    {
        if (const Bytes answer = responder ? responder(request) : Bytes(); !answer.empty())
            Send(answer);
    }
}
