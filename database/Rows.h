#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

// The rows of the five tables (docs/tables.md). They are plain values whose texts are views into the line
// that Parse was given; a table keeps that line for as long as it keeps the row.

enum class eDB2FieldClass : int32_t
{
    NotSet = -1,
    Plain,
    UnsignedEnum,
    SignedEnum,
};

enum class eDB2FieldType : uint32_t
{
    Boolean,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    AnsiString,
    WideString,
    TerminatedAnsiString,
    TerminatedWideString,
    Float32,
    Float64,
    Utf8String,
    TerminatedUtf8String,
};

struct sDB2Field
{
    bool Parse(std::wstring_view row);
    bool IsValid() const;
    uint32_t GetKey() const { return id; }

    bool IsEnum() const
    {
        return fieldClass == eDB2FieldClass::UnsignedEnum || fieldClass == eDB2FieldClass::SignedEnum;
    }
    bool IsPlain(eDB2FieldType plainType) const
    {
        return fieldClass == eDB2FieldClass::Plain && GetType() == plainType;
    }
    eDB2FieldType GetType() const { return static_cast<eDB2FieldType>(type); }

    uint32_t id = 0;
    uint32_t size = 0; // in bits
    eDB2FieldClass fieldClass = eDB2FieldClass::NotSet;
    uint32_t type = 0; // an eDB2FieldType, or the id of the enumeration
    bool hex = false;
    bool flag = false;
    int32_t extraId = -1;
    std::wstring_view name;
};

struct sDB2Enum
{
    bool Parse(std::wstring_view row);
    uint32_t GetKey() const { return id; }

    uint32_t id = 0;
    bool flag = false;
    int32_t extraId = -1;
    std::wstring_view name;
};

struct sDB2EnumEntry
{
    bool Parse(std::wstring_view row);
    std::pair<uint32_t, int32_t> GetKey() const { return {enumId, value}; }

    uint32_t enumId = 0;
    int32_t value = -1;
    bool hex = false;
    std::wstring_view name;
    int32_t extraId = -1;
};

struct sDB2EnumIndex
{
    uint32_t enumId;
    std::map<int32_t, std::wstring_view> entries;
};

// The comments say what a fragment's reference is.
enum class eDB2FragmentKind : int32_t
{
    NotSet = -1,
    Field,           // a field id
    Struct,          // a struct id
    FixedPad,        // the size in bits, from the start of the struct
    PadBitsByField,  // the id of the field that gives that size
    PadBytesByField, // the same, in bytes
    Align,
    BigEndian,
    LittleEndian,
};

// The comments say what a fragment's specifier is.
enum class eDB2ModifierType : int32_t
{
    NotSet = -1,
    None,
    FixedArray, // the count
    FieldArray, // the id of the field that gives the count
    Ignored3,
    Ignored4,
    Optional,        // a condition
    RangeArray,      // the ids of the fields that give the first and the last index
    ExpressionArray, // a count expression
    StringBits,      // the id of the field that gives the length, for this and the next two
    StringBytes,
    StringCharacters,
};

struct sDB2Fragment
{
    static constexpr int32_t kNoOffset = -1;

    bool Parse(std::wstring_view row);
    bool IsValid() const;
    std::pair<uint32_t, uint32_t> GetKey() const { return {structId, index}; }

    bool IsArray() const;
    bool HasStringLength() const;
    bool IsPadByField() const;
    bool IsByteOrderMarker() const;

    // Whether this fragment's string-length modifier can be applied to the field.
    bool CanSizeString(const sDB2Field& field) const;

    uint32_t structId = 0;
    uint32_t index = 0;
    int32_t offset = 0; // in bits from the start of the struct
    eDB2FragmentKind kind = eDB2FragmentKind::NotSet;
    uint32_t reference = 0;
    eDB2ModifierType modifier = eDB2ModifierType::NotSet;
    std::wstring_view specifier;
    std::wstring_view name;
};

enum class eDB2EntityKind : int32_t
{
    NotSet = -1,
    Request = 0,
    Response = 1,
    SubsystemRequest = 2,
    SubsystemResponse = 3,
    Event = 4,
    Log = 5,
    NVItem = 6,
    DebugMessage = 8,
    SubsystemV2Request = 9,
    SubsystemV2ImmediateResponse = 10,
    SubsystemV2DelayedResponse = 11,
};

// The kind, then the numbers that identify a packet of that kind.
using EntityKey = std::vector<uint32_t>;

struct sDB2Entity
{
    static constexpr int32_t kNoPayload = -1;

    bool Parse(std::wstring_view row);
    bool IsValid() const;
    EntityKey GetKey() const { return key; }

    eDB2EntityKind kind = eDB2EntityKind::NotSet;
    EntityKey key;
    int32_t structId = kNoPayload;
    int32_t extraId = -1;
    bool flag = false;
    int32_t extra = -1;
    std::wstring_view name;
};

struct LessByName
{
    bool operator()(std::wstring_view a, std::wstring_view b) const { return a < b; }
};

// Folds A to Z only, whatever locale the host has set.
struct LessByNameNoCase
{
    bool operator()(std::wstring_view a, std::wstring_view b) const;
};
