#include "CoreDatabase.h"

#include "Files.h"
#include "TextParsing.h"

template <typename Loader>
bool cCoreDatabase::Load(Loader loadTable)
{
    Clear();

    // Every step runs, whatever became of the ones before.
    bool clean = loadTable(m_enums);
    clean &= loadTable(m_enumEntries);
    clean &= BuildEnumIndex();
    clean &= loadTable(m_fields);
    clean &= loadTable(m_fragments);
    clean &= loadTable(m_entities);
    clean &= ValidateStructs();
    clean &= BuildEntityIndex();
    clean &= BuildSpecifierCache();
    return clean;
}

bool cCoreDatabase::LoadFromResources(HMODULE module, const wchar_t* resourceType)
{
    return Load([&](auto& table) { return LoadTableFromResource(module, resourceType, table, m_log); });
}

bool cCoreDatabase::LoadFromFolder(const std::wstring& folder)
{
    const std::wstring prefix = (IsDirectory(folder) ? folder : L".") + L'\\';
    return Load([&]<typename Key, typename Row>(std::map<Key, sStoredRow<Row>>& table) {
        return LoadTableFromFile(prefix + kTableInfo<Row>.fileName, table, m_log);
    });
}

void cCoreDatabase::Clear()
{
    // These point into the tables.
    m_navTrees.clear();
    m_specifiers = {};
    m_entitiesByName.clear();
    m_enumsByName.clear();

    m_fields.clear();
    m_fragments.clear();
    m_entities.clear();
    m_enums.clear();
    m_enumEntries.clear();
}

bool cCoreDatabase::BuildSpecifierCache()
{
    using enum eDB2ModifierType;
    for (const auto& [key, fragment] : m_fragments)
    {
        const auto keep = [row = &fragment](auto& cache, const auto& parsed) {
            if (parsed)
                cache.emplace(row, *parsed);
        };
        if (fragment.modifier == FixedArray || fragment.modifier == FieldArray || fragment.HasStringLength())
            m_specifiers.numbers.emplace(&fragment, LenientUnsigned(fragment.specifier, kBaseFromPrefix));
        else if (fragment.modifier == Optional)
            keep(m_specifiers.conditions, ParseOptionalSpecifier(fragment.specifier));
        else if (fragment.modifier == RangeArray)
            keep(m_specifiers.pairs, ParseIndexRange(fragment.specifier));
        else if (fragment.modifier == ExpressionArray)
            keep(m_specifiers.expressions, ParseCountExpression(fragment.specifier));
    }
    return true;
}

bool cCoreDatabase::GetEntity(const EntityKey& key, sDB2Entity& entity) const
{
    const sDB2Entity* row = Lookup(m_entities, key);
    if (row)
        entity = *row;
    return row != nullptr;
}

const cDB2NavTree* cCoreDatabase::GetNavTree(const EntityKey& key) const
{
    const cLock lock(m_navTreeLock);
    if (const auto* cached = Lookup(m_navTrees, key))
        return cached->get();
    if (!m_entities.contains(key))
        return nullptr;

    auto tree = std::make_unique<cDB2NavTree>(*this);
    return tree->Build(key) ? m_navTrees.emplace(key, std::move(tree)).first->second.get() : nullptr;
}

std::wstring cCoreDatabase::GetEnumEntryName(uint32_t enumId, int32_t value, bool hex) const
{
    if (const sDB2EnumEntry* entry = Lookup(m_enumEntries, {enumId, value}))
        return std::wstring(entry->name);
    return Format(hex ? L"0x%X" : L"%d", value);
}

std::vector<const sDB2Fragment*> cCoreDatabase::GetFragments(uint32_t structId) const
{
    std::vector<const sDB2Fragment*> fragments;
    for (auto row = m_fragments.find({structId, 0});
         row != m_fragments.end() && row->second.structId == structId; ++row)
        fragments.push_back(&row->second);
    return fragments;
}
