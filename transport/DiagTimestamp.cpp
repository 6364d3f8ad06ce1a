#include "DiagTimestamp.h"

namespace
{
constexpr FileTime kEpoch = 0x01A8EB8DB5E64000;
constexpr FileTime kUnit = 12500;
constexpr uint64_t kStepsPerUnit = 0xC000;

FileTime ToFileTime(DiagTimestamp stamp)
{
    return kEpoch + (stamp >> 16) * kUnit + (stamp & 0xFFFF) * kUnit / kStepsPerUnit;
}
} // namespace

DiagTimestamp FileTimeToDiagTimestamp(FileTime time)
{
    if (time < kEpoch)
        return 0;
    const FileTime elapsed = time - kEpoch;
    return ((elapsed / kUnit) << 16) + (elapsed % kUnit) * kStepsPerUnit / kUnit;
}

bool DiagTimestampDiffMs(DiagTimestamp later, DiagTimestamp earlier, uint64_t& milliseconds)
{
    const FileTime end = ToFileTime(later);
    const FileTime start = ToFileTime(earlier);
    if (end <= start)
        return false;
    milliseconds = (end - start) / kFileTimePerMs;
    return true;
}
