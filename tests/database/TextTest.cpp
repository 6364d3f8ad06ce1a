#include "Text.h"
#include "TestFiles.h"
#include "TextFile.h"
#include "TextParsing.h"

#include <gmock/gmock.h>

using namespace std::string_literals;
using testing::ElementsAre;

namespace
{
using Lines = std::vector<std::wstring>;

cDB2TextFile FileOf(std::string_view bytes)
{
    const cScratchFolder folder;
    WriteWholeFile(folder.Path() / "table", bytes);
    return cDB2TextFile(folder.Path() / "table");
}

TEST(TextFile, GivesTheSameLinesInEveryEncodingAndWithEitherLineEnd)
{
    const std::pair<std::string, Lines> cases[] = {
        {"a\r\nb\nc", {L"a", L"b", L"c"}},
        {"a\rb\r\r\n", {L"a\rb\r"}},
        {"\n\n", {L"", L""}},
        {"\x96", {L"\u2013"}},
        {"\xFF\xFE\x13\x20\r\0\n\0z\0"s, {L"\u2013", L"z"}},
        {"\xFE\xFF\x20\x13\0\r\0\n\0z"s, {L"\u2013", L"z"}},
        {"\xFF\xFE", {}},
        {"\xFF\xFEz", {L"\u00FF\u00FEz"}},
    };
    for (const auto& [bytes, expected] : cases)
    {
        cDB2TextFile file = FileOf(bytes);
        Lines lines;
        for (std::wstring line; file.ReadLine(line);)
            lines.push_back(line);
        EXPECT_TRUE(file.IsValid());
        EXPECT_EQ(lines, expected);
    }
}

TEST(TextFile, SaysWhyItCouldNotBeRead)
{
    EXPECT_EQ(FileOf(std::string(0x800000, 'a')).GetStatus(), 0u);
    EXPECT_EQ(FileOf(std::string(0x800001, 'a')).GetStatus(), 31u);
    EXPECT_FALSE(FileOf("").IsValid());
    EXPECT_EQ(cDB2TextFile(L"").GetStatus(), 2u);
    EXPECT_EQ(cDB2TextFile(L"C:\\no\\such").GetStatus(), DWORD{ERROR_PATH_NOT_FOUND});
    EXPECT_EQ(cDB2TextFile(nullptr, L"PRMXDB", 135).GetStatus(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
}

TEST(TextParsing, SplitsAndUnquotesColumns)
{
    EXPECT_THAT(Tokenize(L"^1^^2^", L"^"), ElementsAre(L"1", L"2"));
    EXPECT_THAT(Tokenize(L"^^", L"^"), ElementsAre());
    EXPECT_EQ(Unquote(L"\"a\"b\"  "), L"a\"b");
    EXPECT_EQ(Unquote(L"\"\""), L"");
    for (const wchar_t* column : {L" \"a\"", L"\"a\"\t", L"a", L"\"", L""})
        EXPECT_FALSE(Unquote(column)) << column;

    std::vector<uint32_t> ids = {9};
    ParseIdList(L",", L"", ids, true);
    ParseIdList(L",", L"\"4,x,0x10\"", ids, false);
    EXPECT_THAT(ids, ElementsAre(9, 4, 16));
    ParseIdList(L",", L"5", ids, true);
    EXPECT_THAT(ids, ElementsAre(5));
}

TEST(TextParsing, ReadsNumbersStrictlyOrLeniently)
{
    constexpr int no = 777; // the output is left alone
    const struct
    {
        const wchar_t* text;
        int32_t int32;
        uint32_t uint32;
        int64_t int64;
        int32_t lenientSigned;
        uint32_t lenientUnsigned;
    } cases[] = {
        {L" +0X1f", 31, 31, 31, 0, 0},
        {L"-0x10", no, no, no, 0, 0},
        {L"0x", no, no, no, 0, 0},
        {L"0xFFFFFFFF", -1, UINT32_MAX, UINT32_MAX, 0, 0},
        {L"0x100000000", no, no, 0x100000000, 0, 0},
        {L"0xFFFFFFFFFFFFFFFF", no, no, -1, 0, 0},
        {L"0x10000000000000001", no, no, no, 0, 0},
        {L"-1", -1, no, -1, -1, UINT32_MAX},
        {L"010", 8, 8, 8, 10, 10},
        {L"08", no, no, no, 8, 8},
        {L"12 abc", 12, 12, 12, 12, 12},
        {L"12abc", no, no, no, 12, 12},
        {L"  ", no, no, no, 0, 0},
        {L"2147483648", no, 0x80000000, 0x80000000, INT32_MAX, 0x80000000},
        {L"-2147483648", INT32_MIN, no, INT32_MIN, INT32_MIN, 0x80000000},
        {L"-2147483649", no, no, -2147483649, INT32_MIN, 0x7FFFFFFF},
        {L"4294967296", no, no, 0x100000000, INT32_MAX, UINT32_MAX},
        {L"-9223372036854775808", no, no, INT64_MIN, INT32_MIN, UINT32_MAX},
        {L"9223372036854775808", no, no, no, INT32_MAX, UINT32_MAX},
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE(ToNarrow(expected.text, CP_UTF8));
        int32_t int32 = no;
        uint32_t uint32 = no;
        int64_t int64 = no;
        EXPECT_EQ(ParseInt32(expected.text, int32), expected.int32 != no);
        EXPECT_EQ(ParseUInt32(expected.text, uint32), expected.uint32 != no);
        EXPECT_EQ(ParseInt64(expected.text, int64), expected.int64 != no);
        EXPECT_EQ(std::tie(int32, uint32, int64), std::tie(expected.int32, expected.uint32, expected.int64));
        EXPECT_EQ(LenientSigned(expected.text), expected.lenientSigned);
        EXPECT_EQ(LenientUnsigned(expected.text), expected.lenientUnsigned);
    }
}
} // namespace
