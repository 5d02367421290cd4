#include "suite/restapi/QvPublicApiServiceHelper.h"

#include "foundation/crypto/Hash.h"
#include "foundation/crypto/Wipe.h"
#include "foundation/logging/Log.h"
#include "foundation/sysinfo/WinSock2API.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Text.h"
#include "foundation/win/ScopeExit.h"
#include "foundation/win/UniqueResource.h"
#include "suite/registry/SecureRegistry.h"
#include "suite/restapi/PublicApiSettings.h"

#include <BuildSettings.h>
#include <shlobj.h>
#include <wincrypt.h>
#include <ws2tcpip.h>

namespace {

constexpr wchar_t kLogSource[] = L"include\\QvPublicApiServiceHelper";

constexpr wchar_t kOptionalHeadersKey[] = L"SOFTWARE\\Velcor\\KVX\\";
constexpr wchar_t kLocationHeader[] = L"X-Akamai-Edgescape";
constexpr wchar_t kVendorId[] = L"1";
constexpr wchar_t kJsonType[] = L"application/json";

// The header lines, and a copy of them that may be logged. The lines sent hold the application key.
struct HeaderBlock {
    std::wstring sent;
    std::wstring loggable;

    HeaderBlock() = default;
    HeaderBlock(const HeaderBlock&) = delete;
    HeaderBlock& operator=(const HeaderBlock&) = delete;
    ~HeaderBlock() { Faltrix::Wipe(sent); }

    void Add(const wchar_t* name, const std::wstring& value) { Add(name, value, value); }
    void AddSecret(const wchar_t* name, const std::wstring& value) { Add(name, value, {}); }

    void Add(const wchar_t* name, const std::wstring& value, const std::wstring& shownValue)
    {
        for (const std::wstring_view part :
             {std::wstring_view(name), std::wstring_view(L": "), std::wstring_view(value), std::wstring_view(L"\r\n")})
            Faltrix::AppendSecret(sent, part);
        loggable += Faltrix::Format(L"%s: %s\r\n", name, shownValue);
    }
};

// The service rebuilds the token from this text, so noon must stay "00 ... PM".
std::wstring RequestDateText(const std::tm& time)
{
    return Faltrix::Format(L"%02d/%02d/%04d %02d:%02d:%02d.%03d %s", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900,
                           time.tm_hour % 12, time.tm_min, time.tm_sec, 0, time.tm_hour >= 12 ? L"PM" : L"AM");
}

std::wstring TokenTimeText(const std::tm& time)
{
    return Faltrix::Format(L"%04d/%02d/%02d %02d:%02d:%02d.%03d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                           time.tm_hour, time.tm_min, time.tm_sec, 0);
}

// Empty when it cannot be computed.
std::wstring Base64OfSha256(const std::wstring& text)
{
    std::string bytes = Faltrix::ToNarrow(text, CP_UTF8);
    const Faltrix::ScopeExit wipe([&] { Faltrix::Wipe(bytes); });
    const auto digest = Faltrix::Sha256({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (bytes.empty() || !digest)
        return {};

    std::array<wchar_t, 64> encoded{};
    DWORD length = encoded.size();
    if (!CryptBinaryToStringW(digest->data(), digest->size(), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, encoded.data(),
                              &length))
        return {};
    return encoded.data();
}

// Empty when the name has none.
std::wstring FirstIpv4Address(const std::wstring& hostName)
{
    Faltrix::WinSock2API sockets;
    WSADATA data{};
    const bool started = sockets.WSAStartup(MAKEWORD(2, 2), &data) == 0;
    const Faltrix::ScopeExit cleanUp([&] {
        if (started)
            sockets.WSACleanup();
    });

    Faltrix::UniqueResource<ADDRINFOW*, FreeAddrInfoW> addresses;
    if (GetAddrInfoW(hostName.c_str(), nullptr, nullptr, addresses.put()) != 0)
        return {};

    for (const ADDRINFOW* entry = addresses.get(); entry; entry = entry->ai_next) {
        std::array<wchar_t, 46> text{};
        DWORD length = text.size();
        if (entry->ai_family == AF_INET &&
            WSAAddressToStringW(entry->ai_addr, entry->ai_addrlen, nullptr, text.data(), &length) == 0 && text[0])
            return text.data();
    }
    return {};
}

void LogRegistryReadFailure(const wchar_t* key, const wchar_t* valueName, DWORD error) noexcept
{
    LOG(LOG_INFORMATION, L"LogRegistryReadFailure", L"Failed on reading %s/%s from registry hr = %x ", key, valueName,
        error);
}

} // namespace

CQvPublicApiServiceHelper::CQvPublicApiServiceHelper(Clock clock)
    : clock_(clock),
      appKey_(PublicApiSettings::ReadSecret(PublicApiSettings::kAppKeyValue)),
      sharedSecret_(PublicApiSettings::ReadSecret(PublicApiSettings::kSharedSecretValue))
{
    ReadClock();
    CQvPublicApiServiceHelper::BuildLogFolder();
}

CQvPublicApiServiceHelper::~CQvPublicApiServiceHelper()
{
    Faltrix::Wipe(appKey_);
    Faltrix::Wipe(sharedSecret_);
}

bool CQvPublicApiServiceHelper::InitializeIdentity() noexcept
{
    GetHostIdentity();
    return identityKnown_;
}

bool CQvPublicApiServiceHelper::BuildLogFolder() noexcept
try {
    std::array<wchar_t, MAX_PATH> commonData{};
    if (!SHGetSpecialFolderPathW(nullptr, commonData.data(), CSIDL_COMMON_APPDATA, FALSE))
        return false;

    logFolder_ =
        Faltrix::Format(L"%s\\Velcor\\%s%slog", commonData.data(), productCode_, productCode_.empty() ? L"" : L"\\");
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

bool CQvPublicApiServiceHelper::GetHostIdentity() noexcept
try {
    std::array<wchar_t, MAX_COMPUTERNAME_LENGTH + 1> name{};
    DWORD length = name.size();
    if (!GetComputerNameW(name.data(), &length))
        return false;
    machineName_ = name.data();

    std::wstring address = FirstIpv4Address(machineName_);
    if (address.empty())
        return false;
    ipAddress_ = std::move(address);
    identityKnown_ = true;
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

bool CQvPublicApiServiceHelper::BuildRequestHeader(std::wstring& headers, const wchar_t* verb) noexcept
try {
    constexpr wchar_t kFunction[] = L"CQvPublicApiServiceHelper::BuildRequestHeader";
    if (!verb)
        return false;
    if (!identityKnown_)
        GetHostIdentity();

    std::wstring token;
    const Faltrix::ScopeExit wipe([&] { Faltrix::Wipe(token); });
    if (!ReadClock() || !ComputeVerificationToken(token, verb, requestTime_))
        return false;

    HeaderBlock block;
    block.Add(L"Accept", kJsonType);
    block.AddSecret(L"Authorization", BuildSettings::kPublicApiAuthorization);
    block.AddSecret(L"AppKey", appKey_);
    block.Add(L"IPAddress", ipAddress_);
    block.Add(L"MachineName", machineName_);
    block.Add(L"RequestDate", RequestDateText(requestTime_));
    block.Add(L"VendorId", kVendorId);
    block.AddSecret(L"VerificationToken", token);
    block.Add(L"Content-type", kJsonType);

    if (std::wstring location; readOptHeaderValue(kLocationHeader, location)) {
        // A line break would let the value add header lines of its own.
        if (location.find_first_of(L"\r\n") == std::wstring::npos)
            block.Add(kLocationHeader, location);
        else
            LOG(LOG_ERROR, kFunction, L"The value for %s holds a line break and is left out", kLocationHeader);
    }

    Faltrix::AppendSecret(headers, std::wstring_view(block.sent));
    LOG(LOG_INFORMATION, kFunction, L"http header: %s", block.loggable);
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

bool CQvPublicApiServiceHelper::ComputeVerificationToken(std::wstring& token, const wchar_t* verb,
                                                         const std::tm& requestTime) noexcept
try {
    if (!identityKnown_)
        GetHostIdentity();

    const std::wstring time = TokenTimeText(requestTime);
    const std::wstring_view parts[] = {machineName_,           time,     ipAddress_, appKey_, sharedSecret_,
                                       Faltrix::OrEmpty(verb), kVendorId};
    std::wstring input;
    const Faltrix::ScopeExit wipe([&] { Faltrix::Wipe(input); });
    for (const std::wstring_view part : parts)
        Faltrix::AppendSecret(input, part);

    token = Base64OfSha256(input);
    return !token.empty();
} catch (const std::bad_alloc&) {
    return false;
}

bool CQvPublicApiServiceHelper::readOptHeaderValue(const wchar_t* name, std::wstring& value) noexcept
{
    const DWORD error = SecureRegReadText(HKEY_LOCAL_MACHINE, kOptionalHeadersKey, name, value);
    if (error)
        LogRegistryReadFailure(kOptionalHeadersKey, name, error);
    return error == ERROR_SUCCESS;
}

bool CQvPublicApiServiceHelper::ReadClock() noexcept
{
    const std::time_t now = clock_(nullptr);
    return now >= 0 && gmtime_s(&requestTime_, &now) == 0;
}
