/*
 * Sends plug and pull commands through one FIFO and waits on another for the answer, so Plug and
 * Pull return only once the reply has come. Each request ends in a token and a newline, and
 * reading goes on until the reply ends with that same token; anything before it is skipped.
 */
#include "Cable.h"

#include "Owner.h"

#include <stdexcept>
#include <string>

namespace
{
cFileHandle OpenFifo(const wchar_t* path, DWORD access)
{
    cFileHandle fifo(
        CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!fifo)
        throw std::runtime_error("there is no cable; start this program through scripts/run");
    return fifo;
}

void Command(const std::string& action)
{
    // The token tells our answer from one that a killed program never collected.
    static unsigned sequence = 0;
    const std::string token = std::to_string(GetTickCount64()) + '.' + std::to_string(++sequence) + '\n';
    const std::string request = action + ' ' + token;

    // Opened before the request goes out, so that the answer finds a reader.
    const cFileHandle replies = OpenFifo(L"C:\\cable\\reply", GENERIC_READ);
    DWORD count = 0;
    WriteFile(OpenFifo(L"C:\\cable\\request", GENERIC_WRITE).Get(), request.data(),
              static_cast<DWORD>(request.size()), &count, nullptr);

    for (std::string reply; !reply.ends_with(token);)
    {
        char next = 0;
        if (!ReadFile(replies.Get(), &next, 1, &count, nullptr))
            throw std::runtime_error("the cable does not answer");
        // A read that succeeds with no bytes appends nothing, and the loop tries again.
        reply.append(count, next);
    }
}
} // namespace

void cCable::Plug()
{
    Command("plug");
}

void cCable::Pull()
{
    Command("pull");
}
