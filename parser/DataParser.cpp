#include "DataParser.h"

namespace
{
constexpr uint32_t kReservedFields = 1024;

constexpr uint32_t kHandoffPayloadBits = 16;
constexpr std::pair<uint32_t, const wchar_t*> kHandoffEvents[] = {
    {276, L"idle_handoff"},
    {277, L"ms_access_handoff"},
    {278, L"ms_access_probe_handoff"},
    {639, L"ms_access_handoff"},
};
} // namespace

cDataParser::cDataParser(const cCoreDatabase& database, const sProtocolBuffer& frame)
    : cProtocolEntityNav(database), m_frame(frame)
{
    sKeyedPayload keyed = ExtractEntityKey(m_frame);
    m_key = std::move(keyed.key);
    m_reader = sBitReader(keyed.payload);
}

bool cDataParser::Parse(bool formatText, bool buildNames)
{
    m_formatText = formatText;
    m_buildNames = buildNames;
    if (!m_walked)
    {
        // No more than this packet can fill. The heap may commit and decommit room for 1024 records each
        // time, which costs twice as much as a whole walk.
        const cDB2NavTree* tree = m_database.GetNavTree(m_key);
        m_fields.reserve(
            std::min({kReservedFields, m_reader.totalBits, tree ? tree->GetMaxFieldCount() : 0}));
        m_walked = ParseEntity(m_key);
    }
    return m_walked;
}

bool cDataParser::GetFieldValue(uint32_t fieldId, int64_t& value) const
{
    const sDB2FieldValue* slot = Lookup(m_fieldValues, fieldId);
    if (!slot || !slot->hasValue)
        return false;
    value = slot->value;
    return true;
}

bool cDataParser::ProcessField(const sDB2Field& field, const std::wstring& name, int64_t)
{
    sParsedField& record = m_fields.emplace_back();
    if (!record.Decode(m_database, field, name, m_reader, m_formatText))
    {
        m_fields.pop_back();
        return false;
    }

    if (const auto slot = m_fieldValues.find(field.id); slot != m_fieldValues.end())
    {
        if (const auto integer = record.GetInteger())
            slot->second = {true, *integer};
    }
    return true;
}

bool cDataParser::SetBitPosition(uint32_t position)
{
    m_reader.position = std::min(position, m_reader.totalBits);
    return true;
}

// The two orders number the bits within a byte differently, so a change needs a byte boundary.
bool cDataParser::SetByteOrder(eByteOrder order)
{
    if (order != m_reader.order && m_reader.position % 8 != 0)
        return false;
    m_reader.order = order;
    return true;
}

void cDataParser::GetHandoffEventFormat(std::wstring& name, std::wstring& format)
{
    if (m_entity.kind != eDB2EntityKind::Event || m_entity.key.size() != 2)
        return;
    m_reader.position = 0;
    for (const auto& [eventId, eventName] : kHandoffEvents)
    {
        if (eventId == m_entity.key[1] && m_reader.totalBits == kHandoffPayloadBits)
        {
            name = eventName;
            format = name + L"=%u";
        }
    }
}
