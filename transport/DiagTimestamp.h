#pragma once

#include "Clock.h"

// The upper 48 bits count units of 1.25 ms since 1980-01-06 00:00 UTC, the lower 16 count 49152nds of a unit.
using DiagTimestamp = uint64_t;

// 0 for a time before the epoch.
DiagTimestamp FileTimeToDiagTimestamp(FileTime time);

// False, with the output untouched, unless `later` really is later.
bool DiagTimestampDiffMs(DiagTimestamp later, DiagTimestamp earlier, uint64_t& milliseconds);
