/*
 * Turns raw searcher energies into Ec/Io in dB. The functions share no state. Each Peak function
 * passes its single energy on to its Total counterpart, whose last two arguments come in the other
 * order.
 */
#include "EcIo.h"

#include "VornDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr uint8_t kMaxPregain = 16;
constexpr double kSearcherEnergyOffsetDb = 78.445;
constexpr double kSearcherReferenceDb = 60.89;

// 2^(2b - 3) makes up for the b bits that the accumulator dropped. Code 0 stands for 8 bits.
constexpr double kTruncationScale[] = {8192, 0.5, 2, 8, 32, 128, 512, 2048};
constexpr double kSearcher4Divisor = 9;
// The ratio can reach zero or less once 1 / length is taken off, where a logarithm has no value;
// this floor makes it -50 dB.
constexpr double kMinSearcher4Ratio = 0.00001;

// A raw 512 is 0 dB and 256 about -3 dB.
constexpr double kEVDOFullEnergy = 512;

double Decibels(double ratio)
{
    return 10 * std::log10(ratio);
}
} // namespace

double SearcherPeakEcIo(uint8_t pregain, uint16_t coherentLength, uint8_t nonCoherentLength, uint16_t energy)
{
    return SearcherTotalEcIo(pregain, coherentLength, energy, nonCoherentLength);
}

double SearcherTotalEcIo(uint8_t pregain, uint16_t coherentLength, double energySum,
                         uint8_t nonCoherentLength)
{
    // A zero factor or energy would send log10 to minus infinity.
    if (pregain == 0 || pregain > kMaxPregain || coherentLength == 0 || nonCoherentLength == 0 ||
        energySum == 0)
        return VORN_NO_ECIO;
    const double signal = Decibels(energySum) + kSearcherEnergyOffsetDb;
    // Coherent length counts twice: doubling it lowers the result by about 6 dB, doubling the
    // non-coherent length by about 3.
    const double gain =
        2 * Decibels(static_cast<double>(pregain) * coherentLength) + Decibels(nonCoherentLength);
    return (signal - gain) - kSearcherReferenceDb;
}

double Searcher4PeakEcIo(uint32_t truncation, uint16_t coherentLength, uint8_t nonCoherentLength,
                         uint16_t energy)
{
    return Searcher4TotalEcIo(truncation, coherentLength, energy, nonCoherentLength);
}

double Searcher4TotalEcIo(uint32_t truncation, uint16_t coherentLength, double energySum,
                          uint8_t nonCoherentLength)
{
    if (truncation >= std::size(kTruncationScale) || coherentLength == 0 || nonCoherentLength == 0 ||
        energySum == 0)
        return VORN_NO_ECIO;
    const double length = coherentLength;
    // Truncation 2, length 64, non-coherent length 1 and energy 9216 give 0.5 - 1/64, about -3.15
    // dB.
    const double ratio =
        energySum * kTruncationScale[truncation] / (length * kSearcher4Divisor * length * nonCoherentLength) -
        1 / length;
    return Decibels(std::max(ratio, kMinSearcher4Ratio));
}

double EVDOPilotEcIo(uint16_t energy)
{
    return energy == 0 ? VORN_NO_ECIO : Decibels(energy / kEVDOFullEnergy);
}
