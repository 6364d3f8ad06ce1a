#include "Library.h"
#include "LiveModem.h"
#include "Program.h"

// Runs the example against a simulated modem, for scripts/demo.
int main()
{
    const sEquippedComputer computer;
    const cLiveModem modem;
    return static_cast<int>(RunProgram("modem_status.exe", GetStdHandle(STD_OUTPUT_HANDLE)));
}
