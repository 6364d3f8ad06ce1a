#include "NavTree.h"

#include "CoreDatabase.h"

#include <algorithm>

bool cDB2NavTree::Build(const EntityKey& key)
{
    if (!m_database.GetEntity(key, m_entity))
        return false;
    if (m_entity.structId != sDB2Entity::kNoPayload &&
        !AddFragments(static_cast<uint32_t>(m_entity.structId), nullptr))
        return false;
    m_maxFieldCount = CountFields(GetFirstNode());
    return true;
}

// Validation has limited the depth of this recursion.
bool cDB2NavTree::AddFragments(uint32_t structId, sDB2NavNode* parent)
{
    const auto fragments = m_database.GetFragments(structId);
    const sDB2NavNode** link = parent ? &parent->firstChild : nullptr;
    for (const sDB2Fragment* row : fragments)
    {
        const sDB2Fragment& fragment = *row;
        sDB2NavNode& node = m_nodes.emplace_back();
        node.fragment = row;
        if (link)
            *link = &node;
        link = &node.nextSibling;

        if (!MarkSpecifierFields(fragment))
            return false;
        if (fragment.IsPadByField())
            m_fieldValues.try_emplace(fragment.reference);
        if (fragment.kind == eDB2FragmentKind::Struct && !AddFragments(fragment.reference, &node))
            return false;
        if (fragment.kind == eDB2FragmentKind::Field)
        {
            node.field = Lookup(m_database.GetFields(), fragment.reference);
            if (!node.field)
                return false;
        }
    }
    return !fragments.empty();
}

bool cDB2NavTree::MarkSpecifierFields(const sDB2Fragment& fragment)
{
    using enum eDB2ModifierType;
    const sDB2SpecifierCaches& caches = m_database.GetSpecifierCaches();
    if (fragment.modifier == FieldArray || fragment.HasStringLength())
    {
        const uint32_t* fieldId = Lookup(caches.numbers, &fragment);
        if (!fieldId)
            return false;
        m_fieldValues.try_emplace(*fieldId);
    }
    else if (fragment.modifier == RangeArray)
    {
        const FieldIdPair* range = Lookup(caches.pairs, &fragment);
        if (!range)
            return false;
        m_fieldValues.try_emplace(range->first);
        m_fieldValues.try_emplace(range->second);
    }
    else if (fragment.modifier == Optional || fragment.modifier == ExpressionArray)
    {
        const sDB2Specifier* specifier =
            Lookup(fragment.modifier == Optional ? caches.conditions : caches.expressions, &fragment);
        if (!specifier)
            return false;
        m_fieldValues.try_emplace(specifier->fieldId);
        if (specifier->operandIsField)
            m_fieldValues.try_emplace(specifier->GetOperandFieldId());
    }
    return true;
}

uint32_t cDB2NavTree::CountFields(const sDB2NavNode* first) const
{
    uint64_t count = 0;
    for (const sDB2NavNode* node = first; node; node = node->nextSibling)
    {
        uint64_t repeats = node->fragment->IsArray() ? UINT32_MAX : 1;
        if (node->fragment->modifier == eDB2ModifierType::FixedArray)
            repeats = m_database.GetSpecifierCaches().numbers.at(node->fragment);
        count = std::min<uint64_t>(count + repeats * (node->field ? 1 : CountFields(node->firstChild)),
                                   UINT32_MAX);
    }
    return static_cast<uint32_t>(count);
}
