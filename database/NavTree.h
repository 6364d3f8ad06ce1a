#pragma once

#include "Rows.h"

#include <deque>

class cCoreDatabase;

struct sDB2NavNode
{
    const sDB2Fragment* fragment = nullptr;
    const sDB2Field* field = nullptr; // of a field fragment
    const sDB2NavNode* nextSibling = nullptr;
    const sDB2NavNode* firstChild = nullptr; // of a nested struct
};

struct sDB2FieldValue
{
    bool hasValue = false;
    int64_t value = 0;
};

using FieldValueMap = std::map<uint32_t, sDB2FieldValue>;

// An entity's structure with every table lookup done, ready to walk. Once built it never changes, so any
// number of threads may walk it.
class cDB2NavTree
{
public:
    explicit cDB2NavTree(const cCoreDatabase& database) : m_database(database) {}
    cDB2NavTree(const cDB2NavTree&) = delete;
    cDB2NavTree& operator=(const cDB2NavTree&) = delete;

    bool Build(const EntityKey& key);

    const sDB2Entity& GetEntity() const { return m_entity; }

    // Null for an entity without payload.
    const sDB2NavNode* GetFirstNode() const { return m_nodes.empty() ? nullptr : &m_nodes.front(); }

    // The most field instances that a walk can meet; UINT32_MAX when that is up to the packet.
    uint32_t GetMaxFieldCount() const { return m_maxFieldCount; }

    // An empty slot for every field that a specifier or a pad refers to.
    FieldValueMap CopyFieldValueMap() const { return m_fieldValues; }

private:
    bool AddFragments(uint32_t structId, sDB2NavNode* parent);
    bool MarkSpecifierFields(const sDB2Fragment& fragment);
    uint32_t CountFields(const sDB2NavNode* first) const;

    const cCoreDatabase& m_database;
    sDB2Entity m_entity;
    std::deque<sDB2NavNode> m_nodes;
    FieldValueMap m_fieldValues;
    uint32_t m_maxFieldCount = 0;
};
