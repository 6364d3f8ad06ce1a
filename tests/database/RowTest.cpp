#include "Rows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
static_assert(std::is_trivially_copyable_v<sDB2Field>, "the parser copies one for every field");

// An apostrophe stands for a double quote.
template <typename Row>
void ExpectRows(bool accepted, std::initializer_list<std::wstring> rows)
{
    for (std::wstring row : rows)
    {
        std::ranges::replace(row, L'\'', L'"');
        EXPECT_EQ(Row().Parse(row), accepted) << testing::PrintToString(row);
    }
}

template <typename Row>
Row Parsed(std::wstring_view text)
{
    Row row;
    EXPECT_TRUE(row.Parse(text));
    return row;
}

TEST(Rows, AFieldNeedsANameAndASizeThatSuitsItsType)
{
    ExpectRows<sDB2Field>(true,
                          {L"1^'a'^32^1^999^0", L"1^'a'^16^0^9^0", L"1^'a'^0^0^11^0", L"1^'a'^64^0^0^0"});
    ExpectRows<sDB2Field>(false, {L"1^'a'^33^2^1^0", L"1^'a'^12^0^9^0", L"1^'a'^8^0^10^0", L"1^'a'^0^0^1^0",
                                  L"1^'a'^9^0^2^0", L"1^'a'^17^0^3^0", L"1^'a'^33^0^13^0", L"1^'a'^8^0^17^0",
                                  L"1^''^8^0^2^0", L"1^'a,b'^8^0^2^0", L"1^a^8^0^2^0", L"1^'a'^8^0^2",
                                  L"1^'a'^8^3^2^0", L"1^'a'^8^-1^2^0", L"1^'a'^8^0^2^0^-2"});

    const auto full = Parsed<sDB2Field>(L"7^\"a\"^8^2^5^3^4^1^ignored");
    EXPECT_EQ(std::tuple(full.id, full.size, full.type, full.hex, full.extraId, full.flag),
              std::tuple(7u, 8u, 5u, true, 4, true));
    const auto brief = Parsed<sDB2Field>(L"7^\"a\"^8^2^5^0");
    EXPECT_EQ(std::tuple(brief.hex, brief.extraId, brief.flag), std::tuple(false, -1, false));
}

TEST(Rows, AnUnreadableEnumValueStandsAsMinusOne)
{
    ExpectRows<sDB2Enum>(false, {L"1^'a'^-2^0", L"1^''^-1^0", L"1^'a'^-1"});
    ExpectRows<sDB2EnumEntry>(false, {L"1^1^''", L"1^1^'a'^-2", L"1^'a'"});
    EXPECT_EQ(Parsed<sDB2Enum>(L"1^\"a\"^\"\"^0").extraId, -1);

    const std::tuple<const wchar_t*, int, bool> cases[] = {
        {L"1^abc^\"a\"", -1, false}, {L"1^0XFF^\"a\"", 255, true}, {L"1^-0x10^\"a\"", -1, false}};
    for (const auto& [row, value, hex] : cases)
    {
        EXPECT_EQ(Parsed<sDB2EnumEntry>(row).value, value);
        EXPECT_EQ(Parsed<sDB2EnumEntry>(row).hex, hex);
    }
}

TEST(Rows, AFragmentsSpecifierMustSuitItsModifier)
{
    ExpectRows<sDB2Fragment>(true, {L"1^0^6^0^''^-1^0^''", L"1^0^0^1^''^-1^3^'32'", L"1^0^0^1^''^-1^4^''",
                                    L"1^0^0^1^''^-1^9^'2'"});
    ExpectRows<sDB2Fragment>(false, {L"1^1^7^0^''^-1^0^''", L"1^0^0^1^''^-1^0^'32'", L"1^0^0^1^''^-1^1^''",
                                     L"1^0^1^1^''^-1^9^'2'", L"1^0^2^0^''^-1^0^''", L"1^0^8^1^''^-1^0^''",
                                     L"1^0^-1^1^''^-1^0^''", L"1^0^0^1^''^-1^11^'1'", L"1^0^0^1^a^-1^0^''",
                                     L"1^0^0^1^''^-1^0"});
}

TEST(Rows, AnEntityNeedsAKnownKindAndANumber)
{
    ExpectRows<sDB2Entity>(true, {L"11^1^'a'^-1", L"30^1^'a'^0", L"68^1^'a'^0^-1^0^-5"});
    ExpectRows<sDB2Entity>(false, {L"12^1^'a'^0", L"29^1^'a'^0", L"69^1^'a'^0", L"-1^1^'a'^0", L"5^x^'a'^0",
                                   L"5^1^'a'^-2", L"5^1^''^0", L"5^1^'a'", L"5^1^'a'^0^-2"});
    EXPECT_EQ(Parsed<sDB2Entity>(L"5^\"4146,x,7\"^\"a\"^1").GetKey(), (EntityKey{5, 4146, 7}));
}
} // namespace
