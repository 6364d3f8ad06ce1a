#pragma once

#include "Clock.h"
#include "SharedBuffer.h"

// A handle on a frame, stamped with the time at which it was made. One thread uses a handle; a frame crosses
// threads as a copy of one. An invalid handle gives no data, no buffer and no time.
struct sProtocolBuffer
{
    sProtocolBuffer() = default;
    explicit sProtocolBuffer(SharedBufferPtr buffer)
        : m_valid(buffer && buffer->IsValid()), m_buffer(m_valid ? std::move(buffer) : nullptr),
          m_time(SystemTimeNow())
    {
    }
    sProtocolBuffer(const sProtocolBuffer&) = default;
    sProtocolBuffer& operator=(const sProtocolBuffer&) = default;
    virtual ~sProtocolBuffer() = default;

    bool IsValid() const { return m_valid; }
    virtual bool Validate() { return m_valid = m_buffer != nullptr; }

    ByteSpan GetData() const { return m_valid ? m_buffer->GetData() : ByteSpan(); }
    size_t GetSize() const { return GetData().size(); }
    SharedBufferPtr GetSharedBuffer() const { return m_valid ? m_buffer : nullptr; }
    FileTime GetTime() const { return m_valid ? m_time : 0; }
    bool IsOfType(eSharedBufferType type) const { return m_valid && m_buffer->GetType() == type; }

protected:
    // For a view whose own rule narrows what counts as valid.
    bool KeepValidIf(bool ruleHolds) { return m_valid = m_valid && ruleHolds; }

private:
    bool m_valid = false;
    SharedBufferPtr m_buffer;
    FileTime m_time = 0;
};
