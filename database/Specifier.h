#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class eDB2ConditionOp : uint32_t
{
    Less,
    LessOrEqual,
    Equal,
    NotEqual,
    GreaterOrEqual,
    Greater,
    MultipleOf,
    NotMultipleOf,
};

enum class eDB2CountOp : uint32_t
{
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    Min,
    Max,
};

// "<field id> <operator> <operand>". An "f" before the operator makes the operand the id of a second field.
struct sDB2Specifier
{
    uint32_t GetOperandFieldId() const { return static_cast<uint32_t>(operand); }
    bool operator==(const sDB2Specifier&) const = default;

    uint32_t fieldId = 0;
    uint32_t op = 0; // an eDB2ConditionOp or an eDB2CountOp
    int64_t operand = 0;
    bool operandIsField = false;
};

using FieldIdPair = std::pair<uint32_t, uint32_t>;

std::optional<sDB2Specifier> ParseOptionalSpecifier(std::wstring_view text);
std::optional<sDB2Specifier> ParseCountExpression(std::wstring_view text);
std::optional<FieldIdPair> ParseIndexRange(std::wstring_view text);

// Arithmetic wraps. A zero divisor makes a condition false and a count fail.
bool CompareValues(eDB2ConditionOp op, int64_t value, int64_t operand);
bool ComputeCount(eDB2CountOp op, int64_t value, int64_t operand, int64_t& result);
