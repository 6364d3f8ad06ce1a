#include "TestTables.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
struct Database : testing::Test
{
    // Struct 1 is the payload of entity 1,1 and begins with field 1; entity 1,2 is sound whatever follows.
    bool LoadStruct(const std::string& moreFragments)
    {
        log.messages.clear();
        return sTables{.fields = "1^'n'^8^0^2^0\n2^'m'^8^0^2^0\n3^'utf8'^8^0^15^0\n4^'enum'^8^1^9^0",
                       .structs = "1^0^0^1^''^-1^0^''\n99^0^0^1^''^-1^0^''\n" + moreFragments,
                       .entities = "1^1^'tested'^1\n1^2^'sound'^99"}
            .LoadInto(database);
    }

    cRecordingLog log;
    cCoreDatabase database{log};
};

TEST_F(Database, TheBuiltInTablesLoadWithoutAMessage)
{
    EXPECT_TRUE(database.LoadFromResources(GetModuleHandleW(nullptr), L"PRMXDB"));
    for (const auto& [name, key] : database.GetEntitiesByName())
        EXPECT_NE(database.GetNavTree(key), nullptr);
    EXPECT_EQ(database.GetEntitiesByName().at(L"call manager/state info response"), (EntityKey{3, 15, 0}));

    EXPECT_TRUE(database.LoadFromResources(GetModuleHandleW(nullptr), L"NVDB"));
    EXPECT_THAT(database.GetFields(), IsEmpty());
    EXPECT_FALSE(database.LoadFromResources(GetModuleHandleW(nullptr), L"MISSING"));
    EXPECT_THAT(log.messages, IsEmpty());
}

TEST_F(Database, ClearLeavesNothingThatPointsIntoTheTables)
{
    ASSERT_TRUE(database.LoadFromResources(GetModuleHandleW(nullptr), L"PRMXDB"));
    ASSERT_NE(database.GetNavTree({1, 99}), nullptr);
    ASSERT_FALSE(database.GetEnumsByName().empty());
    database.Clear();

    EXPECT_EQ(database.GetNavTree({1, 99}), nullptr);
    EXPECT_TRUE(database.GetEntitiesByName().empty());
    EXPECT_TRUE(database.GetEnumsByName().empty());
    EXPECT_TRUE(database.GetSpecifierCaches().conditions.empty());
}

TEST_F(Database, ReportsRefusedAndRepeatedRowsByLineAndKeepsTheRest)
{
    EXPECT_TRUE((sTables{.fields = "1^'old'^8^0^2^0\n\r\n1^'new'^8^0^2^0"}.LoadInto(database)));
    EXPECT_EQ(database.GetFields().at(1).name, L"new");
    EXPECT_FALSE((sTables{"x\n2^'kept'^8^0^2^0", "\n^", " ", "\n\n%s", "y"}.LoadInto(database)));
    EXPECT_EQ(database.GetFields().size(), 1u);
    EXPECT_EQ(database.GetFields().at(2).name, L"kept");

    DB2Table<sDB2EnumEntry> table;
    EXPECT_FALSE(LoadTableFromFile(L"", table, log));
    EXPECT_THAT(
        log.messages,
        ElementsAre("1 DB [Field] Duplicate key, line 2 (1^\"new\"^8^0^2^0)",
                    "2 DB [Enum] Parsing error, line 2 (%s)", "2 DB [Enum Entry] Parsing error, line 0 (y)",
                    "2 DB [Field] Parsing error, line 0 (x)", "2 DB [Struct] Parsing error, line 1 (^)",
                    "2 DB [Entity] Parsing error, line 0 ( )", "2 DB [Enum Entry] Invalid file name"));
}

TEST_F(Database, FallsBackToTheCurrentFolderAndGoesOnWithoutAMissingTable)
{
    const cScratchFolder folder;
    sTables{.entities = "1^1^'found'^-1"}.WriteTo(folder.Path());
    fs::remove(folder.Path() / "Enum.txt");
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());

    for (const wchar_t* notAFolder : {L"", L"C:\\no\\such", L"Field.txt"})
    {
        EXPECT_FALSE(database.LoadFromFolder(notAFolder));
        EXPECT_NE(database.GetNavTree({1, 1}), nullptr);
    }
    EXPECT_THAT(log.messages, IsEmpty());
    fs::current_path(previous);
}

TEST_F(Database, IndexesNamesOnceAndNamesEnumValues)
{
    EXPECT_FALSE((sTables{.entities = "1^1^'Name'^-1\n1^2^'nAME'^-1",
                          .enums = "1^'E'^-1^0\n2^'E'^-1^0\n3^'E'^-1^0\n4^'e'^-1^0",
                          .enumEntries = "1^1^'one'\n1^-1^'minus'\n2^0^'x'\n4^0^'x'\n7^0^'x'\n7^1^'y'"}
                      .LoadInto(database)));
    EXPECT_THAT(log.messages,
                ElementsAre("2 DB [Enum] Duplicate enum (by name) detected 'E'",
                            "2 DB [Enum] Missing enum ID detected 7",
                            "2 DB [Entity] Duplicate protocol entity (by name) detected 'nAME'"));
    EXPECT_EQ(database.GetEnumsByName().at(L"E").entries.size(), 2u);
    EXPECT_NE(database.GetNavTree({1, 2}), nullptr);
    EXPECT_EQ(database.GetEnumEntryName(1, -1, true), L"minus");
    EXPECT_EQ(database.GetEnumEntryName(2, -1, false), L"-1");
    EXPECT_EQ(database.GetEnumEntryName(2, -1, true), L"0xFFFFFFFF");
}

TEST_F(Database, AnUnsoundStructCostsOnlyItsEntitysPayload)
{
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"1^1^1^1^''^-1^0^''", {"Max depth exceeded, possible loop, struct ID 1"}},
        {"1^1^1^2^''^-1^0^''\n2^1^0^1^''^-1^0^''", {"Missing initial fragment, struct ID 2"}},
        {"1^1^0^7^''^-1^9^'1'", {"Invalid field, struct ID 1, ID 7"}},
        {"1^1^4^2^''^-1^0^''", {"Invalid pad, struct ID 1, field ID 2"}},
        {"1^1^0^2^''^-1^9^'1'", {"Invalid string modifier, struct ID 1, ID 2"}},
        {"1^1^0^3^''^-1^10^'1'", {"Invalid string modifier, struct ID 1, ID 3"}},
        {"1^1^0^3^''^-1^9^'0x3'", {"Invalid modifier specifier, struct ID 1, ID 3"}},
        {"1^1^0^2^''^-1^2^'2'", {"Invalid modifier specifier, struct ID 1, ID 2"}},
        {"1^1^0^2^''^-1^6^'2 1'", {"Invalid array specifier, struct ID 1, IDs 2 1"}},
        {"1^1^0^2^''^-1^5^'2 = 1'", {"Invalid optional specifier, struct ID 1, unknown field ID 2/2 = 1"}},
        {"1^1^0^2^''^-1^6^'1'", {"Invalid array specifier, struct ID 1, 1"}},
        {"1^1^0^2^''^-1^6^'1 2'", {"Invalid array specifier, struct ID 1, IDs 1 2"}},
        {"1^1^0^2^''^-1^7^'1 = 2'", {"Invalid array specifier, struct ID 1, 1 = 2"}},
        {"1^1^0^2^''^-1^7^'1 f+ 2'", {"Invalid array specifier, struct ID 1, unknown field ID 2/1 f+ 2"}},
        {"1^1^0^2^''^-1^5^'1 + 2'", {"Invalid optional specifier, struct ID 1, 1 + 2"}},
        {"1^1^0^1^''^-1^5^'2 f= 3'",
         {"Invalid optional specifier, struct ID 1, unknown field ID 2/2 f= 3",
          "Invalid optional specifier, struct ID 1, unknown field ID 3/2 f= 3"}},
    };
    for (auto [fragments, messages] : cases)
    {
        EXPECT_FALSE(LoadStruct(fragments));
        messages.push_back("Invalid struct, ID 1");
        for (std::string& message : messages)
            message.insert(0, "2 DB [Struct] ");
        EXPECT_EQ(log.messages, messages);
        EXPECT_EQ(database.GetNavTree({1, 1})->GetFirstNode(), nullptr);
        EXPECT_NE(database.GetNavTree({1, 2})->GetFirstNode(), nullptr);
    }

    EXPECT_TRUE(LoadStruct("1^1^0^4^''^-1^0^''"));
    EXPECT_THAT(log.messages, ElementsAre("1 DB [Field] Invalid enumeration ID, field ID 4, enum ID 9"));
}

TEST_F(Database, OneFaultInTheIndexesOrAFieldOfAnotherEntityFailsTheLoad)
{
    const std::pair<sTables, const char*> cases[] = {
        {{.enumEntries = "7^0^'x'"}, "Missing enum ID"},
        {{.entities = "1^1^'same'^-1\n1^2^'same'^-1"}, "Duplicate protocol entity"},
        {{.fields = "1^'n'^8^0^2^0\n2^'m'^8^0^2^0",
          .structs = "1^0^0^1^''^-1^0^''\n2^0^0^2^''^-1^2^'1'",
          .entities = "1^1^'has the count'^1\n1^2^'uses it'^2"},
         "Invalid modifier specifier, struct ID 2"},
    };
    for (const auto& [tables, message] : cases)
    {
        log.messages.clear();
        EXPECT_FALSE(tables.LoadInto(database)) << message;
        EXPECT_THAT(log.messages, testing::Contains(testing::HasSubstr(message)));
    }
}

TEST_F(Database, StructsNestThirtyTwoDeepAndNoDeeper)
{
    for (const int levels : {32, 33})
    {
        std::string chain;
        for (int id = 1; id < levels; ++id)
            chain +=
                ToNarrow(Format(L"%d^1^1^%d^''^-1^0^''\n%d^0^0^1^''^-1^0^''\n", id, id + 1, id + 1), CP_ACP);
        EXPECT_EQ(LoadStruct(chain), levels == 32);
    }
}

TEST_F(Database, ATreeLinksItsFragmentsAndHasASlotForEachFieldReferredTo)
{
    ASSERT_TRUE(
        LoadStruct("1^1^1^2^''^-1^0^''\n1^5^1^2^''^-1^5^'1 f< 2'\n2^0^0^2^''^-1^0^''\n2^1^0^3^''^-1^1^'3'"));
    const cDB2NavTree* tree = database.GetNavTree({1, 1});
    const sDB2NavNode* first = tree->GetFirstNode();
    const sDB2NavNode* nested = first->nextSibling;
    const sDB2NavNode* again = nested->nextSibling;

    EXPECT_EQ(first->field->name, L"n");
    EXPECT_EQ(again->fragment->index, 5u);
    EXPECT_EQ(again->nextSibling, nullptr);
    EXPECT_NE(nested->firstChild, again->firstChild);
    EXPECT_EQ(again->firstChild->nextSibling->field->name, L"utf8");
    EXPECT_THAT(tree->CopyFieldValueMap(), ElementsAre(testing::Key(1), testing::Key(2)));
}

TEST_F(Database, ThreadsThatRaceForTheTreesAllGetTheSameOnes)
{
    constexpr size_t kThreads = 8;
    for (int round = 0; round < 30; ++round)
    {
        ASSERT_TRUE(database.LoadFromResources(GetModuleHandleW(nullptr), L"PRMXDB"));
        std::vector<std::vector<const cDB2NavTree*>> seen(kThreads);
        std::atomic<size_t> ready = 0;
        {
            std::vector<std::jthread> threads;
            for (auto& trees : seen)
            {
                threads.emplace_back([&] {
                    for (++ready; ready < kThreads;)
                        std::this_thread::yield();
                    for (const auto& [name, key] : database.GetEntitiesByName())
                        trees.push_back(database.GetNavTree(key));
                });
            }
        }
        ASSERT_THAT(seen, testing::Each(seen[0]));
    }
}
} // namespace
