#pragma once

#include "ProtocolLog.h"
#include "ProtocolRequest.h"
#include "WinComm.h"

#include <array>
#include <map>
#include <optional>
#include <set>

class cProtocolServer;

// These pass the port's completions to the server while it has the port open.
class cProtocolServerRxCallback final : public cCommCallback
{
public:
    void OnComplete(DWORD error, DWORD byteCount) override;
    cProtocolServer* server = nullptr;
};

class cProtocolServerTxCallback final : public cCommCallback
{
public:
    void OnComplete(DWORD error, DWORD byteCount) override;
    cProtocolServer* server = nullptr;
};

// Sends requests over a serial port, one at a time and on schedule, and logs every frame.
//
// Any thread may call the public operations: each holds the API mutex while the worker thread runs its
// command as an APC, and gives up after 10 s for either. Everything else happens on the worker thread, in or
// between its alertable waits, and so needs no lock.
//
// The worker calls the hooks, so a class that fills one calls StopThread in its destructor.
class cProtocolServer
{
public:
    static constexpr size_t kReceiveBlockSize = 8096;

    cProtocolServer();
    virtual ~cProtocolServer();

    // False when a worker already exists.
    bool StartThread();

    // Drops the queued requests and the log; the port stays as it is.
    bool StopThread();

    // Disconnect and then StopThread, however long a stalled driver holds up the worker. Not to be called
    // while another thread starts or stops it.
    void Shutdown();

    // A port that opens but cannot be configured or read gives false and stays open.
    bool Connect(const std::wstring& portName);
    bool Disconnect();
    bool IsPortOpen() const;

    // The request's id, or 0 when it is refused. The server works on a copy.
    uint32_t SendRequest(const sProtocolRequest& request);
    bool CancelRequest(uint32_t id);

    const cProtocolLog& GetLog() const { return m_log; }

protected:
    // Runs on the caller's thread.
    virtual bool ValidateRequest(const sProtocolRequest& request) const { return request.IsValid(); }

    virtual bool ConfigurePort() = 0;
    virtual bool OnClosePort() = 0;

    // Sets `encoded` when the result is to be written in place of the request's own bytes.
    virtual SharedBufferPtr EncodeRequest(const SharedBufferPtr& request, bool& encoded) = 0;

    // Logs the frames that `received` completes. True, with its log index, when one answers the current
    // request; sets `abort` when one tells us to give that request up.
    virtual bool DecodeReceived(ByteSpan received, int32_t& logIndex, bool& abort) = 0;

    virtual void OnTxComplete(DWORD error, DWORD byteCount);

    // The request that has been written and awaits its response, if there is one.
    const sProtocolRequest* GetAwaitingRequest() const;

    cWinComm m_port;
    cProtocolLog m_log;

private:
    friend cProtocolServerRxCallback;
    friend cProtocolServerTxCallback;

    struct sProtocolCommand;
    using CommandPtr = std::shared_ptr<sProtocolCommand>;

    struct sProtocolRequestEntry
    {
        sProtocolRequestEntry(uint32_t newId, const sProtocolRequest& source) : id(newId), request(source) {}
        void Notify(eProtocolNotification code, uint32_t value) const;

        const uint32_t id;
        const sProtocolRequest request;
        uint32_t sendCount = 0;
        size_t bytesToWrite = 0;   // of the write under way
        size_t payloadStarted = 0; // bytes of the bulk payload handed to the port in this send
        bool awaiting = false;
    };
    using EntryPtr = std::unique_ptr<sProtocolRequestEntry>;

    struct sScheduleKey
    {
        FileTime due;
        uint32_t id;
        auto operator<=>(const sScheduleKey&) const = default;
    };

    // ProtocolServer.cpp: the thread, the commands and the port.
    static DWORD WINAPI WorkerThread(void* server);
    static void CALLBACK CommandAPC(ULONG_PTR server);
    void RunWorker();
    bool WorkerOutlasts(DWORD waitMs) const;
    bool RunCommand(const CommandPtr& command);
    void ExecuteCommand();
    bool Execute(sProtocolCommand& command);
    bool DoOpen(const std::wstring& portName, bool exclusive);
    bool DoClose();
    bool StartRead();
    void OnRxComplete(DWORD error, DWORD byteCount);
    void AbandonIo();

    // ProtocolServerRequests.cpp: the schedule and the life of a request.
    uint32_t DoAddRequest(const sProtocolRequest& request);
    bool DoCancelRequest(uint32_t id);
    void Enqueue(EntryPtr entry, uint32_t delayMs);
    bool Schedule(uint32_t id, uint32_t delayMs);
    bool ArmScheduleTimer();
    bool CheckClock();
    void SendNextDue();
    void WriteOrFail(ByteSpan bytes, cWinComm::BufferOwner owner);
    void OnBytesReceived(ByteSpan received);
    void OnResponseTimer();
    void CompleteCurrent();
    void FailCurrent();

    cProtocolServerRxCallback m_rxCallback;
    cProtocolServerTxCallback m_txCallback;

    const cHandle m_scheduleTimer;
    const cHandle m_responseTimer;
    const cHandle m_apiMutex;
    const cHandle m_commandDone;
    const cHandle m_exitEvent;

    cHandle m_worker;
    std::atomic<bool> m_exited = false;

    cCriticalSection m_commandLock; // guards m_pendingCommand and each command's state
    CommandPtr m_pendingCommand;

    std::set<sScheduleKey> m_schedule;
    std::map<uint32_t, EntryPtr> m_requests;
    EntryPtr m_current;
    FileTime m_lastClock = SystemTimeNow();
    uint32_t m_nextId = 1;

    const std::shared_ptr<std::array<uint8_t, kReceiveBlockSize>> m_receiveBlock;
    bool m_lastReadFailed = false;
    std::optional<ULONGLONG> m_readPausedAt; // the tick since which no read has been under way
};
