/*
 * Lists log codes by number and pairs each subsystem with a command, so that one sSubsystemCommand
 * constant serves both to build a request and, through IsCarriedBy, to recognize its reply.
 */
#pragma once

#include "DiagViews.h"

// The packets that the core decodes, beyond the plain commands of DiagCodes.h.

namespace log_code
{
enum : uint16_t
{
    EVDOAirLinkSummary = 0x1068,
    EVDOPower = 0x1069,
    EVDOSector = 0x1080,
    EVDOSessionAttempt = 0x1088,
    EVDOPilotSets = 0x108B,
    FDCHFrameInfo = 0x10C0,
    FingerStatus = 0x119A,
    SearcherDump = 0x119B,
};
} // namespace log_code

struct sSubsystemCommand
{
    bool IsCarriedBy(const sDiagSubsystemCmd& packet) const
    {
        uint32_t packetSubsystem = 0;
        uint32_t packetCommand = 0;
        // The IDs are compared only once GetIds has succeeded on a packet with the subsystem
        // command code.
        return packet.GetCommandCode() == diag_command::Subsystem &&
               packet.GetIds(packetSubsystem, packetCommand) && packetSubsystem == subsystem &&
               packetCommand == command;
    }

    uint8_t subsystem;
    uint16_t command;
};

constexpr sSubsystemCommand kEVDOState{5, 8};
constexpr sSubsystemCommand kCallManagerState{15, 0};
