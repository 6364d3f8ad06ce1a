#pragma once

#include "ProtocolBuffer.h"
#include "SyncQueue.h"

// The latest frames of a connection, written and received, by running index. The server's worker thread adds
// them; any thread may read.
class cProtocolLog
{
public:
    static constexpr uint32_t kMaxFrames = 2048;
    static constexpr int32_t kNoIndex = -1;

    // kNoIndex for an invalid handle, which is not logged.
    int32_t Add(const sProtocolBuffer& frame)
    {
        return frame.IsValid() ? static_cast<int32_t>(m_frames.Push(frame)) : kNoIndex;
    }

    // For the frames of one read. Setting the event costs far more than unframing a small frame, so Signal
    // follows only the last.
    int32_t AddQuietly(const sProtocolBuffer& frame)
    {
        return frame.IsValid() ? static_cast<int32_t>(m_frames.PushQuietly(frame)) : kNoIndex;
    }
    void Signal() { m_frames.Signal(); }

    // An invalid handle when the log does not hold that index.
    sProtocolBuffer Get(uint32_t index) const
    {
        sProtocolBuffer frame;
        m_frames.Get(index, frame);
        return frame;
    }

    uint32_t GetCount() const { return m_frames.GetCount(); }
    HANDLE GetEvent() const { return m_frames.GetEvent(); }
    void Clear() { m_frames.Clear(); }

private:
    cSyncQueue<sProtocolBuffer> m_frames{kMaxFrames};
};
