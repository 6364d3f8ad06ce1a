#include "Rows.h"

#include "Text.h"
#include "TextParsing.h"

#include <algorithm>

namespace
{
// The columns of a row. An optional column that is missing reads as -1 or false.
class cColumns
{
public:
    explicit cColumns(std::wstring_view row) : m_columns(Tokenize(row.substr(0, row.find(L'\0')), L"^")) {}

    bool Has(size_t column) const { return column < m_columns.size(); }
    std::wstring_view Raw(size_t column) const { return Has(column) ? m_columns[column] : L""; }
    std::optional<std::wstring_view> Text(size_t column) const { return Unquote(Raw(column)); }
    uint32_t Unsigned(size_t column) const { return LenientUnsigned(Raw(column)); }
    int32_t Signed(size_t column) const { return Has(column) ? LenientSigned(Raw(column)) : -1; }
    bool Flag(size_t column) const { return LenientFlag(Raw(column)); }

private:
    std::vector<std::wstring_view> m_columns;
};

template <typename T>
bool InRange(T value, T first, T last)
{
    return value >= first && value <= last;
}

bool SizeSuitsType(uint32_t size, eDB2FieldType type)
{
    using enum eDB2FieldType;
    switch (type)
    {
    case Int8:
    case UInt8:
        return InRange(size, 1u, 8u);
    case Int16:
    case UInt16:
        return InRange(size, 1u, 16u);
    case Int32:
    case UInt32:
    case Float32:
        return InRange(size, 1u, 32u);
    case Boolean:
    case Int64:
    case UInt64:
    case Float64:
        return InRange(size, 1u, 64u);
    case AnsiString:
    case Utf8String:
        return size != 0 && size % 8 == 0;
    case WideString:
        return size != 0 && size % 16 == 0;
    case TerminatedAnsiString:
    case TerminatedWideString:
    case TerminatedUtf8String:
        return true;
    }
    return false;
}
} // namespace

bool sDB2Field::Parse(std::wstring_view row)
{
    enum : size_t
    {
        Id,
        Name,
        Size,
        Class,
        Type,
        Hex,
        ExtraId,
        Flag
    };
    const cColumns columns(row);
    const auto text = columns.Text(Name);
    if (!columns.Has(Hex) || !text)
        return false;

    id = columns.Unsigned(Id);
    name = *text;
    size = columns.Unsigned(Size);
    fieldClass = eDB2FieldClass{columns.Signed(Class)};
    type = columns.Unsigned(Type);
    hex = columns.Flag(Hex);
    extraId = columns.Signed(ExtraId);
    flag = columns.Flag(Flag);
    return IsValid();
}

bool sDB2Field::IsValid() const
{
    const bool sized = IsEnum() ? InRange(size, 1u, 32u)
                                : fieldClass == eDB2FieldClass::Plain && SizeSuitsType(size, GetType());
    return sized && extraId >= -1 && !name.empty() && name.find_first_of(L"^,") == std::wstring_view::npos;
}

bool sDB2Enum::Parse(std::wstring_view row)
{
    enum : size_t
    {
        Id,
        Name,
        ExtraId,
        Flag
    };
    const cColumns columns(row);
    const auto text = columns.Text(Name);
    if (!columns.Has(Flag) || !text)
        return false;

    id = columns.Unsigned(Id);
    name = *text;
    flag = columns.Flag(Flag);
    if (!columns.Raw(ExtraId).starts_with(L'"'))
        extraId = columns.Signed(ExtraId);
    return !name.empty() && extraId >= -1;
}

bool sDB2EnumEntry::Parse(std::wstring_view row)
{
    enum : size_t
    {
        EnumId,
        Value,
        Name,
        ExtraId
    };
    const cColumns columns(row);
    const auto text = columns.Text(Name);
    if (!text)
        return false;

    enumId = columns.Unsigned(EnumId);
    name = *text;
    if (!ParseInt32(columns.Raw(Value), value))
        value = -1;
    hex = HasHexPrefix(columns.Raw(Value));
    extraId = columns.Signed(ExtraId);
    return !name.empty() && extraId >= -1;
}

bool sDB2Fragment::Parse(std::wstring_view row)
{
    enum : size_t
    {
        StructId,
        Index,
        Kind,
        Reference,
        Name,
        Offset,
        Modifier,
        Specifier
    };
    const cColumns columns(row);
    const auto specifierText = columns.Text(Specifier);
    const auto nameText = columns.Text(Name);
    if (!specifierText || !nameText)
        return false;

    structId = columns.Unsigned(StructId);
    index = columns.Unsigned(Index);
    kind = eDB2FragmentKind{columns.Signed(Kind)};
    reference = columns.Unsigned(Reference);
    name = *nameText;
    offset = columns.Signed(Offset);
    modifier = eDB2ModifierType{columns.Signed(Modifier)};
    specifier = *specifierText;
    return IsValid();
}

bool sDB2Fragment::IsValid() const
{
    using enum eDB2ModifierType;
    if (!InRange(kind, eDB2FragmentKind::Field, eDB2FragmentKind::LittleEndian) ||
        !InRange(modifier, None, StringCharacters))
        return false;
    if ((IsByteOrderMarker() && index != 0) || (kind == eDB2FragmentKind::FixedPad && reference == 0))
        return false;
    if (HasStringLength() && kind != eDB2FragmentKind::Field)
        return false;
    return modifier == Ignored3 || modifier == Ignored4 || specifier.empty() == (modifier == None);
}

bool sDB2Fragment::IsArray() const
{
    using enum eDB2ModifierType;
    return modifier == FixedArray || modifier == FieldArray || modifier == RangeArray ||
           modifier == ExpressionArray;
}

bool sDB2Fragment::HasStringLength() const
{
    return InRange(modifier, eDB2ModifierType::StringBits, eDB2ModifierType::StringCharacters);
}

bool sDB2Fragment::IsPadByField() const
{
    return kind == eDB2FragmentKind::PadBitsByField || kind == eDB2FragmentKind::PadBytesByField;
}

bool sDB2Fragment::IsByteOrderMarker() const
{
    return kind == eDB2FragmentKind::BigEndian || kind == eDB2FragmentKind::LittleEndian;
}

bool sDB2Fragment::CanSizeString(const sDB2Field& field) const
{
    // A count of UTF-8 characters says nothing of their bytes.
    return field.IsPlain(eDB2FieldType::AnsiString) || field.IsPlain(eDB2FieldType::WideString) ||
           (field.IsPlain(eDB2FieldType::Utf8String) && modifier != eDB2ModifierType::StringCharacters);
}

bool sDB2Entity::Parse(std::wstring_view row)
{
    enum : size_t
    {
        Kind,
        Numbers,
        Name,
        StructId,
        ExtraId,
        Flag,
        Extra
    };
    const cColumns columns(row);
    const auto text = columns.Text(Name);
    if (!columns.Has(StructId) || !text)
        return false;

    name = *text;
    kind = eDB2EntityKind{columns.Signed(Kind)};
    key.push_back(static_cast<uint32_t>(kind));
    ParseIdList(L",", columns.Raw(Numbers), key, false);
    structId = columns.Signed(StructId);
    extraId = columns.Signed(ExtraId);
    flag = columns.Flag(Flag);
    extra = columns.Signed(Extra);
    return IsValid();
}

bool sDB2Entity::IsValid() const
{
    // Tables may hold these kinds too, although no frame is ever keyed with one.
    constexpr eDB2EntityKind kFirstForeignKind{30};
    constexpr eDB2EntityKind kLastForeignKind{68};

    const bool knownKind =
        InRange(kind, eDB2EntityKind::Request, eDB2EntityKind::SubsystemV2DelayedResponse) ||
        InRange(kind, kFirstForeignKind, kLastForeignKind);
    return knownKind && key.size() >= 2 && key[0] == static_cast<uint32_t>(kind) && structId >= kNoPayload &&
           extraId >= -1 && !name.empty();
}

bool LessByNameNoCase::operator()(std::wstring_view a, std::wstring_view b) const
{
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c; };
    return std::ranges::lexicographical_compare(a, b, {}, fold, fold);
}
