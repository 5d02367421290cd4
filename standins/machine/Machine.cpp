#include "standins/machine/Machine.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Path.h"
#include "foundation/win/Certificates.h"
#include "foundation/win/Com.h"
#include "standins/machine/Registry.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Standin {
namespace {

using namespace Faltrix;

void CheckCall(bool succeeded, std::wstring_view what)
{
    if (!succeeded) {
        const DWORD error = GetLastError();
        Check(error ? error : ERROR_GEN_FAILURE, what);
    }
}

std::wstring ClassKey(const CLSID& clsid)
{
    std::array<wchar_t, 40> text{};
    StringFromGUID2(clsid, text.data(), static_cast<int>(text.size()));
    return std::wstring(L"SOFTWARE\\Classes\\CLSID\\") + text.data();
}

} // namespace

void Check(DWORD error, std::wstring_view what)
{
    if (error)
        throw std::runtime_error(ToNarrow(what, CP_UTF8) + ": error " + std::to_string(error));
}

std::wstring BuiltFile(std::wstring_view relativePath)
{
    const wchar_t* folder = _wgetenv(L"BUILD_FOLDER");
    if (!folder)
        throw std::runtime_error("This program changes the machine it runs on: start it through the scripts.");
    return WithTrailingBackslash(folder).append(relativePath);
}

std::wstring StagedFile(std::wstring_view name)
{
    return BuiltFile(L"stage\\").append(name);
}

std::wstring InstallFile(const std::wstring& file, const std::wstring& folder)
{
    std::filesystem::create_directories(folder);
    std::wstring path = WithTrailingBackslash(folder).append(FileNameOf(file));
    CheckCall(CopyFileW(file.c_str(), path.c_str(), FALSE), path);
    return path;
}

void WriteFileBytes(const std::wstring& path, std::string_view bytes)
{
    const std::filesystem::path location(path);
    std::filesystem::create_directories(location.parent_path());
    std::ofstream file(location, std::ios::binary);
    file << bytes << std::flush;
    CheckCall(file.good(), path);
}

std::string ReadFileBytes(const std::wstring& path)
{
    const std::ifstream file(std::filesystem::path(path), std::ios::binary);
    CheckCall(file.good(), path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string SignerCertificate(std::wstring_view name)
{
    const std::string pem = ReadFileBytes(BuiltFile(L"signers\\").append(name) + L".pem");
    std::string der(4096, '\0');
    DWORD size = static_cast<DWORD>(der.size());
    CheckCall(CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, reinterpret_cast<BYTE*>(der.data()),
                                   &size, nullptr, nullptr),
              name);
    der.resize(size);
    return der;
}

void TrustRoot(std::wstring_view name)
{
    std::string der = SignerCertificate(name);
    const UniqueCertStore store(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root"));
    CheckCall(
        store && CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, reinterpret_cast<BYTE*>(der.data()),
                                                  static_cast<DWORD>(der.size()), CERT_STORE_ADD_USE_EXISTING, nullptr),
        name);
}

void RegisterComServer(const CLSID& clsid, const std::wstring& dllPath)
{
    const std::wstring key = ClassKey(clsid) + L"\\InprocServer32";
    SetText(key, L"", dllPath);
    SetText(key, L"ThreadingModel", L"Both");
}

void UnregisterComServer(const CLSID& clsid)
{
    DeleteKey(ClassKey(clsid));
}

} // namespace Standin
