#include "ProtocolServer.h"

#include "Thread.h"

namespace
{
constexpr DWORD kMutexWaitMs = 10000;
constexpr DWORD kCommandWaitMs = 10000;
constexpr DWORD kWakeUpMs = 100;
constexpr DWORD kThreadEndWaitMs = 2000;
constexpr DWORD kAbandonedIoWaitMs = 1000;

using cHeldMutex = cOwner<HANDLE, ReleaseMutex>;

// Empty when the mutex was not obtained in time.
cHeldMutex Obtain(const cHandle& mutex)
{
    const DWORD result = WaitForSingleObject(mutex.Get(), kMutexWaitMs);
    return cHeldMutex(result == WAIT_OBJECT_0 || result == WAIT_ABANDONED ? mutex.Get() : nullptr);
}

cHandle MakeAutoResetTimer()
{
    return cHandle(CreateWaitableTimerW(nullptr, FALSE, nullptr));
}
} // namespace

// Shared by caller and worker, with its own copy of every argument, since either may be the last to let go.
struct cProtocolServer::sProtocolCommand
{
    enum eType
    {
        Open,
        Close,
        AddRequest,
        CancelRequest,
    };

    explicit sProtocolCommand(eType commandType) : type(commandType) {}

    const eType type;
    std::wstring portName;
    std::optional<sProtocolRequest> request;
    uint32_t requestId = 0; // given to CancelRequest, written back by AddRequest

    HRESULT result = E_FAIL;
    bool callerGone = false;
};

void cProtocolServerRxCallback::OnComplete(DWORD error, DWORD byteCount)
{
    if (server)
        server->OnRxComplete(error, byteCount);
}

void cProtocolServerTxCallback::OnComplete(DWORD error, DWORD byteCount)
{
    if (server)
        server->OnTxComplete(error, byteCount);
}

cProtocolServer::cProtocolServer()
    : m_scheduleTimer(MakeAutoResetTimer()), m_responseTimer(MakeAutoResetTimer()),
      m_apiMutex(CreateMutexW(nullptr, FALSE, nullptr)), m_commandDone(MakeAutoResetEvent()),
      m_exitEvent(MakeAutoResetEvent()),
      m_receiveBlock(std::make_shared<std::array<uint8_t, kReceiveBlockSize>>())
{
    m_port.SetCallbacks(&m_rxCallback, &m_txCallback);
}

cProtocolServer::~cProtocolServer()
{
    StopThread();
}

bool cProtocolServer::StartThread()
{
    const cHeldMutex held = Obtain(m_apiMutex);
    if (!held || m_worker || !(m_scheduleTimer && m_responseTimer && m_commandDone && m_exitEvent))
        return false;

    // A worker that was terminated may have left its exit event unconsumed.
    ResetEvent(m_exitEvent.Get());
    m_exited = false;
    m_worker.Reset(CreateThread(nullptr, 0, WorkerThread, this, 0, nullptr));
    return static_cast<bool>(m_worker);
}

bool cProtocolServer::StopThread()
{
    const cHeldMutex held = Obtain(m_apiMutex);
    if (m_worker && held)
    {
        SetEvent(m_exitEvent.Get());
        while (WorkerOutlasts(kWakeUpMs))
        {
        }
    }
    if (m_worker && !HasThreadEnded(m_worker.Get(), held ? kThreadEndWaitMs : 0))
        KillThread(m_worker.Get());
    m_worker.Reset();

    m_requests.clear();
    m_schedule.clear();
    m_log.Clear();
    return static_cast<bool>(held);
}

void cProtocolServer::Shutdown()
{
    // A close that times out is withdrawn, and once the worker has gone nobody can close the port.
    while (!Disconnect() && WorkerOutlasts(kWakeUpMs))
    {
    }
    StopThread();
}

// Under the loader lock a thread can leave its procedure but cannot end; the flag tells when it is safe to
// terminate.
bool cProtocolServer::WorkerOutlasts(DWORD waitMs) const
{
    return m_worker && !m_exited && !HasThreadEnded(m_worker.Get(), waitMs);
}

bool cProtocolServer::Connect(const std::wstring& portName)
{
    if (portName.empty())
        return false;
    const auto command = std::make_shared<sProtocolCommand>(sProtocolCommand::Open);
    command->portName = portName;
    return RunCommand(command);
}

bool cProtocolServer::Disconnect()
{
    return RunCommand(std::make_shared<sProtocolCommand>(sProtocolCommand::Close));
}

bool cProtocolServer::IsPortOpen() const
{
    const cHeldMutex held = Obtain(m_apiMutex);
    return held && m_port.IsOpen();
}

uint32_t cProtocolServer::SendRequest(const sProtocolRequest& request)
{
    if (!request.IsOfType(SBT_REQUEST) || !ValidateRequest(request))
        return 0;
    const auto command = std::make_shared<sProtocolCommand>(sProtocolCommand::AddRequest);
    command->request.emplace(request);
    return RunCommand(command) ? command->requestId : 0;
}

bool cProtocolServer::CancelRequest(uint32_t id)
{
    const auto command = std::make_shared<sProtocolCommand>(sProtocolCommand::CancelRequest);
    command->requestId = id;
    return RunCommand(command);
}

// True when this very command ran in time and succeeded.
bool cProtocolServer::RunCommand(const CommandPtr& command)
{
    const cHeldMutex held = Obtain(m_apiMutex);
    if (!held || !m_worker)
        return false;
    {
        const cLock lock(m_commandLock);
        m_pendingCommand = command;
    }

    // The event is set under the lock and only for a caller who still waits, so it is never another
    // command's. The thread's handle ends the wait when the worker is dead.
    const HANDLE outcomes[] = {m_commandDone.Get(), m_worker.Get()};
    const bool signalled = QueueUserAPC(CommandAPC, m_worker.Get(), reinterpret_cast<ULONG_PTR>(this)) &&
                           WaitForMultipleObjects(2, outcomes, FALSE, kCommandWaitMs) == WAIT_OBJECT_0;

    const cLock lock(m_commandLock);
    if (!signalled)
        ResetEvent(m_commandDone.Get());
    m_pendingCommand = nullptr;
    command->callerGone = true;
    return command->result == S_OK;
}

void CALLBACK cProtocolServer::CommandAPC(ULONG_PTR server)
{
    reinterpret_cast<cProtocolServer*>(server)->ExecuteCommand();
}

void cProtocolServer::ExecuteCommand()
{
    CommandPtr command;
    {
        const cLock lock(m_commandLock);
        command = std::move(m_pendingCommand);
    }
    if (!command)
        return;

    const bool succeeded = Execute(*command);
    {
        const cLock lock(m_commandLock);
        if (!command->callerGone)
        {
            command->result = succeeded ? S_OK : E_FAIL;
            SetEvent(m_commandDone.Get());
            return;
        }
    }

    // The caller was told that this failed. It will free the request's payload and cannot cancel it, and it
    // will not close a port that it believes it never opened.
    if (command->type == sProtocolCommand::AddRequest)
        DoCancelRequest(command->requestId);
    else if (command->type == sProtocolCommand::Open)
        DoClose();
}

bool cProtocolServer::Execute(sProtocolCommand& command)
{
    try
    {
        switch (command.type)
        {
        case sProtocolCommand::Open:
            return DoOpen(command.portName, true);
        case sProtocolCommand::Close:
            return DoClose();
        case sProtocolCommand::AddRequest:
            command.requestId = DoAddRequest(*command.request);
            return true;
        case sProtocolCommand::CancelRequest:
            return DoCancelRequest(command.requestId);
        }
    }
    catch (const std::bad_alloc&)
    {
    }
    return false;
}

DWORD WINAPI cProtocolServer::WorkerThread(void* server)
{
    static_cast<cProtocolServer*>(server)->RunWorker();
    return 0;
}

void cProtocolServer::RunWorker()
{
    const HANDLE objects[] = {m_scheduleTimer.Get(), m_responseTimer.Get(), m_exitEvent.Get()};
    for (;;)
    {
        const DWORD result = WaitForMultipleObjectsEx(3, objects, FALSE, kWakeUpMs, TRUE);
        if (result == WAIT_OBJECT_0)
            SendNextDue();
        else if (result == WAIT_OBJECT_0 + 1)
            OnResponseTimer();
        else if (result == WAIT_IO_COMPLETION || result == WAIT_TIMEOUT)
            CheckClock();
        else
            break;

        // A busy worker's wait never times out, hence the look at the ticks.
        if (m_readPausedAt && (result == WAIT_TIMEOUT || GetTickCount64() - *m_readPausedAt >= kWakeUpMs))
            StartRead();
    }

    // Completions cannot reach another thread, so the next worker has to read afresh.
    if (m_port.IsReading())
        m_readPausedAt = 0;
    AbandonIo();
    m_port.AwaitAbandonedIo(kAbandonedIoWaitMs);
    m_exited = true;
}

bool cProtocolServer::DoOpen(const std::wstring& portName, bool exclusive)
{
    AbandonIo();
    m_readPausedAt.reset();
    m_lastReadFailed = false;
    m_rxCallback.server = m_txCallback.server = this;
    return m_port.Open(portName, exclusive) && ConfigurePort() && StartRead();
}

bool cProtocolServer::DoClose()
{
    if (m_current)
        DoCancelRequest(m_current->id);
    AbandonIo();
    m_readPausedAt.reset();
    m_rxCallback.server = m_txCallback.server = nullptr;
    OnClosePort();
    return m_port.Close();
}

// No completion comes for an abandoned write, so whatever waits for one is moved on here.
void cProtocolServer::AbandonIo()
{
    m_port.AbandonIo();
    if (m_current && !m_current->awaiting)
        FailCurrent();
    else
        ArmScheduleTimer();
}

bool cProtocolServer::StartRead()
{
    // No completion follows a refused read, so the worker's wake-up has to try again.
    const bool started = m_port.Read(*m_receiveBlock, m_receiveBlock);
    m_readPausedAt = started ? std::nullopt : std::optional(GetTickCount64());
    return started;
}

void cProtocolServer::OnRxComplete(DWORD error, DWORD byteCount)
{
    const bool failed = error != ERROR_SUCCESS || byteCount == 0;
    if (failed)
    {
        DWORD lineErrors = 0;
        ClearCommError(m_port.GetHandle(), &lineErrors, nullptr);
    }
    else
    {
        OnBytesReceived(ByteSpan(*m_receiveBlock).first(byteCount));
    }

    // When the device is gone every read fails at once, and restarting at once would spin.
    const bool failedBefore = std::exchange(m_lastReadFailed, failed);
    if (failed && failedBefore)
        m_readPausedAt = GetTickCount64();
    else
        StartRead();
}
