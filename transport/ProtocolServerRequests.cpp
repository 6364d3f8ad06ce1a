#include "ProtocolServer.h"

namespace
{
constexpr size_t kPayloadChunkSize = 0x40000;

// A positive time is absolute, a negative one relative.
bool Arm(const cHandle& timer, int64_t dueTime)
{
    LARGE_INTEGER due;
    due.QuadPart = dueTime;
    return SetWaitableTimer(timer.Get(), &due, 0, nullptr, nullptr, FALSE);
}
} // namespace

void cProtocolServer::sProtocolRequestEntry::Notify(eProtocolNotification code, uint32_t value) const
{
    if (request.notification)
        request.notification->Notify(code, id, value);
}

const sProtocolRequest* cProtocolServer::GetAwaitingRequest() const
{
    return m_current && m_current->awaiting ? &m_current->request : nullptr;
}

uint32_t cProtocolServer::DoAddRequest(const sProtocolRequest& request)
{
    if (++m_nextId == 0)
        ++m_nextId;
    uint32_t id = m_nextId;
    while (id == 0 || m_requests.contains(id) || (m_current && m_current->id == id))
        ++id;

    Enqueue(std::make_unique<sProtocolRequestEntry>(id, request), request.initialDelayMs);
    return id;
}

bool cProtocolServer::DoCancelRequest(uint32_t id)
{
    if (m_requests.erase(id) != 0)
    {
        std::erase_if(m_schedule, [id](const sScheduleKey& key) { return key.id == id; });
    }
    else if (m_current && m_current->id == id)
    {
        if (m_current->awaiting)
            CancelWaitableTimer(m_responseTimer.Get());
        else
            m_port.AbortWrite();
        m_current->Notify(m_current->awaiting ? PN_TIMEOUT : PN_FAILED, ERROR_OPERATION_ABORTED);
        m_current.reset();
    }
    else
    {
        return false;
    }
    ArmScheduleTimer();
    return true;
}

// The key goes in first: if memory runs out, a key without a request is harmless and the reverse is not.
void cProtocolServer::Enqueue(EntryPtr entry, uint32_t delayMs)
{
    const uint32_t id = entry->id;
    Schedule(id, delayMs);
    m_requests.emplace(id, std::move(entry));
}

bool cProtocolServer::Schedule(uint32_t id, uint32_t delayMs)
{
    CheckClock();
    m_schedule.insert({m_lastClock + delayMs * kFileTimePerMs, id});
    return ArmScheduleTimer();
}

bool cProtocolServer::ArmScheduleTimer()
{
    if (!m_schedule.empty())
        return Arm(m_scheduleTimer, static_cast<int64_t>(m_schedule.begin()->due));
    CancelWaitableTimer(m_scheduleTimer.Get());
    return true;
}

// Due times are absolute, so a clock that is set back would hold up every request by as much.
bool cProtocolServer::CheckClock()
{
    const FileTime now = SystemTimeNow();
    if (now >= std::exchange(m_lastClock, now))
        return false;

    for (auto stale = std::exchange(m_schedule, {}); !stale.empty();)
    {
        auto key = stale.extract(stale.begin());
        key.value().due = now;
        m_schedule.insert(std::move(key));
    }
    ArmScheduleTimer();
    return true;
}

void cProtocolServer::SendNextDue()
{
    // The timer is armed again when the current request ends, or the write that a cancelled one left behind.
    if (m_current || m_port.IsWriting() || m_schedule.empty())
        return;

    auto queued = m_requests.extract(m_schedule.extract(m_schedule.begin()).value().id);
    if (!queued)
    {
        ArmScheduleTimer();
        return;
    }

    m_current = std::move(queued.mapped());
    m_current->payloadStarted = 0;
    m_current->awaiting = false;
    if (m_current->request.repeatCount != sProtocolRequest::kRepeatForEver)
        ++m_current->sendCount;

    const SharedBufferPtr packet = m_current->request.GetSharedBuffer();
    bool encoded = false;
    const SharedBufferPtr encoding = EncodeRequest(packet, encoded);
    if (const SharedBufferPtr& frame = encoded ? encoding : packet; frame && frame->IsValid())
        WriteOrFail(frame->GetData(), frame);
    else
        FailCurrent();
}

void cProtocolServer::WriteOrFail(ByteSpan bytes, cWinComm::BufferOwner owner)
{
    m_current->bytesToWrite = bytes.size();
    if (!m_port.Write(bytes, std::move(owner)))
        FailCurrent();
}

void cProtocolServer::OnTxComplete(DWORD error, DWORD byteCount)
{
    if (!m_current)
    {
        ArmScheduleTimer();
        return;
    }
    if (error != ERROR_SUCCESS || byteCount != m_current->bytesToWrite)
    {
        FailCurrent();
        return;
    }

    const sProtocolRequest& request = m_current->request;
    if (m_current->payloadStarted != 0)
        m_current->Notify(PN_PROGRESS, byteCount);
    if (const ByteSpan rest = request.bulkPayload.subspan(m_current->payloadStarted); !rest.empty())
    {
        const ByteSpan chunk = rest.first(std::min(rest.size(), kPayloadChunkSize));
        m_current->payloadStarted += chunk.size();
        WriteOrFail(chunk, nullptr);
        return;
    }

    m_current->Notify(PN_SENT, static_cast<uint32_t>(m_log.Add(sProtocolBuffer(request.GetSharedBuffer()))));
    if (!request.noResponse)
    {
        if (Arm(m_responseTimer, -static_cast<int64_t>(request.responseTimeoutMs * kFileTimePerMs)))
        {
            m_current->awaiting = true;
            return;
        }
        m_current->Notify(PN_TIMEOUT, GetLastError());
    }
    CompleteCurrent();
}

void cProtocolServer::OnBytesReceived(ByteSpan received)
{
    int32_t logIndex = cProtocolLog::kNoIndex;
    bool abort = false;
    const bool answered = DecodeReceived(received, logIndex, abort);
    if (!m_current)
        return;

    if (abort)
    {
        m_port.AbortWrite();
        FailCurrent();
    }
    else if (answered)
    {
        CancelWaitableTimer(m_responseTimer.Get());
        m_current->Notify(PN_RESPONSE, static_cast<uint32_t>(logIndex));
        CompleteCurrent();
    }
}

void cProtocolServer::OnResponseTimer()
{
    // Cancelling a timer does not take back its signal: this one may be left over from an earlier request.
    if (!GetAwaitingRequest())
        return;
    m_current->Notify(PN_TIMEOUT, 0);
    CompleteCurrent();
}

void cProtocolServer::CompleteCurrent()
{
    EntryPtr entry = std::move(m_current);
    if (entry->sendCount < entry->request.repeatCount)
    {
        try
        {
            const uint32_t intervalMs = entry->request.repeatIntervalMs;
            Enqueue(std::move(entry), intervalMs);
            return;
        }
        catch (const std::bad_alloc&)
        {
            // The repeats are lost, but the worker must go on.
        }
    }
    ArmScheduleTimer();
}

void cProtocolServer::FailCurrent()
{
    m_current->Notify(PN_FAILED, 0);
    CompleteCurrent();
}
