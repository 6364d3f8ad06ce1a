#include "ProtocolEntityNav.h"

namespace
{
// Counts come from the packet, and an element need not use up any of it. So a walk may visit only so many
// array elements: several for each bit, since arrays nest and fixed offsets let fields overlap.
constexpr uint64_t kStepsPerBit = 4;
constexpr uint64_t kSpareSteps = 1024;

uint64_t Saturated(uint64_t value)
{
    return std::min<uint64_t>(value, UINT32_MAX);
}
} // namespace

bool cProtocolEntityNav::ParseEntity(const EntityKey& key)
{
    const cDB2NavTree* tree = m_database.GetNavTree(key);
    if (!tree)
        return false;
    m_entity = tree->GetEntity();
    if (!m_entity.IsValid())
        return false;
    if (!HasMoreData() || m_entity.structId == sDB2Entity::kNoPayload)
        return true;
    if (!tree->GetFirstNode())
        return false;

    m_fieldValues = tree->CopyFieldValueMap();
    m_stepsLeft = kSpareSteps + kStepsPerBit * GetTotalBits();
    BeginStruct(m_entity.name, kNotInArray);
    const bool walked = WalkStruct(*tree->GetFirstNode(), {});
    EndStruct(m_entity.name, kNotInArray);
    return walked;
}

bool cProtocolEntityNav::WalkStruct(const sDB2NavNode& first, const std::wstring& prefix)
{
    const uint32_t base = GetBitPosition();
    const eByteOrder outerOrder = GetByteOrder();
    eByteOrder order = outerOrder;

    const sDB2NavNode* node = &first;
    if (first.fragment->IsByteOrderMarker())
    {
        order = first.fragment->kind == eDB2FragmentKind::BigEndian ? eByteOrder::BigEndian
                                                                    : eByteOrder::LittleEndian;
        if (order != outerOrder && !SetByteOrder(order))
            return false;
        node = first.nextSibling;
    }

    // The extent is the furthest that the struct has reached from its base; pads are measured against it.
    for (uint32_t extent = 0; node; node = node->nextSibling)
    {
        if (!WalkNode(*node, base, extent, prefix))
            return false;
    }
    return order == outerOrder || SetByteOrder(outerOrder);
}

// Calls visit(name, element) once, or once for each element of an array.
template <typename Visit>
bool cProtocolEntityNav::WalkElements(const sDB2Fragment& fragment, sElements elements, std::wstring& name,
                                      Visit visit)
{
    if (!fragment.IsArray())
        return visit(name, kNotInArray);

    BeginArray(fragment, elements.count);
    const size_t nameLength = name.size();
    bool walked = true;
    for (int64_t i = 0; walked && i < elements.count; ++i)
    {
        const uint32_t positionBefore = GetBitPosition();
        const uint64_t fieldsBefore = m_fieldCount;
        if (m_buildNames)
            name.replace(nameLength, name.npos, Format(L"[%I64d]", elements.start + i));
        walked = m_stepsLeft-- != 0 && visit(name, i);

        // An element that changed nothing is followed by nothing but its like.
        if (m_fieldCount == fieldsBefore && GetBitPosition() == positionBefore)
            break;
    }
    EndArray(fragment, elements.count);
    return walked;
}

bool cProtocolEntityNav::WalkNode(const sDB2NavNode& node, uint32_t base, uint32_t& extent,
                                  const std::wstring& prefix)
{
    const sDB2Fragment& fragment = *node.fragment;
    bool present = true;
    sElements elements{.count = 1};
    if (fragment.modifier == eDB2ModifierType::Optional && !EvaluateCondition(fragment, present))
        return false;
    if (fragment.IsArray() && !GetArrayCount(fragment, elements))
        return false;
    if (!present || elements.count == 0)
        return true;

    std::wstring name = prefix;
    AppendName(name, fragment.name);
    if (fragment.offset != sDB2Fragment::kNoOffset)
        SetBitPosition(base + static_cast<uint32_t>(fragment.offset));

    bool walked = false;
    if (fragment.kind == eDB2FragmentKind::Field)
    {
        sDB2Field field = *node.field;
        if (fragment.HasStringLength())
        {
            if (!GetStringSize(fragment, field))
                return false;
            if (field.size == 0)
                return true;
        }
        AppendName(name, field.name);
        walked = WalkElements(fragment, elements, name, [&](const std::wstring& fullName, int64_t element) {
            ++m_fieldCount;
            return ProcessField(field, fullName, element);
        });
    }
    else if (fragment.kind == eDB2FragmentKind::Struct)
    {
        walked = WalkElements(fragment, elements, name, [&](const std::wstring& fullName, int64_t element) {
            BeginStruct(fragment.name, element);
            const bool walkedElement = WalkStruct(*node.firstChild, fullName);
            EndStruct(fragment.name, element);
            return walkedElement;
        });
    }
    else
    {
        walked = WalkPad(fragment, base, extent);
    }

    if (const uint32_t position = GetBitPosition(); position > base)
        extent = std::max(extent, position - base);
    return walked;
}

bool cProtocolEntityNav::WalkPad(const sDB2Fragment& fragment, uint32_t base, uint32_t extent)
{
    // Saturating, so that an absurd size leads to the payload's end and never back into it.
    uint64_t size = 0;
    if (fragment.kind == eDB2FragmentKind::FixedPad)
    {
        size = fragment.reference;
    }
    else if (fragment.kind == eDB2FragmentKind::Align)
    {
        if (extent % 8 == 0)
            return true;
        size = extent + (8 - extent % 8);
    }
    else
    {
        int64_t value = 0;
        if (!fragment.IsPadByField() || !GetFieldValue(fragment.reference, value))
            return false;
        size = Saturated(static_cast<uint64_t>(value)) *
               (fragment.kind == eDB2FragmentKind::PadBytesByField ? 8 : 1);
    }

    if (size >= extent)
        SetBitPosition(static_cast<uint32_t>(Saturated(base + size)));
    return true;
}

bool cProtocolEntityNav::GetOperands(const sDB2Specifier& specifier, int64_t& value, int64_t& operand) const
{
    operand = specifier.operand;
    return GetFieldValue(specifier.fieldId, value) &&
           (!specifier.operandIsField || GetFieldValue(specifier.GetOperandFieldId(), operand));
}

// The count or length in the one field that the fragment's specifier names.
bool cProtocolEntityNav::GetNamedValue(const sDB2Fragment& fragment, int64_t& value) const
{
    const uint32_t* fieldId = Lookup(m_database.GetSpecifierCaches().numbers, &fragment);
    return fieldId && GetFieldValue(*fieldId, value) && value >= 0;
}

bool cProtocolEntityNav::EvaluateCondition(const sDB2Fragment& fragment, bool& result) const
{
    const sDB2Specifier* condition = Lookup(m_database.GetSpecifierCaches().conditions, &fragment);
    if (!condition)
        return false;

    // A condition on a field that was itself absent is false, not a failure.
    int64_t value = 0;
    int64_t operand = 0;
    result = GetOperands(*condition, value, operand) &&
             CompareValues(eDB2ConditionOp{condition->op}, value, operand);
    return true;
}

bool cProtocolEntityNav::GetArrayCount(const sDB2Fragment& fragment, sElements& elements) const
{
    const sDB2SpecifierCaches& caches = m_database.GetSpecifierCaches();
    elements = {};
    switch (fragment.modifier)
    {
    case eDB2ModifierType::FixedArray: {
        const uint32_t* count = Lookup(caches.numbers, &fragment);
        elements.count = count ? *count : 0;
        return count != nullptr;
    }
    case eDB2ModifierType::FieldArray:
        return GetNamedValue(fragment, elements.count);
    case eDB2ModifierType::RangeArray: {
        const FieldIdPair* range = Lookup(caches.pairs, &fragment);
        int64_t last = 0;
        if (!range || !GetFieldValue(range->first, elements.start) || !GetFieldValue(range->second, last) ||
            last < elements.start)
            return false;
        const uint64_t distance = static_cast<uint64_t>(last) - static_cast<uint64_t>(elements.start);
        elements.count = static_cast<int64_t>(distance + 1);
        return distance < INT64_MAX;
    }
    case eDB2ModifierType::ExpressionArray: {
        const sDB2Specifier* expression = Lookup(caches.expressions, &fragment);
        int64_t value = 0;
        int64_t operand = 0;
        return expression && GetOperands(*expression, value, operand) &&
               ComputeCount(eDB2CountOp{expression->op}, value, operand, elements.count) &&
               elements.count >= 0;
    }
    default:
        return false;
    }
}

bool cProtocolEntityNav::GetStringSize(const sDB2Fragment& fragment, sDB2Field& field) const
{
    int64_t length = 0;
    if (!fragment.CanSizeString(field) || !GetNamedValue(fragment, length) || length > UINT32_MAX)
        return false;

    const int64_t characterBits = field.IsPlain(eDB2FieldType::WideString) ? 16 : 8;
    const int64_t bits = length * (fragment.modifier == eDB2ModifierType::StringBits    ? 1
                                   : fragment.modifier == eDB2ModifierType::StringBytes ? 8
                                                                                        : characterBits);
    if (bits > UINT32_MAX || bits % characterBits != 0)
        return false;
    field.size = static_cast<uint32_t>(bits);
    return true;
}

void cProtocolEntityNav::AppendName(std::wstring& name, std::wstring_view part) const
{
    if (!m_buildNames || part.empty())
        return;
    if (!name.empty())
        name += L'.';
    name += part;
}

std::wstring cProtocolEntityNav::GetQualifiedName(std::wstring_view relative) const
{
    if (m_entity.name.empty())
        return {};
    return std::wstring(m_entity.name).append(L".").append(relative);
}

std::wstring cProtocolEntityNav::GetRelativeName(std::wstring_view full) const
{
    if (m_entity.name.empty() || !full.starts_with(m_entity.name))
        return {};
    const size_t dot = full.find(L'.');
    return std::wstring(dot == full.npos ? full : full.substr(dot + 1));
}
