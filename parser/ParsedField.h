#pragma once

#include "BitReader.h"
#include "CoreDatabase.h"

// One decoded field instance.
struct sParsedField
{
    // Not defaulted, which would have the list zero each whole record before the initialisers below run.
    sParsedField() {}

    // Fills a new record from the reader's position and advances the reader; gives `ok`.
    bool Decode(const cCoreDatabase& database, const sDB2Field& definition, const std::wstring& fullName,
                sBitReader& reader, bool formatText);

    // The value as a number for counts and conditions; none for a string, a float or 2^63 and above.
    std::optional<int64_t> GetInteger() const;

    sDB2Field field; // for a string, its size is what the string used up
    uint32_t bitOffset = 0;
    uint64_t value = 0; // at the width of its type, never sign-extended beyond it; 0 for a string
    std::wstring text;  // always for a string; for a number only on request
    std::wstring name;
    bool ok = false;

private:
    bool ReadPlain(sBitReader& reader);
    template <typename T>
    bool ReadNumber(sBitReader& reader);
    bool ReadCharString(uint32_t width, uint32_t count, sBitReader& reader);
    bool ReadUtf8String(uint32_t length, sBitReader& reader);
    std::wstring FormatNumber() const;
};

using ParsedFields = std::vector<sParsedField>;

// Finds records by field id, each search going on from the last. The index may be set by hand.
struct sParsedFieldCursor
{
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    // kNone when no record from the index on has that id. After that, and after finding the last record, the
    // next search starts over.
    uint32_t FindNext(uint32_t fieldId);

    const ParsedFields* records;
    uint32_t index = kNone;
};
