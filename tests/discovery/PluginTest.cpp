#include "ManufacturerRegistry.h"
#include "PluginFolder.h"
#include "Signature.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::Pair;

namespace
{
struct Plugins : testing::Test
{
    std::set<std::string> DiagnosticIds() const { return registry.GetInterfaceIDs({kDiagnosticInterface}); }

    cPluginFolder folder;
    cManufacturerRegistry registry;
};

TEST_F(Plugins, ASignedPluginsDevicesStayRegisteredUntilUnloaded)
{
    const fs::path plugin =
        folder.Install("signed", "a",
                       "[0]\nCount=3\nStore=\"C:\\Windows  \"\n[1]\nProduct=2\nDiagnostic=10\n"
                       "[2]\nProduct=3\nDiagnostic=-1");
    registry.LoadAll();
    registry.LoadAll();

    EXPECT_THAT(DiagnosticIds(), ElementsAre("vid_0abc&pid_0002&mi_10", "vid_0abc&pid_12ef&mi_01"));
    ASSERT_EQ(registry.GetDevices().size(), 3u);
    const sManufacturerDevice& device = registry.GetDevices().at({0x0ABC, 0x12EF});
    EXPECT_THAT(device.interfaceIds,
                ElementsAre(Pair(2, "vid_0abc&pid_12ef&mi_01"), Pair(5, "vid_0abc&pid_12ef&mi_00"),
                            Pair(6, "vid_0abc&pid_0001")));
    EXPECT_EQ(device.imageStore, L"c:\\windows\\");
    EXPECT_TRUE(VerifyModuleSignature(GetModuleHandleW(plugin.c_str())));

    registry.UnloadAll();
    EXPECT_FALSE(folder.IsLoaded(plugin));
}

TEST_F(Plugins, WhatDoesNotVerifyNeverRunsAndTheSearchGoesOn)
{
    const fs::path altered = folder.Install("signed", "altered");
    std::string image = ReadWholeFile(altered);
    image[image.find("DOS mode")] = 'd';
    WriteWholeFile(altered, image);
    const fs::path unverified[] = {altered, folder.Install("unsigned", "b"), folder.Install("foreign", "c")};
    const fs::path incomplete = folder.Install("incomplete", "d");
    WriteWholeFile(folder.Path() / "e.dll", "not a library");
    fs::create_directory(folder.Path() / "f.dll");
    const fs::path good = folder.Install("signed", "z", "[0]\nProduct=9");

    registry.LoadAll();
    EXPECT_THAT(DiagnosticIds(), ElementsAre("vid_0abc&pid_0009&mi_01"));
    EXPECT_TRUE(folder.HasRun(good));
    EXPECT_FALSE(folder.IsLoaded(incomplete));
    for (const fs::path& plugin : unverified)
        EXPECT_FALSE(folder.HasRun(plugin)) << plugin;
}

template <LONG Result>
LONG WINAPI Verdict(HWND, GUID*, void*)
{
    return Result;
}

TEST_F(Plugins, EachReasonForDistrustIsTraced)
{
    cTraceCapture trace;
    trace.Set(L"TBCT_INFO", 1);
    const fs::path bare = folder.Install("unsigned", "a");
    EXPECT_FALSE(VerifyFileSignature(bare.c_str()));
    EXPECT_FALSE(VerifyFileSignature(folder.Install("foreign", "b").c_str()));
    {
        // Wine trusts any root.
        const cImportPatch patch("WinVerifyTrust", Verdict<CERT_E_CHAINING>);
        EXPECT_FALSE(VerifyFileSignature(folder.Install("signed", "c").c_str()));
    }
    {
        // As for a file that only a catalogue vouches for.
        const cImportPatch patch("WinVerifyTrust", Verdict<0>);
        EXPECT_FALSE(VerifyFileSignature(bare.c_str()));
    }
    EXPECT_FALSE(VerifyModuleSignature(reinterpret_cast<HMODULE>(0x10000)));
    EXPECT_THAT(
        trace.TakeLines(),
        ElementsAre(
            EndsWith("WinVerifyTrust failed: 0x800b0100\r\n"),
            EndsWith("0x800B010A: A certificate chain could not be built to a trusted root authority\r\n"),
            testing::HasSubstr("CryptQueryObject failed: "),
            EndsWith("GetModuleFileNameW failed (126) on Ulvarcom\r\n")));
}

std::wstring truncatedName;

DWORD WINAPI TruncateName(HMODULE, wchar_t* name, DWORD capacity)
{
    name[truncatedName.copy(name, capacity - 1)] = L'\0';
    return capacity;
}

TEST_F(Plugins, AModuleIsNotVouchedForByTheFileThatItsTruncatedNameLeadsTo)
{
    truncatedName = folder.Install("signed", "a");
    const cImportPatch patch("GetModuleFileNameW", TruncateName);
    EXPECT_FALSE(VerifyModuleSignature(nullptr));
}

TEST_F(Plugins, OneThatContributesNoDeviceIsUnloaded)
{
    int number = 0;
    for (const char* fault : {"Count=0", "CountResult=1", "MainResult=1", "BootResult=1", "StoreResult=1",
                              "Store=", "Store=C:\\no\\such", "Store=C:\\windows\\win.ini", "Unterminated=1"})
    {
        const fs::path plugin =
            folder.Install("signed", std::to_string(++number), std::string("[0]\n") + fault);
        EXPECT_FALSE(registry.LoadPlugin(plugin)) << fault;
        EXPECT_TRUE(folder.HasRun(plugin));
        EXPECT_FALSE(folder.IsLoaded(plugin));
    }
    EXPECT_TRUE(registry.LoadPlugin(folder.Install("signed", "mute", "[0]\nInterfaceResult=1")));
    EXPECT_THAT(DiagnosticIds(), IsEmpty());
}

TEST_F(Plugins, TheFirstPluginAndItsLastDeviceWinADuplicateId)
{
    EXPECT_TRUE(registry.LoadPlugin(folder.Install("signed", "a", "[0]\nCount=2\n[1]\nDiagnostic=2")));
    const fs::path nothingNew = folder.Install("signed", "b");
    EXPECT_FALSE(registry.LoadPlugin(nothingNew));
    EXPECT_FALSE(folder.IsLoaded(nothingNew));
    EXPECT_TRUE(registry.LoadPlugin(folder.Install("signed", "c", "[0]\nCount=2\n[1]\nProduct=7")));
    EXPECT_THAT(DiagnosticIds(), ElementsAre("vid_0abc&pid_0007&mi_01", "vid_0abc&pid_12ef&mi_02"));
}

HMODULE WINAPI TamperThenLoad(const wchar_t* path)
{
    const DWORD anySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    EXPECT_FALSE(
        cFileHandle(CreateFileW(path, GENERIC_WRITE, anySharing, nullptr, OPEN_EXISTING, 0, nullptr)));
    EXPECT_FALSE(DeleteFileW(path));
    return LoadLibraryExW(path, nullptr, 0);
}

TEST_F(Plugins, TheFileCannotBeSwappedBetweenTheCheckAndTheLoad)
{
    const cImportPatch patch("LoadLibraryW", TamperThenLoad);
    EXPECT_TRUE(registry.LoadPlugin(folder.Install("signed", "a")));
}

HRESULT WINAPI NoProgramFiles(HWND, int, HANDLE, DWORD, wchar_t*)
{
    return E_FAIL;
}

fs::path folderWithImpostor;

// Resolves a relative path against another folder than the check did.
HMODULE WINAPI LoadFromElsewhere(const wchar_t* path)
{
    fs::current_path(folderWithImpostor);
    return LoadLibraryExW(path, nullptr, 0);
}

TEST_F(Plugins, WithoutProgramFilesTheFileCheckedIsStillTheFileLoaded)
{
    const cScratchFolder checked, searched;
    const cPluginFolder genuine(checked.Path() / "Manufacturers\\x86"),
        impostors(searched.Path() / "Manufacturers\\x86");
    genuine.Install("signed", "a");
    const fs::path impostor = impostors.Install("unsigned", "a");
    folderWithImpostor = searched.Path();
    const fs::path previous = fs::current_path();
    fs::current_path(checked.Path());

    const cImportPatch shell("SHGetFolderPathW", NoProgramFiles);
    const cImportPatch loader("LoadLibraryW", LoadFromElsewhere);
    registry.LoadAll();
    EXPECT_EQ(DiagnosticIds().size(), 1u);
    EXPECT_FALSE(cPluginFolder::HasRun(impostor));

    registry.UnloadAll();
    fs::current_path(previous);
}
} // namespace
