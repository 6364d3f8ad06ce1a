#include "TraceCapture.h"

#include <gmock/gmock.h>

#include <regex>

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

namespace
{
struct Trace : testing::Test, cTraceCapture
{
    static bool Emits(int category, int level)
    {
        TBDReport(eTBDCategory{category}, eTBDLevel{level}, L"probe");
        const auto lines = TakeLines();
        return !lines.empty() && lines.back().ends_with("probe\r\n");
    }
};

TEST_F(Trace, IsSilentUnlessInitialised)
{
    TBDShutdown();
    EXPECT_FALSE(Emits(TBDCT_INTERNAL, TBDOL_NONE));
    EXPECT_FALSE(TBDAssert(false, "", "", 1));
    TBDApplyRegistryOverrides();
    CheckLogFile();
    EXPECT_THAT(TakeLines(), IsEmpty());
}

TEST_F(Trace, WritesHeaderMarkAndMessage)
{
    Set(L"OutputThreadID", 1);
    Set(L"OutputTickCount", 1);
    for (int level = 0; level <= 4; ++level)
        TBDReport(TBDCT_INTERNAL, eTBDLevel{level}, L"%s %i", L"text", 5);

    const auto lines = TakeLines();
    ASSERT_THAT(lines, ElementsAre(EndsWith(" t :   text 5\r\n"), EndsWith(" i :   text 5\r\n"),
                                   EndsWith(" h : text 5\r\n"), EndsWith(" E :   text 5\r\n"),
                                   EndsWith(" ? : text 5\r\n")));
    const std::regex header(
        R"(^DazaZovIvera \d\d:\d\d:\d\d\.\d{3} \d+\.\d{6} 0x[0-9a-f]{8}TC 0x[0-9a-f]{8} :  t)");
    EXPECT_TRUE(std::regex_search(lines[0], header)) << lines[0];
}

TEST_F(Trace, CutsALongLineAndDropsAnOverlongMessage)
{
    TBDReport(TBDCT_INTERNAL, TBDOL_NONE, L"%s", std::wstring(1023, L'x').c_str());
    TBDReport(TBDCT_INTERNAL, TBDOL_NONE, L"%s", std::wstring(1024, L'x').c_str());
    TBDReport(TBDCT_INTERNAL, TBDOL_NONE, nullptr);
    EXPECT_THAT(TakeLines(), ElementsAre(testing::AllOf(testing::SizeIs(1023), EndsWith("xxx")),
                                         EndsWith(" E :   \r\n"), EndsWith(" E :   \r\n")));
}

TEST_F(Trace, FiltersByCategoryAndLevelAsTheRegistrySays)
{
    EXPECT_FALSE(Emits(TBCT_READ, TBDOL_NONE));
    SetRegistryValue(HKEY_LOCAL_MACHINE, firstKey, L"TBCT_READ", 1);
    Set(L"TraceLevel", L"TRACE");
    EXPECT_TRUE(Emits(TBCT_READ, TBDOL_NONE));
    EXPECT_FALSE(Emits(TBCT_READ, TBDOL_ERROR));
    for (const int category : {-1, 0, 1, 7})
        EXPECT_FALSE(Emits(category, TBDOL_NONE));

    Set(L"TraceLevelFile", L"tbdol_information");
    EXPECT_TRUE(Emits(TBCT_READ, TBDOL_INFORMATION));
    EXPECT_FALSE(Emits(TBCT_READ, TBDOL_TRACE));

    // The user's value hides the machine's, and the second key overrides the first.
    Set(L"TBCT_READ", 0);
    EXPECT_FALSE(Emits(TBCT_READ, TBDOL_NONE));
    SetRegistryValue(HKEY_LOCAL_MACHINE, secondKey, L"TBCT_READ", 1);
    TBDApplyRegistryOverrides();
    EXPECT_TRUE(Emits(TBCT_READ, TBDOL_NONE));

    Set(L"OutputToDebug", L"0"); // two bytes are no DWORD
    EXPECT_TRUE(Emits(TBDCT_INTERNAL, TBDOL_TRACE));
    Set(L"OutputToDebug", 0);
    EXPECT_FALSE(Emits(TBDCT_INTERNAL, TBDOL_TRACE));
}

TEST_F(Trace, ReportsForbiddenOverridesAndFailedAssertions)
{
    Set(L"OutputToFile", 0);
    EXPECT_TRUE(TBDAssert(true, "fine", "file.cpp", 1));
    Set(L"OutputToFile", 1);
    Set(L"OutputDateTimeInHeader", 0);
    EXPECT_FALSE(TBDAssert(false, "a < b", "file.cpp", 12));
    EXPECT_FALSE(TBDFormatTimeStamp(nullptr));
    EXPECT_THAT(TakeLines(),
                ElementsAre(HasSubstr("\"OutputToFile\" can NOT be enabled"),
                            HasSubstr("\"OutputDateTimeInHeader\" can NOT be enabled or disabled"),
                            EndsWith("TBD : ASSERT FAILURE in \"file.cpp\" at line 12 : a < b\r\n"),
                            EndsWith(" : psBuffer != NULL\r\n")));
}

TEST_F(Trace, RotatesTheLogAtItsLimitOverAReadOnlyBackup)
{
    const fs::path backup = folder.Path() / "trace.log_BACKUP";
    WriteWholeFile(backup, "old");
    SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_READONLY);
    WriteWholeFile(logFile, "12345");

    for (const int limit : {6, 0, -1})
    {
        Set(L"MaxLogSize", limit);
        Emits(TBDCT_INTERNAL, TBDOL_NONE);
        EXPECT_EQ(ReadWholeFile(logFile), "12345");
    }
    Set(L"MaxLogSize", 5);
    Emits(TBDCT_INTERNAL, TBDOL_NONE);
    EXPECT_EQ(ReadWholeFile(logFile), "");
    EXPECT_EQ(ReadWholeFile(backup), "12345");
}
} // namespace
