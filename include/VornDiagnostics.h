/*
 * VornDiagnostics.dll: the status of a CDMA / EV-DO modem, read through its diagnostic port.
 *
 * List the ports with WZDIAGGetPortIDs, connect to one, call the getters, and disconnect.
 *
 * Results   Every function returns 0 on success and 1 on any failure, exhausted memory included. There is no
 *           way to ask why. A call that fails writes nothing, except for WZDIAGGetConnectedPortID.
 * Records   Set `version` to VORN_RECORD_VERSION before each call; in an array, that of the first element.
 *           Records are byte-packed and little-endian.
 * Threads   Call WZDIAGConnect and WZDIAGDisconnect from one thread at a time. Call everything else from any
 *           number of threads at once; a record is never half old and half new. Call nothing from DllMain.
 * Start-up  The first call, whichever it is, checks and loads the manufacturer plug-ins. Other calls wait.
 *           Windows may go to the network for a certificate that a plug-in's signature lacks.
 * Unloading Disconnect before FreeLibrary, and let no other thread be inside the library. FreeLibrary does
 *           disconnect, but takes about 5 s to. A process may exit while connected, in which case the modem
 *           is not told to stop logging. A call that comes after the library's own detach fails.
 * Waits     The times given assume a serial driver that responds. One that hangs costs up to 20 s for each
 *           step, and WZDIAGDisconnect waits for it.
 */
#ifndef VORN_DIAGNOSTICS_H
#define VORN_DIAGNOSTICS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define VORN_SUCCESS 0u
#define VORN_FAILURE 1u

#define VORN_RECORD_VERSION 1

/* A radio value that the modem did not report. */
#define VORN_NOT_AVAILABLE (-200.0)
/* An Ec/Io, in dB, of no energy or of a measurement that makes no sense. */
#define VORN_NO_ECIO (-50.0)
/* The band class of a CDMA receiver that is not in use. */
#define VORN_NO_BAND_CLASS 0xFF
/* The MAC index of an EV-DO pilot outside the active set. */
#define VORN_NO_MAC_INDEX 0xFF

/* The sets that a pilot can belong to. */
#define VORN_SET_NONE 0x01
#define VORN_SET_ACTIVE 0x02
#define VORN_SET_NEIGHBOR 0x04
#define VORN_SET_CANDIDATE 0x08
#define VORN_SET_PRECANDIDATE 0x10
#define VORN_SET_REMAINING 0x20

#define VORN_MAX_PEAKS 6

/*
 * Time stamps count 1.25 ms units since 1980-01-06 00:00 UTC in their upper 48 bits, and 49152nds of a unit
 * in their lower 16. In a record, `timestamp` is this computer's time when the library took up the report.
 *
 * States, modes, revisions and preferences are the modem's own codes, and powers are in the modem's own
 * units. A field without a stated "not available" value is always what the modem reported.
 */
#pragma pack(push, 1)

typedef struct sSlottedInfo
{
    uint8_t version;
    uint8_t stationClassMark; /* the terminal's capability bits */
    uint8_t slotCycleIndex;   /* selects how often it wakes to listen for pages */
} sSlottedInfo;

typedef struct sCDMAStatus
{
    uint8_t version;
    uint16_t systemId;  /* SID */
    uint16_t networkId; /* NID */
    uint8_t baseStationProtocolRevision;
    uint8_t protocolRevisionInUse;
    uint8_t mobileProtocolRevision;
    uint8_t operationMode;          /* of the radio */
    uint8_t callProcessingState;    /* 1 initialisation, 2 idle, 3 access, 4 traffic */
    uint8_t callProcessingSubstate; /* its meaning depends on the state */
} sCDMAStatus;

typedef struct sCallManagerInfo
{
    uint8_t version;
    int32_t callState; /* over all calls */
    int32_t operationMode;
    int32_t systemMode;
    int32_t modePreference;
    uint64_t bandPreference; /* one bit for each band; the upper 32 bits are 0 */
    uint8_t roamPreference;  /* bit 0 home, bit 1 affiliated */
    int32_t serviceDomainPreference;
    int32_t acquisitionOrderPreference; /* between GSM and WCDMA */
    int32_t hybridPreference;           /* of CDMA with EV-DO */
    uint32_t networkModePreference;     /* how a network is selected */
    int32_t serviceStatus;
} sCallManagerInfo;

/* The state of each EV-DO protocol. */
typedef struct sEVDOStatus
{
    uint8_t version;
    uint32_t atState; /* of the access terminal as a whole */
    uint32_t sessionState;
    uint32_t almpState; /* air link management */
    uint32_t initializationState;
    uint32_t idleState;
    uint32_t connectedState;
    uint32_t routeUpdateState;
    uint32_t overheadMessageState;
    uint32_t hybridMode;
} sEVDOStatus;

typedef struct sCDMARadioInfo
{
    uint8_t version;
    uint64_t timestamp;   /* 0, as is every field below, from connecting until the first report */
    uint8_t rx0BandClass; /* VORN_NO_BAND_CLASS when that receiver's values are not available */
    uint8_t rx1BandClass;
    uint16_t rx0Channel; /* 0 when not available */
    uint16_t rx1Channel;
    double rx0Agc; /* received power; VORN_NOT_AVAILABLE when not available */
    double rx1Agc;
    double txPower; /* these three are VORN_NOT_AVAILABLE together */
    double txGainAdjust;
    double txPowerLimit;
} sCDMARadioInfo;

typedef struct sCDMAPilotInfo
{
    uint8_t version;
    uint64_t timestamp;
    uint16_t pilotPN;
    uint8_t setMask;                 /* VORN_SET_ bits */
    uint8_t peakCount;               /* 1 to VORN_MAX_PEAKS; further peaks are ignored */
    double peakEcIo[VORN_MAX_PEAKS]; /* dB; VORN_NO_ECIO beyond the count. A weak peak can be lower still. */
    double totalEcIo;                /* dB, of the peaks' summed energy, or VORN_NO_ECIO */
} sCDMAPilotInfo;

/* Frames received since connecting. */
typedef struct sCDMAFrameErrorRateInfo
{
    uint8_t version;
    uint64_t timestamp;    /* of the latest report */
    uint64_t badFCHFrames; /* on the fundamental channel */
    uint64_t fchFrames;    /* good and bad */
    uint64_t badSCHFrames; /* on the supplemental channel */
    uint64_t schFrames;    /* good and bad */
} sCDMAFrameErrorRateInfo;

/* The sector that the terminal is on. */
typedef struct sEVDOSectorInfo
{
    uint8_t version;
    uint64_t timestamp;
    uint8_t sectorId[16]; /* in the modem's order */
    uint8_t subnetMask;
    uint8_t colorCode;
    uint16_t sectorPNOffset; /* the modem reports only 8 bits */
} sEVDOSectorInfo;

/* The latest attempt to open a session. */
typedef struct sEVDOSessionAttemptInfo
{
    uint8_t version;
    uint64_t timestamp;
    uint8_t transactionId;
    uint32_t result;
    uint32_t rati;         /* the random terminal identifier used */
    uint16_t duration;     /* of the attempt */
    uint32_t successCount; /* the modem's running totals of attempts */
    uint32_t failureCount;
    uint32_t attemptsCount;
    uint16_t pilotPN;
    uint8_t colorCode;
    uint8_t fullUATI[16]; /* the terminal identifier assigned, in the modem's order */
} sEVDOSessionAttemptInfo;

typedef struct sEVDORadioInfo
{
    uint8_t version;
    uint64_t timestamp;
    uint8_t ratchetMode;
    uint8_t powerAmplifierState; /* 0 or 1; at 0 the four TX values are VORN_NOT_AVAILABLE */
    double txOpenLoopPower;
    double txClosedLoopAdjust;
    double txTotalPower;
    double txPilotPower;
    double rxAgcAntenna0; /* received power */
    double rxAgcAntenna1;
} sEVDORadioInfo;

typedef struct sEVDOPilotInfo
{
    uint8_t version;
    uint64_t timestamp;
    uint16_t pilotPN;
    uint16_t channel;
    uint8_t bandClass;
    uint8_t set;      /* VORN_SET_ACTIVE, VORN_SET_CANDIDATE or VORN_SET_NEIGHBOR */
    uint8_t macIndex; /* or VORN_NO_MAC_INDEX */
    double ecIo;      /* dB, or VORN_NO_ECIO */
} sEVDOPilotInfo;

/* In percent. Both averages start from 0 at each connection, and so read low at first. */
typedef struct sEVDOPacketErrorRateInfo
{
    uint8_t version;
    uint64_t timestamp;
    double current;
    double shortTermAverage; /* over about 30 reports */
    double longTermAverage;  /* over about 300 reports */
} sEVDOPacketErrorRateInfo;

/* The predicted forward data rate, in bit/s. The averages behave as above. */
typedef struct sEVDODataRateInfo
{
    uint8_t version;
    uint64_t timestamp;
    double current;
    double shortTermAverage;
    double longTermAverage;
} sEVDODataRateInfo;

#pragma pack(pop)

/* An array of negative size stops any C or C++ compiler that lays a record out differently. */
#define VORN_CHECK_SIZE(record, size) typedef char record##_size_check[sizeof(record) == (size) ? 1 : -1]
VORN_CHECK_SIZE(sSlottedInfo, 3);
VORN_CHECK_SIZE(sCDMAStatus, 11);
VORN_CHECK_SIZE(sCallManagerInfo, 46);
VORN_CHECK_SIZE(sEVDOStatus, 37);
VORN_CHECK_SIZE(sCDMARadioInfo, 55);
VORN_CHECK_SIZE(sCDMAPilotInfo, 69);
VORN_CHECK_SIZE(sCDMAFrameErrorRateInfo, 41);
VORN_CHECK_SIZE(sEVDOSectorInfo, 29);
VORN_CHECK_SIZE(sEVDOSessionAttemptInfo, 51);
VORN_CHECK_SIZE(sEVDORadioInfo, 59);
VORN_CHECK_SIZE(sEVDOPilotInfo, 24);
VORN_CHECK_SIZE(sEVDOPacketErrorRateInfo, 33);
VORN_CHECK_SIZE(sEVDODataRateInfo, 33);
#undef VORN_CHECK_SIZE

/*
 * Lists the diagnostic ports now present, lowest first; 7 stands for COM7. `count` is the capacity of `ports`
 * going in and the number written coming out, which may be 0. Blocks only while Windows enumerates devices.
 * Fails for a null pointer or a capacity of 0.
 */
uint32_t __stdcall WZDIAGGetPortIDs(uint8_t* count, uint8_t* ports);

/*
 * Opens a port and asks the modem to start its reports. Blocks for one exchange, at most 1.6 s.
 * Fails when the port is not among those listed or cannot be opened, and when a connection already exists.
 * A modem that does not answer is no failure.
 */
uint32_t __stdcall WZDIAGConnect(uint8_t port);

/*
 * Asks the modem to stop its reports, forgets every record and closes the port. It is needed also after the
 * modem was unplugged. Blocks for one exchange, at most 1.6 s. Fails when there is no connection.
 */
uint32_t __stdcall WZDIAGDisconnect(void);

/*
 * Gives the connected port. Blocks only while Windows enumerates devices. Fails for a null pointer; fails and
 * writes 0 when there is no connection or its device is no longer present.
 */
uint32_t __stdcall WZDIAGGetConnectedPortID(uint8_t* port);

/*
 * These five ask the modem. They block for a few milliseconds as a rule, and at most 800 ms for their turn on
 * the line plus 800 ms for the answer. They fail for a null pointer or a wrong version, without a connection,
 * and when the answer is missing, late, short or an error.
 *
 * An answer that comes late is passed over by the other four, but cannot be told from the right one by the
 * next call of the same function. A host that calls just one of them, with no pause, can stay one answer
 * behind until it pauses or calls another. A late error can fail the next call of any of them.
 */
uint32_t __stdcall GetTimestamp(uint64_t* timestamp); /* the modem's own clock */
uint32_t __stdcall GetCDMAStatus(sCDMAStatus* status);
uint32_t __stdcall GetSlottedInfo(sSlottedInfo* info);
uint32_t __stdcall GetCallManagerInfo(sCallManagerInfo* info);
uint32_t __stdcall GetEVDOStatus(sEVDOStatus* status);

/*
 * These seven copy the modem's latest report, however old; look at its time stamp. They never wait for the
 * modem. They fail for a null pointer or a wrong version, and until the connection has brought such a report
 * (GetLastCDMARadioInfo gives zeros instead, even after a port failed to open). The library asks for the
 * sector and the session attempt 0.5 s after connecting and then every 5 s; the modem sends the rest when it
 * will.
 */
uint32_t __stdcall GetLastCDMARadioInfo(sCDMARadioInfo* info);
uint32_t __stdcall GetLastCDMAFrameErrorRateInfo(sCDMAFrameErrorRateInfo* info);
uint32_t __stdcall GetLastEVDOSectorInfo(sEVDOSectorInfo* info);
uint32_t __stdcall GetLastEVDOSessionAttemptInfo(sEVDOSessionAttemptInfo* info);
uint32_t __stdcall GetLastEVDORadioInfo(sEVDORadioInfo* info);
uint32_t __stdcall GetLastEVDOPacketErrorRateInfo(sEVDOPacketErrorRateInfo* info);
uint32_t __stdcall GetLastEVDODataRateInfo(sEVDODataRateInfo* info);

/*
 * These two copy pilots, lowest PN first: for CDMA those reported in the last 2.5 s, for EV-DO those of the
 * latest report. `count` is the capacity of `pilots` going in and the number written coming out. They never
 * wait for the modem. They fail for a null pointer, a capacity of 0 or a wrong version, and when there is no
 * pilot.
 */
uint32_t __stdcall GetLastCDMAPilotInfo(uint8_t* count, sCDMAPilotInfo* pilots);
uint32_t __stdcall GetLastEVDOPilotInfo(uint8_t* count, sEVDOPilotInfo* pilots);

#ifdef __cplusplus
}
#endif

#endif
