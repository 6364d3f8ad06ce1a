/* Connects to the first modem found and prints every status record. */
#include "VornDiagnostics.h"

#include <inttypes.h>
#include <stdio.h>
#include <time.h>
#include <windows.h>

#define MAX_PILOTS 16

/* Starts a line, and finishes it if the call failed. */
static int Got(const char* title, uint32_t result)
{
    printf("%-18s%s", title, result == VORN_SUCCESS ? "" : "not available\n");
    return result == VORN_SUCCESS;
}

static void PrintLevel(const char* name, double level, const char* after)
{
    if (level == VORN_NOT_AVAILABLE)
        printf("%s n/a%s", name, after);
    else
        printf("%s %.1f%s", name, level, after);
}

static const char* SetName(uint8_t sets)
{
    return sets & VORN_SET_ACTIVE      ? "active"
           : sets & VORN_SET_CANDIDATE ? "candidate"
           : sets & VORN_SET_NEIGHBOR  ? "neighbour"
                                       : "other";
}

static void PrintModem(void)
{
    const time_t epoch = 315964800; /* 1980-01-06 */
    uint64_t stamp;
    sSlottedInfo slotted = {.version = VORN_RECORD_VERSION};
    sCallManagerInfo calls = {.version = VORN_RECORD_VERSION};

    if (Got("Modem clock", GetTimestamp(&stamp)))
    {
        const time_t seconds = epoch + (time_t)((stamp >> 16) / 800);
        const struct tm* utc = gmtime(&seconds);
        fputs(utc ? asctime(utc) : "out of range\n", stdout);
    }
    if (Got("Slotted mode", GetSlottedInfo(&slotted)))
        printf("station class 0x%02X, slot cycle index %u\n", slotted.stationClassMark,
               slotted.slotCycleIndex);
    if (Got("Call manager", GetCallManagerInfo(&calls)))
        printf("call state %d, system mode %d, service status %d, bands 0x%" PRIX64 "\n", calls.callState,
               calls.systemMode, calls.serviceStatus, calls.bandPreference);
}

static void PrintCDMA(void)
{
    sCDMAStatus status = {.version = VORN_RECORD_VERSION};
    sCDMARadioInfo radio = {.version = VORN_RECORD_VERSION};
    sCDMAFrameErrorRateInfo frames = {.version = VORN_RECORD_VERSION};
    sCDMAPilotInfo pilots[MAX_PILOTS] = {{.version = VORN_RECORD_VERSION}};
    uint8_t count = MAX_PILOTS;

    if (Got("CDMA status", GetCDMAStatus(&status)))
        printf("SID %u, NID %u, protocol revision %u, state %u.%u\n", status.systemId, status.networkId,
               status.protocolRevisionInUse, status.callProcessingState, status.callProcessingSubstate);
    if (Got("CDMA radio", GetLastCDMARadioInfo(&radio) || radio.timestamp == 0))
    {
        printf("band class %u, channel %u, ", radio.rx0BandClass, radio.rx0Channel);
        PrintLevel("RX0", radio.rx0Agc, ", ");
        PrintLevel("RX1", radio.rx1Agc, ", ");
        PrintLevel("TX", radio.txPower, "\n");
    }
    if (Got("CDMA frames", GetLastCDMAFrameErrorRateInfo(&frames)))
        printf("FCH %" PRIu64 " bad of %" PRIu64 ", SCH %" PRIu64 " bad of %" PRIu64 "\n",
               frames.badFCHFrames, frames.fchFrames, frames.badSCHFrames, frames.schFrames);
    if (Got("CDMA pilots", GetLastCDMAPilotInfo(&count, pilots)))
    {
        for (int i = 0; i < count; ++i)
            printf("%*sPN %3u  %-9s  Ec/Io %5.1f dB\n", i ? 18 : 0, "", pilots[i].pilotPN,
                   SetName(pilots[i].setMask), pilots[i].totalEcIo);
    }
}

static void PrintEVDO(void)
{
    sEVDOStatus status = {.version = VORN_RECORD_VERSION};
    sEVDOSectorInfo sector = {.version = VORN_RECORD_VERSION};
    sEVDOSessionAttemptInfo session = {.version = VORN_RECORD_VERSION};
    sEVDORadioInfo radio = {.version = VORN_RECORD_VERSION};
    sEVDODataRateInfo rate = {.version = VORN_RECORD_VERSION};
    sEVDOPacketErrorRateInfo errors = {.version = VORN_RECORD_VERSION};
    sEVDOPilotInfo pilots[MAX_PILOTS] = {{.version = VORN_RECORD_VERSION}};
    uint8_t count = MAX_PILOTS;

    if (Got("EV-DO status", GetEVDOStatus(&status)))
        printf("terminal state %u, session state %u, hybrid mode %u\n", status.atState, status.sessionState,
               status.hybridMode);
    if (Got("EV-DO sector", GetLastEVDOSectorInfo(&sector)))
    {
        for (size_t i = 0; i < sizeof sector.sectorId; ++i)
            printf("%02X", sector.sectorId[i]);
        printf("/%u, colour code %u, PN %u\n", sector.subnetMask, sector.colorCode, sector.sectorPNOffset);
    }
    if (Got("EV-DO session", GetLastEVDOSessionAttemptInfo(&session)))
        printf("result %u, %u of %u attempts succeeded\n", session.result, session.successCount,
               session.attemptsCount);
    if (Got("EV-DO radio", GetLastEVDORadioInfo(&radio)))
    {
        PrintLevel("RX0", radio.rxAgcAntenna0, ", ");
        PrintLevel("RX1", radio.rxAgcAntenna1, ", ");
        PrintLevel("TX", radio.txTotalPower, "\n");
    }
    if (Got("EV-DO data rate", GetLastEVDODataRateInfo(&rate)))
        printf("%.0f kbit/s, short-term average %.0f\n", rate.current / 1000, rate.shortTermAverage / 1000);
    if (Got("EV-DO errors", GetLastEVDOPacketErrorRateInfo(&errors)))
        printf("%.2f %% of packets, short-term average %.2f\n", errors.current, errors.shortTermAverage);
    if (Got("EV-DO pilots", GetLastEVDOPilotInfo(&count, pilots)))
    {
        for (int i = 0; i < count; ++i)
            printf("%*sPN %3u  %-9s  Ec/Io %5.1f dB\n", i ? 18 : 0, "", pilots[i].pilotPN,
                   SetName(pilots[i].set), pilots[i].ecIo);
    }
}

/* The sector and the session are the last reports to come. A modem without EV-DO service sends neither. */
static void AwaitReports(void)
{
    sEVDOSessionAttemptInfo session = {.version = VORN_RECORD_VERSION};
    for (int tries = 0; tries < 100 && GetLastEVDOSessionAttemptInfo(&session) != VORN_SUCCESS; ++tries)
        Sleep(100);
}

int main(void)
{
    uint8_t ports[16];
    uint8_t count = sizeof ports;
    if (WZDIAGGetPortIDs(&count, ports) != VORN_SUCCESS || count == 0)
    {
        puts(
            "No diagnostic port found. Is the modem plugged in, and is its manufacturer's signed plug-in in\n"
            "Program Files\\Ulvarcom Inc\\Vorn\\Manufacturers\\x86?");
        return 1;
    }
    for (int i = 0; i < count; ++i)
        printf("Found a diagnostic port on COM%u\n", ports[i]);
    if (WZDIAGConnect(ports[0]) != VORN_SUCCESS)
    {
        printf("Could not open COM%u. Is another program using it?\n", ports[0]);
        return 1;
    }

    AwaitReports();
    PrintModem();
    PrintCDMA();
    PrintEVDO();
    return WZDIAGDisconnect() == VORN_SUCCESS ? 0 : 1;
}
