#include "ImportPatch.h"
#include "Library.h"

#include <gmock/gmock.h>

namespace
{
struct Image : testing::Test
{
    template <typename T>
    const T* At(DWORD offset) const
    {
        return ImageAt<T>(dll.module.Get(), offset);
    }

    template <typename T>
    const T* Directory(int entry) const
    {
        return At<T>(header.DataDirectory[entry].VirtualAddress);
    }

    sLibrary dll;
    const IMAGE_OPTIONAL_HEADER& header = ImageHeader(dll.module.Get());
};

TEST_F(Image, ExportsEachFunctionPlainAndDecoratedAtItsOrdinalsAndNothingElse)
{
    const std::string names[] = {"GetCDMAStatus@4",
                                 "GetCallManagerInfo@4",
                                 "GetEVDOStatus@4",
                                 "GetLastCDMAFrameErrorRateInfo@4",
                                 "GetLastCDMAPilotInfo@8",
                                 "GetLastCDMARadioInfo@4",
                                 "GetLastEVDODataRateInfo@4",
                                 "GetLastEVDOPacketErrorRateInfo@4",
                                 "GetLastEVDOPilotInfo@8",
                                 "GetLastEVDORadioInfo@4",
                                 "GetLastEVDOSectorInfo@4",
                                 "GetLastEVDOSessionAttemptInfo@4",
                                 "GetSlottedInfo@4",
                                 "GetTimestamp@4",
                                 "WZDIAGConnect@4",
                                 "WZDIAGDisconnect@0",
                                 "WZDIAGGetConnectedPortID@4",
                                 "WZDIAGGetPortIDs@8"};
    const auto find = [&](const char* name) { return GetProcAddress(dll.module.Get(), name); };
    int ordinal = 0;
    for (const std::string& name : names)
    {
        const FARPROC function = find(MAKEINTRESOURCEA(++ordinal));
        EXPECT_NE(function, nullptr) << name;
        EXPECT_EQ(find(name.substr(0, name.find('@')).c_str()), function) << name;
        EXPECT_EQ(find(('_' + name).c_str()), function) << name;
        EXPECT_EQ(find(MAKEINTRESOURCEA(ordinal + 18)), function) << name;
    }
    const auto* exports = Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
    EXPECT_EQ(exports->NumberOfNames, 36u);
    EXPECT_EQ(exports->NumberOfFunctions, 36u);
}

TEST_F(Image, NeedsOnlyWindowsAndOptsIntoAslrAndDep)
{
    std::vector<std::string> libraries;
    for (auto* import = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT); import->Name;
         ++import)
        libraries.push_back(At<char>(import->Name));
    EXPECT_THAT(libraries, testing::IsSubsetOf({"ADVAPI32.dll", "CRYPT32.dll", "KERNEL32.dll", "SETUPAPI.dll",
                                                "SHELL32.dll", "USER32.dll", "WINTRUST.dll", "msvcrt.dll"}));
    EXPECT_TRUE(header.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_TRUE(header.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
    EXPECT_NE(header.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
}
} // namespace
