/*
 * Writes all 256 byte values from the host port to the simulated modem and back, then pulls the
 * cable and expects the still-open handle to refuse a write.
 */
#include "Cable.h"
#include "SimulatedModem.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(Cable, CarriesEveryByteValueBothWaysUntilItIsPulled)
{
    cCable cable;
    cSimulatedModem modem;
    const cFileHandle port(
        CreateFileW(cCable::kHostPort, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(port);
    // Holds 0x00 to 0xFF once each, so a line that swallows or translates control bytes such as
    // 0x11 cannot pass.
    Bytes values(256);
    std::iota(values.begin(), values.end(), uint8_t{0});

    DWORD count = 0;
    ASSERT_TRUE(WriteFile(port.Get(), values.data(), 256, &count, nullptr));
    EXPECT_EQ(modem.RawBytes(256), values);

    Bytes received(256);
    ASSERT_TRUE(modem.SendRaw(values));
    ASSERT_TRUE(ReadFile(port.Get(), received.data(), 256, &count, nullptr));
    EXPECT_EQ(received, values);

    cable.Pull();
    EXPECT_FALSE(WriteFile(port.Get(), values.data(), 256, &count, nullptr));
}
