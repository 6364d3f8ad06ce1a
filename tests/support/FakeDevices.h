#pragma once

#include <string>

// The COM ports that SetupAPI reports, made from registry entries. There are none before and none after.
class cFakeDevices
{
public:
    // The diagnostic function of the test plug-in's device.
    static constexpr const wchar_t* kModem = L"USB\\VID_0ABC&PID_12EF&MI_01";

    cFakeDevices() { RemoveAll(); }
    cFakeDevices(const cFakeDevices&) = delete;
    ~cFakeDevices() { RemoveAll(); }

    void Add(const std::wstring& portName, const std::wstring& hardwareId = kModem, bool present = true);
    void RemoveAll();

private:
    unsigned m_added = 0;
};
