#pragma once

#include <cstdint>

// The first byte of a DIAG packet. A response carries the code of its request.
namespace diag_command
{
enum : uint8_t
{
    Version = 0x00,
    Log = 0x10,
    InvalidCommandError = 0x13,
    InvalidParameterError = 0x14,
    InvalidLengthError = 0x15,
    DeviceError = 0x16,
    VocoderError = 0x17,
    InvalidModeError = 0x18,
    Timestamp = 0x1D,
    CountedMessage = 0x1F,
    NVItemA = 0x26,
    NVItemB = 0x27,
    ProgrammingCodeError = 0x42,
    SecurityPasswordError = 0x47,
    Subsystem = 0x4B,
    EventA = 0x60,
    StatusSnapshot = 0x63,
    LogConfig = 0x73,
    EventB = 0x74,
    LogOnDemand = 0x78,
    StreamedMessage = 0x79,
    SubsystemV2 = 0x80,
};
} // namespace diag_command
