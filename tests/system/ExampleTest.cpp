#include "HostFixture.h"
#include "Program.h"

using testing::HasSubstr;

namespace
{
std::pair<DWORD, std::string> RunExample()
{
    const cScratchFolder folder;
    const fs::path output = folder.Path() / "output";
    const DWORD exitCode = RunProgram(
        "modem_status.exe",
        cFileHandle(CreateFileW(output.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)).Get());
    return {exitCode, ReadWholeFile(output)};
}

TEST(Example, PrintsEveryRecordThroughTheImportLibraryOrSaysThatThereIsNoPort)
{
    sEquippedComputer computer;
    const cLiveModem modem;
    EXPECT_THAT(RunExample(), testing::Pair(0u, testing::AllOf(HasSubstr("SID 4139"), HasSubstr("PN 396"),
                                                               testing::Not(HasSubstr("not available")))));
    fs::remove(computer.plugin);
    EXPECT_THAT(RunExample(), testing::Pair(1u, HasSubstr("No diagnostic port found")));
}
} // namespace
