#pragma once

#include <windows.h>

// True when the file carries an intact Authenticode signature that chains to a trusted root and whose
// signer's name contains the maker's. Revocation is not checked, but Windows may still wait for the network
// to fetch a certificate that the chain lacks.
bool VerifyFileSignature(const wchar_t* path);

// The same for the file of a loaded module.
bool VerifyModuleSignature(HMODULE module);
