#pragma once

#include <cstdint>

// Pilot strength in dB from a searcher's raw energies; VORN_NO_ECIO for an input that makes no sense.

double SearcherPeakEcIo(uint8_t pregain, uint16_t coherentLength, uint8_t nonCoherentLength, uint16_t energy);
double SearcherTotalEcIo(uint8_t pregain, uint16_t coherentLength, double energySum,
                         uint8_t nonCoherentLength);

double Searcher4PeakEcIo(uint32_t truncation, uint16_t coherentLength, uint8_t nonCoherentLength,
                         uint16_t energy);
double Searcher4TotalEcIo(uint32_t truncation, uint16_t coherentLength, double energySum,
                          uint8_t nonCoherentLength);

double EVDOPilotEcIo(uint16_t energy);
