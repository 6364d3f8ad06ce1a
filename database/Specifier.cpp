#include "Specifier.h"

#include "Text.h"
#include "TextParsing.h"

#include <algorithm>
#include <span>

namespace
{
// In the order of their codes.
constexpr std::wstring_view kConditionOperators[] = {L"<", L"<=", L"=", L"!=", L">=", L">", L"%", L"!%"};
constexpr std::wstring_view kCountOperators[] = {L"+", L"-", L"*", L"/", L"%", L"min", L"max"};

std::optional<sDB2Specifier> ParseSpecifier(std::wstring_view text,
                                            std::span<const std::wstring_view> operators)
{
    sDB2Specifier specifier;
    const auto tokens = Tokenize(text, L" ");
    if (tokens.size() != 3 || !ParseInt64(tokens[2], specifier.operand))
        return std::nullopt;

    const std::wstring name = ToLower(std::wstring(Trim(tokens[1])));
    specifier.operandIsField = name.starts_with(L'f');
    const auto found = std::ranges::find(operators, name.substr(specifier.operandIsField ? 1 : 0));
    if (found == operators.end())
        return std::nullopt;

    specifier.fieldId = LenientUnsigned(tokens[0]);
    specifier.op = static_cast<uint32_t>(found - operators.begin());
    return specifier;
}

// The processor traps on the minimum value divided by -1, so that divisor never reaches it.
int64_t Quotient(int64_t value, int64_t divisor)
{
    return divisor == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(value)) : value / divisor;
}

int64_t Modulo(int64_t value, int64_t divisor)
{
    return divisor == -1 ? 0 : value % divisor;
}
} // namespace

std::optional<sDB2Specifier> ParseOptionalSpecifier(std::wstring_view text)
{
    return ParseSpecifier(text, kConditionOperators);
}

std::optional<sDB2Specifier> ParseCountExpression(std::wstring_view text)
{
    return ParseSpecifier(text, kCountOperators);
}

std::optional<FieldIdPair> ParseIndexRange(std::wstring_view text)
{
    std::vector<uint32_t> ids;
    ParseIdList(L" ", text, ids, true);
    return ids.size() == 2 ? std::optional(FieldIdPair(ids[0], ids[1])) : std::nullopt;
}

bool CompareValues(eDB2ConditionOp op, int64_t value, int64_t operand)
{
    using enum eDB2ConditionOp;
    switch (op)
    {
    case Less:
        return value < operand;
    case LessOrEqual:
        return value <= operand;
    case Equal:
        return value == operand;
    case NotEqual:
        return value != operand;
    case GreaterOrEqual:
        return value >= operand;
    case Greater:
        return value > operand;
    case MultipleOf:
        return operand != 0 && Modulo(value, operand) == 0;
    case NotMultipleOf:
        return operand != 0 && Modulo(value, operand) != 0;
    }
    return false;
}

bool ComputeCount(eDB2CountOp op, int64_t value, int64_t operand, int64_t& result)
{
    using enum eDB2CountOp;
    const auto left = static_cast<uint64_t>(value);
    const auto right = static_cast<uint64_t>(operand);
    switch (op)
    {
    case Add:
        result = static_cast<int64_t>(left + right);
        return true;
    case Subtract:
        result = static_cast<int64_t>(left - right);
        return true;
    case Multiply:
        result = static_cast<int64_t>(left * right);
        return true;
    case Divide:
    case Remainder:
        if (operand == 0)
            return false;
        result = op == Divide ? Quotient(value, operand) : Modulo(value, operand);
        return true;
    case Min:
        result = std::min(value, operand);
        return true;
    case Max:
        result = std::max(value, operand);
        return true;
    }
    return false;
}
