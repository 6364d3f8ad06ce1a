#include "Signature.h"

#include "Owner.h"
#include "dazazovivera.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cwchar>

namespace
{
constexpr const wchar_t* kMaker = L"Ulvarcom";

void CloseStore(HCERTSTORE store)
{
    CertCloseStore(store, 0);
}

using cCertificate = cOwner<PCCERT_CONTEXT, CertFreeCertificateContext>;
using cCertificateStore = cOwner<HCERTSTORE, CloseStore>;
using cSignedMessage = cOwner<HCRYPTMSG, CryptMsgClose>;
template <typename T>
using cLocalBlock = cOwner<T*, LocalFree>;

template <typename... Arguments>
bool Fail(const wchar_t* format, Arguments... arguments)
{
    TBDReport(TBCT_INFO, TBDOL_NONE, format, arguments...);
    return false;
}

bool IsTrusted(const wchar_t* path)
{
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path;

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_IGNORE;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = WinVerifyTrust(nullptr, &action, &data);
    if (result == CERT_E_CHAINING)
    {
        return Fail(L"WinVerifyTrust failed with known error 0x800B010A: "
                    L"A certificate chain could not be built to a trusted root authority");
    }
    return result == ERROR_SUCCESS || Fail(L"WinVerifyTrust failed: 0x%0x", result);
}

bool NamesMaker(PCCERT_CONTEXT certificate)
{
    const auto getName = [&](wchar_t* name, DWORD capacity) {
        return CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, capacity);
    };
    const DWORD length = getName(nullptr, 0);
    if (length == 0)
        return false;
    const cLocalBlock<wchar_t> name(static_cast<wchar_t*>(LocalAlloc(LPTR, length * sizeof(wchar_t))));
    return name && getName(name.Get(), length) != 0 && std::wcsstr(name.Get(), kMaker);
}

bool IsSignedByMaker(const wchar_t* path)
{
    cCertificateStore store;
    cSignedMessage message;
    DWORD encoding = 0;
    DWORD content = 0;
    DWORD format = 0;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                          CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, store.Put(),
                          message.Put(), nullptr))
        return Fail(L"CryptQueryObject failed: %i", GetLastError());

    DWORD size = 0;
    if (!CryptMsgGetParam(message.Get(), CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size))
        return Fail(L"CryptMsgGetParam failed: %i", GetLastError());
    const cLocalBlock<CMSG_SIGNER_INFO> signer(static_cast<CMSG_SIGNER_INFO*>(LocalAlloc(LPTR, size)));
    if (!signer)
        return Fail(L"Failed to alloc signer info: %i", GetLastError());
    if (!CryptMsgGetParam(message.Get(), CMSG_SIGNER_INFO_PARAM, 0, signer.Get(), &size))
        return Fail(L"CryptMsgGetParam(2) failed: %i", GetLastError());

    CERT_INFO wanted{};
    wanted.Issuer = signer.Get()->Issuer;
    wanted.SerialNumber = signer.Get()->SerialNumber;
    const cCertificate certificate(CertFindCertificateInStore(
        store.Get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
    if (!certificate)
        return Fail(L"CertFindCertificateInStore failed: %i", GetLastError());
    return NamesMaker(certificate.Get());
}
} // namespace

bool VerifyFileSignature(const wchar_t* path)
{
    return IsTrusted(path) && IsSignedByMaker(path);
}

bool VerifyModuleSignature(HMODULE module)
{
    // A name that fills the buffer was cut short, and may be another file's.
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return Fail(L"GetModuleFileNameW failed (%i) on %s", GetLastError(), kMaker);
    return VerifyFileSignature(path);
}
