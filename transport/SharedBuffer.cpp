#include "SharedBuffer.h"

sSharedBuffer::sSharedBuffer(ByteSpan source, eSharedBufferType type) : m_type(type)
{
    if (source.size() <= kMaxSize)
        m_bytes.assign(source.begin(), source.end());
}

sSharedBuffer::sSharedBuffer(std::vector<uint8_t>&& block, eSharedBufferType type) : m_type(type)
{
    if (block.size() <= kMaxSize)
        m_bytes = std::move(block);
}

SharedBufferPtr MakeSharedBuffer(ByteSpan source, eSharedBufferType type) noexcept
{
    try
    {
        return std::make_shared<const sSharedBuffer>(source, type);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
