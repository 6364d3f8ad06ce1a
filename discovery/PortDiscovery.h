#pragma once

#include <cstdint>
#include <set>
#include <string>

// The numbers of the COM ports now present whose USB function is one of `interfaceIds`. It keeps nothing
// between calls, and a problem only makes the set smaller.
std::set<uint8_t> EnumerateDiagnosticPorts(const std::set<std::string>& interfaceIds);
