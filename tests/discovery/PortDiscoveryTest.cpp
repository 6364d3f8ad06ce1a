#include "PortDiscovery.h"
#include "FakeDevices.h"
#include "ImportPatch.h"

#include <gmock/gmock.h>

#include <setupapi.h>

using testing::ElementsAre;

namespace
{
struct Ports : testing::Test
{
    static std::set<uint8_t> Found() { return EnumerateDiagnosticPorts({"vid_0abc&pid_12ef&mi_01"}); }

    cFakeDevices devices;
};

TEST_F(Ports, ListsOnlyPresentDiagnosticInterfaces)
{
    devices.Add(L"COM7");
    devices.Add(L"COM3");
    devices.Add(L"COM3");
    devices.Add(L"COM4", L"USB\\VID_0ABC&PID_12EF&MI_02");
    devices.Add(L"COM1", L"ACPI\\PNP0501");
    devices.Add(L"COM5", cFakeDevices::kModem, false);
    EXPECT_THAT(Found(), ElementsAre(3, 7));
    EXPECT_THAT(EnumerateDiagnosticPorts({}), ElementsAre());

    devices.RemoveAll();
    EXPECT_THAT(Found(), ElementsAre());
}

TEST_F(Ports, TakesANumberFromOneTo255AndSkipsEveryOtherName)
{
    for (const wchar_t* name : {L"COM255", L"com12", L"com8 (COM +9x)", L"Com3", L"COM0", L"COM257", L"COM-2",
                                L"COM", L"COM4294967300", L""})
        devices.Add(name);
    devices.Add(std::wstring(L"x\0COM6", 6));
    devices.Add(std::wstring(2046, L' ') + L"COM21"); // fills the buffer, without a terminator
    devices.Add(std::wstring(2047, L' ') + L"COM22");
    EXPECT_THAT(Found(), ElementsAre(9, 12, 21, 255));
}

BOOL WINAPI OddPathsFirst(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* member,
                          SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD size, DWORD* needed,
                          SP_DEVINFO_DATA* device)
{
    static std::vector<std::wstring> odd = {L"", L"no separator", L"###", L"usb#vid_0abc&pid_12ef&mi_01",
                                            std::wstring(2049, L'x')};
    if (odd.empty())
    {
        return RealFunction<decltype(OddPathsFirst)>(L"setupapi", "SetupDiGetDeviceInterfaceDetailW")(
            set, member, detail, size, needed, device);
    }
    std::ranges::copy(odd.back(), detail->DevicePath);
    odd.pop_back();
    return TRUE;
}

TEST_F(Ports, AnOddDevicePathCostsOnlyThatInterface)
{
    for (int port = 1; port <= 6; ++port)
        devices.Add(L"COM" + std::to_wstring(port));
    const cImportPatch patch("SetupDiGetDeviceInterfaceDetailW", OddPathsFirst);
    EXPECT_EQ(Found().size(), 1u);
}
} // namespace
