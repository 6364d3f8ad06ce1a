#include "WinComm.h"

#include "Text.h"

namespace
{
constexpr const wchar_t* kDevicePrefix = L"\\\\.\\";
constexpr DWORD kAbortWaitMs = 500;
} // namespace

void cWinComm::SetCallbacks(cCommCallback* onRead, cCommCallback* onWrite)
{
    m_read.callback = onRead;
    m_write.callback = onWrite;
}

bool cWinComm::Open(const std::wstring& name, bool exclusive)
{
    if (!IsReady() || name.empty())
        return false;

    // Also when closed: a write tried on the closed port has blocked its direction.
    Close();

    const std::wstring path = name.find(L'.') == std::wstring::npos ? kDevicePrefix + name : name;
    std::wstring bareName = RemoveAll(path, kDevicePrefix);
    m_handle.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_handle)
        return false;
    m_name = std::move(bareName);
    m_open = true;
    return true;
}

bool cWinComm::Close()
{
    AbandonIo();
    m_read.operation.reset();
    m_write.operation.reset();
    m_name.clear();
    m_open = false;
    return !m_handle || CloseHandle(m_handle.Release());
}

template <typename Call>
bool cWinComm::Start(sDirection& direction, BufferOwner owner, Call call)
{
    if (!IsReady() || (direction.operation && direction.operation->hEvent))
        return false;
    try
    {
        if (!direction.operation)
            direction.operation = std::make_shared<sOperation>();
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    sOperation& operation = *direction.operation;
    operation.hEvent = this;
    if (!call(&operation))
        return false;
    operation.buffer = std::move(owner);
    operation.self = direction.operation;
    return true;
}

bool cWinComm::Read(std::span<uint8_t> buffer, BufferOwner owner)
{
    return Start(m_read, std::move(owner), [&](OVERLAPPED* block) {
        if (ReadFileEx(GetHandle(), buffer.data(), static_cast<DWORD>(buffer.size()), block, ReadCompletion))
            return true;
        block->hEvent = nullptr;
        return false;
    });
}

bool cWinComm::Write(ByteSpan bytes, BufferOwner owner)
{
    return Start(m_write, std::move(owner), [&](OVERLAPPED* block) {
        return WriteFileEx(GetHandle(), bytes.data(), static_cast<DWORD>(bytes.size()), block,
                           WriteCompletion);
    });
}

void cWinComm::AbortWrite()
{
    if (IsOpen())
        PurgeComm(GetHandle(), PURGE_TXABORT);

    // A bulk payload goes back to its owner next, so the write has to be over. Not every driver ends it on a
    // purge, and a cancel can miss a write that is just making progress.
    const ULONGLONG deadline = GetTickCount64() + kAbortWaitMs;
    while (IsWriting() && !HasOverlappedIoCompleted(m_write.operation) && GetTickCount64() < deadline)
    {
        CancelIoEx(GetHandle(), m_write.operation.get());
        Sleep(1);
    }
}

void cWinComm::AbandonIo()
{
    if (IsOpen())
        CancelIo(GetHandle());
    for (sDirection* direction : {&m_read, &m_write})
    {
        if (IsUnderWay(*direction))
        {
            direction->operation->hEvent = nullptr;
            direction->abandoned = std::exchange(direction->operation, nullptr);
        }
    }
}

void cWinComm::AwaitAbandonedIo(DWORD limitMs)
{
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    while (!(m_read.abandoned.expired() && m_write.abandoned.expired()) && GetTickCount64() < deadline)
        SleepEx(10, TRUE);
}

void cWinComm::Complete(sDirection cWinComm::*direction, DWORD error, DWORD byteCount, OVERLAPPED* block)
{
    auto& operation = static_cast<sOperation&>(*block);
    const auto keptUntilReturn = std::move(operation.self);
    operation.buffer.reset();

    // Cleared before the callback, which starts the next operation at once.
    const auto* port = static_cast<cWinComm*>(std::exchange(operation.hEvent, nullptr));
    if (port && port->IsReady())
        (port->*direction).callback->OnComplete(error, byteCount);
}

void CALLBACK cWinComm::ReadCompletion(DWORD error, DWORD byteCount, OVERLAPPED* block)
{
    Complete(&cWinComm::m_read, error, byteCount, block);
}

void CALLBACK cWinComm::WriteCompletion(DWORD error, DWORD byteCount, OVERLAPPED* block)
{
    Complete(&cWinComm::m_write, error, byteCount, block);
}
