#pragma once

#include "Rows.h"
#include "StatusLog.h"
#include "Text.h"
#include "TextFile.h"

#include <memory>

// A row together with the line that its texts point into.
template <typename Row>
struct sStoredRow : Row
{
    std::unique_ptr<const std::wstring> line;
};

template <typename Row>
using DB2Table = std::map<decltype(Row().GetKey()), sStoredRow<Row>>;

struct sTableInfo
{
    const wchar_t* label;
    uint16_t resourceId;
    const wchar_t* fileName;
};

template <typename Row>
inline constexpr sTableInfo kTableInfo{};
template <>
inline constexpr sTableInfo kTableInfo<sDB2Field>{L"Field", 130, L"Field.txt"};
template <>
inline constexpr sTableInfo kTableInfo<sDB2Fragment>{L"Struct", 131, L"Struct.txt"};
template <>
inline constexpr sTableInfo kTableInfo<sDB2Entity>{L"Entity", 132, L"Entity.txt"};
template <>
inline constexpr sTableInfo kTableInfo<sDB2Enum>{L"Enum", 133, L"Enum.txt"};
template <>
inline constexpr sTableInfo kTableInfo<sDB2EnumEntry>{L"Enum Entry", 134, L"EnumEntry.txt"};

// Every message begins with the label of the table concerned.
template <typename Row, typename... Arguments>
void ReportProblem(cDB2StatusLog& log, eDB2StatusLevel level, const wchar_t* format, Arguments... arguments)
{
    log.Log(Format(format, kTableInfo<Row>.label, arguments...), level);
}

// Adds every good row, a later one replacing an earlier one of the same key. False when the text could not be
// read or a row was refused.
template <typename Key, typename Row>
bool LoadTable(cDB2TextFile text, std::map<Key, sStoredRow<Row>>& table, cDB2StatusLog& log)
{
    bool clean = text.IsValid();
    std::wstring line;
    for (unsigned number = 0; text.ReadLine(line); ++number)
    {
        if (line.empty())
            continue;

        sStoredRow<Row> row;
        row.line = std::make_unique<const std::wstring>(line);
        if (!row.Parse(*row.line))
        {
            ReportProblem<Row>(log, DB2_ERROR, L"DB [%s] Parsing error, line %u (%s)", number, line.c_str());
            clean = false;
        }
        else if (const Key key = row.GetKey(); !table.insert_or_assign(key, std::move(row)).second)
        {
            ReportProblem<Row>(log, DB2_WARNING, L"DB [%s] Duplicate key, line %u (%s)", number,
                               line.c_str());
        }
    }
    return clean;
}

template <typename Key, typename Row>
bool LoadTableFromFile(const std::wstring& path, std::map<Key, sStoredRow<Row>>& table, cDB2StatusLog& log)
{
    if (!path.empty())
        return LoadTable(cDB2TextFile(path), table, log);
    ReportProblem<Row>(log, DB2_ERROR, L"DB [%s] Invalid file name");
    return false;
}

template <typename Key, typename Row>
bool LoadTableFromResource(HMODULE module, const wchar_t* type, std::map<Key, sStoredRow<Row>>& table,
                           cDB2StatusLog& log)
{
    return LoadTable(cDB2TextFile(module, type, kTableInfo<Row>.resourceId), table, log);
}

// Null when the map has no such key.
template <typename Map>
const typename Map::mapped_type* Lookup(const Map& map, const typename Map::key_type& key)
{
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}
