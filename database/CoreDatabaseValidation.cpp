#include "CoreDatabase.h"

#include "TextParsing.h"

// What passes here is what the navigation trees and the walker rely on: complete, free of loops, and
// referring only to fields that come earlier in the walk.

namespace
{
constexpr unsigned kMaxDepth = 32;
}

template <typename Row, typename... Arguments>
bool cCoreDatabase::Reject(const wchar_t* format, Arguments... arguments) const
{
    ReportProblem<Row>(m_log, DB2_ERROR, format, arguments...);
    return false;
}

bool cCoreDatabase::BuildEnumIndex()
{
    bool clean = true;
    for (auto entry = m_enumEntries.begin(); entry != m_enumEntries.end();)
    {
        sDB2EnumIndex group{entry->second.enumId, {}};
        for (; entry != m_enumEntries.end() && entry->second.enumId == group.enumId; ++entry)
            group.entries.emplace(entry->second.value, entry->second.name);

        const sDB2Enum* row = Lookup(m_enums, group.enumId);
        if (!row)
        {
            clean = Reject<sDB2Enum>(L"DB [%s] Missing enum ID detected %u", group.enumId);
        }
        else if (!m_enumsByName.emplace(row->name, std::move(group)).second)
        {
            clean = Reject<sDB2Enum>(L"DB [%s] Duplicate enum (by name) detected '%s'",
                                     std::wstring(row->name).c_str());
        }
    }
    return clean;
}

bool cCoreDatabase::BuildEntityIndex()
{
    bool clean = true;
    for (const auto& [key, entity] : m_entities)
    {
        if (!m_entitiesByName.emplace(entity.name, key).second)
        {
            clean = Reject<sDB2Entity>(L"DB [%s] Duplicate protocol entity (by name) detected '%s'",
                                       std::wstring(entity.name).c_str());
        }
    }
    return clean;
}

bool cCoreDatabase::ValidateStructs()
{
    bool clean = true;
    for (auto& [key, entity] : m_entities)
    {
        SeenFields seen;
        if (entity.structId != sDB2Entity::kNoPayload &&
            !ValidateStruct(static_cast<uint32_t>(entity.structId), seen, 0))
        {
            clean = Reject(L"DB [%s] Invalid struct, ID %d", entity.structId);
            entity.structId = sDB2Entity::kNoPayload;
        }
    }
    return clean;
}

bool cCoreDatabase::ValidateStruct(uint32_t structId, SeenFields& seen, unsigned depth) const
{
    if (depth >= kMaxDepth)
        return Reject(L"DB [%s] Max depth exceeded, possible loop, struct ID %u", structId);
    const auto fragments = GetFragments(structId);
    if (fragments.empty())
        return Reject(L"DB [%s] Missing initial fragment, struct ID %u", structId);

    // The specifier first, so that it cannot name its own fragment's field.
    for (const sDB2Fragment* fragment : fragments)
    {
        if (!ValidateSpecifier(*fragment, seen) || !ValidateReference(*fragment, seen, depth))
            return false;
    }
    return true;
}

bool cCoreDatabase::ValidateSpecifier(const sDB2Fragment& fragment, const SeenFields& seen) const
{
    using enum eDB2ModifierType;
    const uint32_t structId = fragment.structId;
    if (fragment.modifier == Optional || fragment.modifier == ExpressionArray)
        return ValidateExpression(fragment, seen);

    if (fragment.modifier == RangeArray)
    {
        const auto range = ParseIndexRange(fragment.specifier);
        if (!range)
        {
            return Reject(L"DB [%s] Invalid array specifier, struct ID %u, %s", structId,
                          std::wstring(fragment.specifier).c_str());
        }
        return (seen.contains(range->first) && seen.contains(range->second)) ||
               Reject(L"DB [%s] Invalid array specifier, struct ID %u, IDs %u %u", structId, range->first,
                      range->second);
    }

    if (fragment.modifier == FieldArray || fragment.HasStringLength())
    {
        if (const uint32_t id = LenientUnsigned(fragment.specifier, kBaseFromPrefix); !seen.contains(id))
            return Reject(L"DB [%s] Invalid modifier specifier, struct ID %u, ID %u", structId, id);

        const sDB2Field* field = Lookup(m_fields, fragment.reference);
        if (fragment.HasStringLength() && field && !fragment.CanSizeString(*field))
            return Reject(L"DB [%s] Invalid string modifier, struct ID %u, ID %u", structId, field->id);
    }
    return true;
}

bool cCoreDatabase::ValidateExpression(const sDB2Fragment& fragment, const SeenFields& seen) const
{
    const bool condition = fragment.modifier == eDB2ModifierType::Optional;
    const std::wstring text(fragment.specifier);
    const auto specifier = condition ? ParseOptionalSpecifier(text) : ParseCountExpression(text);
    if (!specifier)
    {
        return Reject(condition ? L"DB [%s] Invalid optional specifier, struct ID %u, %s"
                                : L"DB [%s] Invalid array specifier, struct ID %u, %s",
                      fragment.structId, text.c_str());
    }

    const auto checkSeen = [&](uint32_t fieldId) {
        return seen.contains(fieldId) ||
               Reject(condition ? L"DB [%s] Invalid optional specifier, struct ID %u, unknown field ID %u/%s"
                                : L"DB [%s] Invalid array specifier, struct ID %u, unknown field ID %u/%s",
                      fragment.structId, fieldId, text.c_str());
    };
    const bool fieldSeen = checkSeen(specifier->fieldId);
    const bool operandSeen = !specifier->operandIsField || checkSeen(specifier->GetOperandFieldId());
    return fieldSeen && operandSeen;
}

bool cCoreDatabase::ValidateReference(const sDB2Fragment& fragment, SeenFields& seen, unsigned depth) const
{
    if (fragment.kind == eDB2FragmentKind::Struct)
        return ValidateStruct(fragment.reference, seen, depth + 1);
    if (fragment.IsPadByField() && !seen.contains(fragment.reference))
        return Reject(L"DB [%s] Invalid pad, struct ID %u, field ID %u", fragment.structId,
                      fragment.reference);
    if (fragment.kind != eDB2FragmentKind::Field)
        return true;

    const sDB2Field* field = Lookup(m_fields, fragment.reference);
    if (!field)
        return Reject(L"DB [%s] Invalid field, struct ID %u, ID %u", fragment.structId, fragment.reference);
    seen.insert(field->id);
    if (field->IsEnum() && !m_enums.contains(field->type))
    {
        ReportProblem<sDB2Field>(m_log, DB2_WARNING,
                                 L"DB [%s] Invalid enumeration ID, field ID %u, enum ID %u", field->id,
                                 field->type);
    }
    return true;
}
