#pragma once

#include "Bytes.h"

#include <memory>
#include <vector>

enum eSharedBufferType : uint32_t
{
    SBT_COMMAND = 0, // never a frame
    SBT_RECEIVED = 3,
    SBT_REQUEST = 4,
};

// The bytes of one frame. They never change, so any number of threads may share them.
struct sSharedBuffer
{
    static constexpr size_t kMaxSize = 16640;

    // A size outside 1 to kMaxSize gives an empty, invalid buffer.
    sSharedBuffer(ByteSpan source, eSharedBufferType type);
    sSharedBuffer(std::vector<uint8_t>&& block, eSharedBufferType type);

    bool IsValid() const { return !m_bytes.empty(); }
    ByteSpan GetData() const { return m_bytes; }
    eSharedBufferType GetType() const { return m_type; }

private:
    std::vector<uint8_t> m_bytes;
    eSharedBufferType m_type;
};

using SharedBufferPtr = std::shared_ptr<const sSharedBuffer>;

// A copy of the bytes; null when memory is exhausted.
SharedBufferPtr MakeSharedBuffer(ByteSpan source, eSharedBufferType type) noexcept;
