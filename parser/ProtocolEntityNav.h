#pragma once

#include "BitReader.h"
#include "CoreDatabase.h"

// Follows an entity's structure over one payload and hands every field instance to ProcessField. It decodes
// nothing itself: the position, the byte order and the values of earlier fields are the derived class's. One
// thread uses a walker; the database may be shared.
class cProtocolEntityNav
{
public:
    // The element index of anything outside an array.
    static constexpr int64_t kNotInArray = -1;

    explicit cProtocolEntityNav(const cCoreDatabase& database) : m_database(database) {}
    virtual ~cProtocolEntityNav() = default;

    // True when the whole structure was walked. What was delivered before a failure stays delivered.
    bool ParseEntity(const EntityKey& key);

    // To and from a field name that begins with the name of the entity last walked.
    std::wstring GetQualifiedName(std::wstring_view relative) const;
    std::wstring GetRelativeName(std::wstring_view full) const;

protected:
    virtual bool GetFieldValue(uint32_t fieldId, int64_t& value) const = 0;
    virtual bool ProcessField(const sDB2Field& field, const std::wstring& name, int64_t element) = 0;

    virtual void BeginArray(const sDB2Fragment&, int64_t /*count*/) {}
    virtual void EndArray(const sDB2Fragment&, int64_t /*count*/) {}
    virtual void BeginStruct(std::wstring_view /*name*/, int64_t /*element*/) {}
    virtual void EndStruct(std::wstring_view /*name*/, int64_t /*element*/) {}

    virtual bool HasMoreData() const { return true; }
    virtual uint32_t GetTotalBits() const { return 0; }
    virtual uint32_t GetBitPosition() const { return 0; }
    virtual bool SetBitPosition(uint32_t) { return true; }
    virtual eByteOrder GetByteOrder() const { return eByteOrder::LittleEndian; }
    virtual bool SetByteOrder(eByteOrder) { return true; }

    const cCoreDatabase& m_database;
    sDB2Entity m_entity;
    FieldValueMap m_fieldValues;
    bool m_buildNames = true;

private:
    struct sElements
    {
        int64_t count = 0;
        int64_t start = 0; // the index that names the first
    };

    bool WalkStruct(const sDB2NavNode& first, const std::wstring& prefix);
    bool WalkNode(const sDB2NavNode& node, uint32_t base, uint32_t& extent, const std::wstring& prefix);
    bool WalkPad(const sDB2Fragment& fragment, uint32_t base, uint32_t extent);
    template <typename Visit>
    bool WalkElements(const sDB2Fragment& fragment, sElements elements, std::wstring& name, Visit visit);

    bool EvaluateCondition(const sDB2Fragment& fragment, bool& result) const;
    bool GetArrayCount(const sDB2Fragment& fragment, sElements& elements) const;
    bool GetStringSize(const sDB2Fragment& fragment, sDB2Field& field) const;
    bool GetOperands(const sDB2Specifier& specifier, int64_t& value, int64_t& operand) const;
    bool GetNamedValue(const sDB2Fragment& fragment, int64_t& value) const;
    void AppendName(std::wstring& name, std::wstring_view part) const;

    uint64_t m_stepsLeft = 0;
    uint64_t m_fieldCount = 0;
};
