#pragma once

#include "CoreDatabase.h"
#include "TestFiles.h"

#include <algorithm>

// Keeps each message as "<level> <text>".
struct cRecordingLog final : cDB2StatusLog
{
    void Log(const std::wstring& text, eDB2StatusLevel level) override
    {
        messages.push_back(std::to_string(level) + ' ' + ToNarrow(text, CP_UTF8));
    }
    void Log(const wchar_t* text, eDB2StatusLevel level) override { Log(std::wstring(text), level); }

    std::vector<std::string> messages;
};

// Five table texts. An apostrophe stands for a double quote.
struct sTables
{
    std::string fields{}, structs{}, entities{}, enums{}, enumEntries{};

    void WriteTo(const fs::path& folder) const
    {
        for (auto [name, text] : {std::pair{"Field.txt", fields},
                                  {"Struct.txt", structs},
                                  {"Entity.txt", entities},
                                  {"Enum.txt", enums},
                                  {"EnumEntry.txt", enumEntries}})
        {
            std::ranges::replace(text, '\'', '"');
            WriteWholeFile(folder / name, text + '\n');
        }
    }

    bool LoadInto(cCoreDatabase& database) const
    {
        const cScratchFolder folder;
        WriteTo(folder.Path());
        return database.LoadFromFolder(folder.Path());
    }
};
