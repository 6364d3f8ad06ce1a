#pragma once

#include "SharedBuffer.h"

#include <set>

// Each builder gives a buffer of type SBT_REQUEST, or null when memory is exhausted.
SharedBufferPtr BuildDiagCommand(uint8_t commandCode);
SharedBufferPtr BuildSubsystemCommand(uint8_t subsystemId, uint16_t commandCode);
SharedBufferPtr BuildLogOnDemand(uint16_t logCode);
SharedBufferPtr BuildLogConfigDisable();
SharedBufferPtr BuildLogConfigSetMask(const std::set<uint32_t>& logCodes);

// The mask has one bit for each of the first 800 log items of equipment 1; other codes leave no trace.
constexpr size_t kLogMaskBytes = 100;
void BuildLogMask(std::span<uint8_t, kLogMaskBytes> mask, const std::set<uint32_t>& logCodes);
