#pragma once

#include "DataParser.h"

// A packet's decoded fields by position, counted from some first one. A read takes the low bytes of the
// value; the handler has checked the position against size().
class cItems
{
public:
    // Decodes as much as there is. A handler judges a packet by the number of items alone, so that one cut
    // short after the last item it needs is still good.
    static cItems Decode(cDataParser& parser, bool formatText = false)
    {
        parser.Parse(formatText, false);
        return cItems(parser.GetFields(), 0);
    }

    size_t size() const { return m_fields->size() - m_first; }

    uint8_t U8(size_t item) const { return static_cast<uint8_t>(U64(item)); }
    uint16_t U16(size_t item) const { return static_cast<uint16_t>(U64(item)); }
    uint32_t U32(size_t item) const { return static_cast<uint32_t>(U64(item)); }
    uint64_t U64(size_t item) const { return (*m_fields)[m_first + item].value; }
    int8_t S8(size_t item) const { return static_cast<int8_t>(U64(item)); }
    int16_t S16(size_t item) const { return static_cast<int16_t>(U64(item)); }
    int32_t S32(size_t item) const { return static_cast<int32_t>(U64(item)); }

    void CopyBytes(size_t firstItem, std::span<uint8_t> bytes) const
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = U8(firstItem + i);
    }

    // The items from that one on; none when it lies beyond the end.
    cItems From(size_t item) const { return cItems(*m_fields, m_first + std::min(item, size())); }

    // The position of the first instance of a field at or after `from`.
    std::optional<size_t> Find(uint32_t fieldId, size_t from) const
    {
        sParsedFieldCursor cursor{m_fields, static_cast<uint32_t>(m_first + from)};
        const uint32_t found = cursor.FindNext(fieldId);
        return found == sParsedFieldCursor::kNone ? std::nullopt : std::optional<size_t>(found - m_first);
    }

private:
    cItems(const ParsedFields& fields, size_t first) : m_fields(&fields), m_first(first) {}

    const ParsedFields* m_fields;
    size_t m_first;
};
