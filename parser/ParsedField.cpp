#include "ParsedField.h"

namespace
{
using enum eDB2FieldType;

constexpr uint32_t kMaxStringBytes = 16640;

bool ReadBytes(sBitReader& reader, uint32_t count, std::string& bytes)
{
    for (uint8_t byte = 0; count != 0; --count)
    {
        if (reader.ReadUnsigned8(8, byte) != ERROR_SUCCESS)
            return false;
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}

// The characters up to and including the terminator, or to the payload's end when there is none.
uint32_t CountTerminated(sBitReader reader, uint32_t width)
{
    uint32_t count = 0;
    for (uint16_t character = 1; character != 0 && reader.Read(width * 8, character) == ERROR_SUCCESS;)
        ++count;
    return count;
}
} // namespace

bool sParsedField::Decode(const cCoreDatabase& database, const sDB2Field& definition,
                          const std::wstring& fullName, sBitReader& reader, bool formatText)
{
    field = definition;
    bitOffset = reader.position;
    if (!fullName.empty())
        name = fullName;

    if (field.IsEnum())
    {
        ok = field.fieldClass == eDB2FieldClass::SignedEnum ? ReadNumber<int32_t>(reader)
                                                            : ReadNumber<uint32_t>(reader);
        if (ok && formatText)
            text = database.GetEnumEntryName(field.type, static_cast<int32_t>(value), field.hex);
    }
    else if (field.fieldClass == eDB2FieldClass::Plain)
    {
        ok = ReadPlain(reader);
        if (ok && formatText && text.empty())
            text = FormatNumber();
    }
    return ok;
}

template <typename T>
bool sParsedField::ReadNumber(sBitReader& reader)
{
    T number = 0;
    const bool read = reader.Read(field.size, number) == ERROR_SUCCESS;
    value = static_cast<std::make_unsigned_t<T>>(number);
    return read;
}

bool sParsedField::ReadPlain(sBitReader& reader)
{
    switch (field.GetType())
    {
    case Boolean: {
        const bool read = ReadNumber<uint8_t>(reader);
        value = value != 0;
        return read;
    }
    case Int8:
        return ReadNumber<int8_t>(reader);
    case UInt8:
        return ReadNumber<uint8_t>(reader);
    case Int16:
        return ReadNumber<int16_t>(reader);
    case UInt16:
        return ReadNumber<uint16_t>(reader);
    case Int32:
        return ReadNumber<int32_t>(reader);
    case UInt32:
    case Float32:
        return ReadNumber<uint32_t>(reader);
    case Int64:
        return ReadNumber<int64_t>(reader);
    case UInt64:
    case Float64:
        return ReadNumber<uint64_t>(reader);
    case AnsiString:
        return ReadCharString(1, field.size / 8, reader);
    case WideString:
        return ReadCharString(2, field.size / 16, reader);
    case TerminatedAnsiString:
        return ReadCharString(1, CountTerminated(reader, 1), reader);
    case TerminatedWideString:
        return ReadCharString(2, CountTerminated(reader, 2), reader);
    case Utf8String:
        return ReadUtf8String(field.size / 8, reader);
    case TerminatedUtf8String:
        return ReadUtf8String(0, reader);
    }
    return false;
}

bool sParsedField::ReadCharString(uint32_t width, uint32_t count, sBitReader& reader)
{
    std::string bytes;
    if (count >= kMaxStringBytes / width || !ReadBytes(reader, count * width, bytes))
        return false;

    if (width == 1)
    {
        text = ToWide(bytes.c_str(), CP_THREAD_ACP);
    }
    else
    {
        text.resize(count);
        std::memcpy(text.data(), bytes.data(), bytes.size());
        text.resize(std::wcslen(text.c_str()));
    }
    field.size = reader.position - bitOffset;
    return true;
}

// A length of 0 reads up to the terminator, which must be there.
bool sParsedField::ReadUtf8String(uint32_t length, sBitReader& reader)
{
    const uint32_t count = length != 0 ? length : CountTerminated(reader, 1);
    std::string bytes;
    if (count > kMaxStringBytes || !ReadBytes(reader, count, bytes) ||
        (length == 0 && !bytes.ends_with('\0')))
        return false;

    text = ToWide(bytes.c_str(), CP_UTF8);
    field.size = reader.position - bitOffset;
    return true;
}

// Empty for a string.
std::wstring sParsedField::FormatNumber() const
{
    const auto low = static_cast<uint32_t>(value);
    switch (field.GetType())
    {
    case Boolean:
    case UInt8:
        return Format(field.hex ? L"0x%02X" : L"%u", low);
    case Int8:
        return field.hex ? Format(L"0x%02X", low) : Format(L"%d", static_cast<int8_t>(low));
    case Int16:
        return Format(field.hex ? L"0x%04hX" : L"%hd", low);
    case UInt16:
        return Format(field.hex ? L"0x%04hX" : L"%hu", low);
    case Int32:
        return Format(field.hex ? L"0x%08X" : L"%d", low);
    case UInt32:
        return Format(field.hex ? L"0x%08X" : L"%u", low);
    case Int64:
        return Format(field.hex ? L"0x%016I64X" : L"%I64d", value);
    case UInt64:
        return Format(field.hex ? L"0x%016I64X" : L"%I64u", value);
    case Float32:
        return field.hex ? Format(L"0x%04X", low) : Format(L"%f", double{std::bit_cast<float>(low)});
    case Float64:
        return field.hex ? Format(L"0x%016I64X", value) : Format(L"%f", std::bit_cast<double>(value));
    default:
        return {};
    }
}

std::optional<int64_t> sParsedField::GetInteger() const
{
    if (field.fieldClass == eDB2FieldClass::SignedEnum || field.IsPlain(Int32))
        return static_cast<int32_t>(value);
    if (field.IsPlain(Int16))
        return static_cast<int16_t>(value);
    if (field.IsPlain(Int8))
        return static_cast<int8_t>(value);
    if (field.IsEnum() || field.IsPlain(Int64) || (field.GetType() <= UInt64 && value <= INT64_MAX))
        return static_cast<int64_t>(value);
    return std::nullopt;
}

uint32_t sParsedFieldCursor::FindNext(uint32_t fieldId)
{
    const auto count = static_cast<uint32_t>(records->size());
    for (uint32_t i = index == kNone ? 0 : index; i < count; ++i)
    {
        if ((*records)[i].field.id == fieldId)
        {
            index = (i + 1) % count;
            return i;
        }
    }
    index = kNone;
    return kNone;
}
