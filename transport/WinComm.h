#pragma once

#include "Bytes.h"
#include "Owner.h"

#include <atomic>
#include <memory>
#include <string>

class cCommCallback
{
public:
    // Called from a completion routine, which no exception may leave.
    virtual void OnComplete(DWORD error, DWORD byteCount) = 0;

protected:
    ~cCommCallback() = default;
};

// A serial port with at most one overlapped read and one write under way. It belongs to one thread, in whose
// alertable waits the callbacks run; only IsOpen may be called from others.
class cWinComm
{
public:
    // Kept from the start of a read or write until Windows has let go of its bytes.
    using BufferOwner = std::shared_ptr<const void>;

    cWinComm() = default;
    cWinComm(const cWinComm&) = delete;
    cWinComm& operator=(const cWinComm&) = delete;
    ~cWinComm() { Close(); }

    void SetCallbacks(cCommCallback* onRead, cCommCallback* onWrite);
    bool IsReady() const { return m_read.callback && m_write.callback; }

    bool Open(const std::wstring& name, bool exclusive);
    bool Close();
    bool IsOpen() const { return m_open; }
    std::wstring GetPortName() const { return m_name; }
    HANDLE GetHandle() const { return m_handle.Get(); }

    // True when started. A read that Windows refuses may be tried again; a refused write blocks writing until
    // the port is closed.
    bool Read(std::span<uint8_t> buffer, BufferOwner owner);
    bool Write(ByteSpan bytes, BufferOwner owner);
    bool IsReading() const { return IsUnderWay(m_read); }
    bool IsWriting() const { return IsUnderWay(m_write); }

    // Cuts the write short; its callback still comes.
    void AbortWrite();

    // Cancels both directions; their callbacks never come.
    void AbandonIo();

    // Lets abandoned operations finish, so that they are freed before their thread ends.
    void AwaitAbandonedIo(DWORD limitMs);

private:
    // hEvent, which Windows leaves to us, is the pending marker: the port's address, or null. An abandoned
    // operation keeps its own control block, so that its completion cannot pass for a later one's.
    struct sOperation : OVERLAPPED
    {
        BufferOwner buffer;
        std::shared_ptr<sOperation> self; // Windows' reference, given up by the completion routine
    };

    struct sDirection
    {
        cCommCallback* callback = nullptr;
        std::shared_ptr<sOperation> operation;
        std::weak_ptr<sOperation> abandoned;
    };

    static bool IsUnderWay(const sDirection& direction)
    {
        return direction.operation && direction.operation->self;
    }

    template <typename Call>
    bool Start(sDirection& direction, BufferOwner owner, Call call);
    static void Complete(sDirection cWinComm::*direction, DWORD error, DWORD byteCount, OVERLAPPED* block);
    static void CALLBACK ReadCompletion(DWORD error, DWORD byteCount, OVERLAPPED* block);
    static void CALLBACK WriteCompletion(DWORD error, DWORD byteCount, OVERLAPPED* block);

    std::wstring m_name;
    cFileHandle m_handle;
    std::atomic<bool> m_open = false;
    sDirection m_read;
    sDirection m_write;
};
