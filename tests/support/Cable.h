#pragma once

// The null-modem cable that the scripts keep ready (scripts/lib/cable). Making one plugs in a fresh cable,
// so a test never sees the bytes of the test before it.
class cCable
{
public:
    static constexpr unsigned char kHostPortNumber = 7;
    static constexpr const wchar_t* kHostPort = L"COM7";
    static constexpr const wchar_t* kModemPort = L"COM8";

    cCable() { Plug(); }

    void Plug();

    // Every read and write on an open end fails from now on.
    void Pull();
};
