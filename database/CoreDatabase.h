#pragma once

#include "CriticalSection.h"
#include "NavTree.h"
#include "Specifier.h"
#include "Table.h"

#include <set>

// Every fragment's specifier, parsed once. A specifier that does not parse has no entry.
struct sDB2SpecifierCaches
{
    std::map<const sDB2Fragment*, sDB2Specifier> conditions;
    std::map<const sDB2Fragment*, sDB2Specifier> expressions;
    std::map<const sDB2Fragment*, uint32_t> numbers; // a fixed count, or a field id
    std::map<const sDB2Fragment*, FieldIdPair> pairs;
};

// One packet-description database. One thread loads or clears it while nobody else uses it; the const
// operations are for any number of threads. What they hand out is good until the next load or Clear.
class cCoreDatabase
{
public:
    explicit cCoreDatabase(cDB2StatusLog& log = g_defaultStatusLog) : m_log(log) {}

    // False when anything was wrong. Each problem goes to the status sink and costs only the row or the
    // entity concerned.
    bool LoadFromResources(HMODULE module, const wchar_t* resourceType);
    bool LoadFromFolder(const std::wstring& folder);
    void Clear();

    bool GetEntity(const EntityKey& key, sDB2Entity& entity) const;

    // Built on first use; null for an unknown entity.
    const cDB2NavTree* GetNavTree(const EntityKey& key) const;

    // The value as a number when the enumeration has no name for it.
    std::wstring GetEnumEntryName(uint32_t enumId, int32_t value, bool hex) const;

    // In index order; empty unless the struct has its initial fragment.
    std::vector<const sDB2Fragment*> GetFragments(uint32_t structId) const;

    const DB2Table<sDB2Field>& GetFields() const { return m_fields; }
    const sDB2SpecifierCaches& GetSpecifierCaches() const { return m_specifiers; }
    const auto& GetEntitiesByName() const { return m_entitiesByName; }
    const auto& GetEnumsByName() const { return m_enumsByName; }

private:
    // The fields that the walk of one entity has met so far.
    using SeenFields = std::set<uint32_t>;

    template <typename Loader>
    bool Load(Loader loadTable);
    bool BuildSpecifierCache();

    // CoreDatabaseValidation.cpp
    bool BuildEnumIndex();
    bool BuildEntityIndex();
    bool ValidateStructs();
    bool ValidateStruct(uint32_t structId, SeenFields& seen, unsigned depth) const;
    bool ValidateSpecifier(const sDB2Fragment& fragment, const SeenFields& seen) const;
    bool ValidateExpression(const sDB2Fragment& fragment, const SeenFields& seen) const;
    bool ValidateReference(const sDB2Fragment& fragment, SeenFields& seen, unsigned depth) const;

    // Reports an error and gives false.
    template <typename Row = sDB2Fragment, typename... Arguments>
    bool Reject(const wchar_t* format, Arguments... arguments) const;

    cDB2StatusLog& m_log;

    DB2Table<sDB2Field> m_fields;
    DB2Table<sDB2Fragment> m_fragments;
    DB2Table<sDB2Entity> m_entities;
    DB2Table<sDB2Enum> m_enums;
    DB2Table<sDB2EnumEntry> m_enumEntries;

    std::map<std::wstring_view, EntityKey, LessByNameNoCase> m_entitiesByName;
    std::map<std::wstring_view, sDB2EnumIndex, LessByName> m_enumsByName;
    sDB2SpecifierCaches m_specifiers;

    mutable cCriticalSection m_navTreeLock;
    mutable std::map<EntityKey, std::unique_ptr<const cDB2NavTree>> m_navTrees;
};
