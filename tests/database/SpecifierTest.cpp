#include "Specifier.h"

#include <gtest/gtest.h>

namespace
{
TEST(Specifier, IsThreeTokensWithAKnownOperator)
{
    EXPECT_EQ(ParseOptionalSpecifier(L"  100   =  -3 "), (sDB2Specifier{100, 2, -3, false}));
    EXPECT_EQ(ParseOptionalSpecifier(L"0x64 F!% 0x10"), (sDB2Specifier{0, 7, 16, true}));
    EXPECT_EQ(ParseCountExpression(L"1 MIN 10"), (sDB2Specifier{1, 5, 10, false}));
    for (const wchar_t* text :
         {L"", L"1 =2", L"1 = 2 3", L"1 == 2", L"1 = word", L"1 + 2", L"1 f 2", L"1 ff= 2"})
        EXPECT_FALSE(ParseOptionalSpecifier(text)) << text;
    EXPECT_EQ(ParseIndexRange(L"9012 to 9013"), FieldIdPair(9012, 9013));
    EXPECT_FALSE(ParseIndexRange(L"1 2 3"));
}

TEST(Specifier, EachConditionOperatorComparesSignedValues)
{
    // Against 3, for the values -9, 3 and 4.
    const std::pair<const wchar_t*, std::string> cases[] = {
        {L"1 < 3", "TFF"}, {L"1 <= 3", "TTF"}, {L"1 = 3", "FTF"},  {L"1 != 3", "TFT"}, {L"1 >= 3", "FTT"},
        {L"1 > 3", "FFT"}, {L"1 % 3", "TTF"},  {L"1 !% 3", "FFT"}, {L"1 % 0", "FFF"},  {L"1 !% 0", "FFF"}};
    for (const auto& [text, expected] : cases)
    {
        const sDB2Specifier condition = ParseOptionalSpecifier(text).value();
        std::string results;
        for (const int value : {-9, 3, 4})
            results += CompareValues(eDB2ConditionOp{condition.op}, value, condition.operand) ? 'T' : 'F';
        EXPECT_EQ(results, expected) << text;
    }
    EXPECT_TRUE(CompareValues(eDB2ConditionOp::MultipleOf, INT64_MIN, -1));
    EXPECT_FALSE(CompareValues(eDB2ConditionOp{8}, 1, 1));
}

TEST(Specifier, CountsWrapAndNeverTrap)
{
    constexpr int64_t untouched = 777;
    const std::tuple<int64_t, const wchar_t*, int64_t> cases[] = {{INT64_MAX, L"1 + 1", INT64_MIN},
                                                                  {INT64_MIN, L"1 - 1", INT64_MAX},
                                                                  {INT64_MAX, L"1 * 2", -2},
                                                                  {-7, L"1 / 2", -3},
                                                                  {-7, L"1 % 2", -1},
                                                                  {5, L"1 / -1", -5},
                                                                  {INT64_MIN, L"1 / -1", INT64_MIN},
                                                                  {INT64_MIN, L"1 % -1", 0},
                                                                  {-7, L"1 min 2", -7},
                                                                  {-7, L"1 max 2", 2},
                                                                  {1, L"1 / 0", untouched},
                                                                  {1, L"1 % 0", untouched}};
    for (const auto& [value, text, expected] : cases)
    {
        const sDB2Specifier expression = ParseCountExpression(text).value();
        int64_t result = untouched;
        EXPECT_EQ(ComputeCount(eDB2CountOp{expression.op}, value, expression.operand, result),
                  expected != untouched);
        EXPECT_EQ(result, expected) << text;
    }
}
} // namespace
