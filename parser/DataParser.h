#pragma once

#include "EntityKey.h"
#include "ParsedField.h"
#include "ProtocolEntityNav.h"

// Decodes one DIAG frame into its fields, in walk order. It holds the frame, and belongs to one thread.
class cDataParser : public cProtocolEntityNav
{
public:
    cDataParser(const cCoreDatabase& database, const sProtocolBuffer& frame);

    // True when the whole structure was decoded. On false, the fields before the trouble are still there.
    bool Parse(bool formatText, bool buildNames);

    const ParsedFields& GetFields() const { return m_fields; }
    const EntityKey& GetKey() const { return m_key; }
    const sBitReader& GetReader() const { return m_reader; }

    // After the walk of an event: rewinds the reader and, for a handoff event, gives its name and format.
    void GetHandoffEventFormat(std::wstring& name, std::wstring& format);

protected:
    bool GetFieldValue(uint32_t fieldId, int64_t& value) const override;
    bool ProcessField(const sDB2Field& field, const std::wstring& name, int64_t element) override;

    bool HasMoreData() const override { return m_reader.position != m_reader.totalBits; }
    uint32_t GetTotalBits() const override { return m_reader.totalBits; }
    uint32_t GetBitPosition() const override { return m_reader.position; }
    bool SetBitPosition(uint32_t position) override;
    eByteOrder GetByteOrder() const override { return m_reader.order; }
    bool SetByteOrder(eByteOrder order) override;

private:
    const sProtocolBuffer m_frame;
    EntityKey m_key;
    sBitReader m_reader;
    ParsedFields m_fields;
    bool m_formatText = true;
    bool m_walked = false;
};
