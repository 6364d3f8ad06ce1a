#pragma once

#include <windows.h>

// True when the file carries an intact Authenticode signature that chains to a trusted root and whose
// signer's name contains the maker's. Revocation is not checked, so this never waits for a network.
bool VerifyFileSignature(const wchar_t* path);

// The same for the file of a loaded module.
bool VerifyModuleSignature(HMODULE module);
