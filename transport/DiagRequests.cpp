#include "DiagRequests.h"

#include "DiagCodes.h"

#include <algorithm>
#include <array>

namespace
{
namespace log_config_at
{
constexpr size_t Operation = 4, Equipment = 8, BitCount = 12, Mask = 16;
}

constexpr uint32_t kOperationDisable = 0;
constexpr uint32_t kOperationSetMask = 3;
constexpr uint32_t kMaskedEquipment = 1;
constexpr uint32_t kLogMaskBits = kLogMaskBytes * 8;
} // namespace

SharedBufferPtr BuildDiagCommand(uint8_t commandCode)
{
    return MakeSharedBuffer({&commandCode, 1}, SBT_REQUEST);
}

SharedBufferPtr BuildSubsystemCommand(uint8_t subsystemId, uint16_t commandCode)
{
    std::array<uint8_t, 4> packet{diag_command::Subsystem, subsystemId};
    WriteLE(packet, 2, commandCode);
    return MakeSharedBuffer(packet, SBT_REQUEST);
}

SharedBufferPtr BuildLogOnDemand(uint16_t logCode)
{
    std::array<uint8_t, 3> packet{diag_command::LogOnDemand};
    WriteLE(packet, 1, logCode);
    return MakeSharedBuffer(packet, SBT_REQUEST);
}

SharedBufferPtr BuildLogConfigDisable()
{
    std::array<uint8_t, log_config_at::Equipment> packet{diag_command::LogConfig};
    WriteLE(packet, log_config_at::Operation, kOperationDisable);
    return MakeSharedBuffer(packet, SBT_REQUEST);
}

SharedBufferPtr BuildLogConfigSetMask(const std::set<uint32_t>& logCodes)
{
    std::array<uint8_t, log_config_at::Mask + kLogMaskBytes> packet{diag_command::LogConfig};
    WriteLE(packet, log_config_at::Operation, kOperationSetMask);
    WriteLE(packet, log_config_at::Equipment, kMaskedEquipment);
    WriteLE(packet, log_config_at::BitCount, kLogMaskBits);
    BuildLogMask(std::span(packet).last<kLogMaskBytes>(), logCodes);
    return MakeSharedBuffer(packet, SBT_REQUEST);
}

void BuildLogMask(std::span<uint8_t, kLogMaskBytes> mask, const std::set<uint32_t>& logCodes)
{
    std::ranges::fill(mask, uint8_t{0});
    for (const uint32_t code : logCodes)
    {
        const uint32_t equipment = (code >> 12) & 0xF;
        const uint32_t item = code & 0xFFF;
        if (equipment > kMaskedEquipment)
            break;
        if (equipment == kMaskedEquipment && item < kLogMaskBits)
            mask[item / 8] |= static_cast<uint8_t>(1 << (item % 8));
    }
}
