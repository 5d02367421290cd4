#include "standins/lookup/LookupService.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Format.h"
#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"
#include "standins/lookup/ControlChannel.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"

#include <bcrypt.h>
#include <wincrypt.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Standin {
namespace {

using namespace Faltrix;

constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Velcor\\KVX\\PublicApi";

// The script's names, in the order of the enumerations.
constexpr std::array<std::string_view, 4> kListenerNames = {"secure", "untrusted", "plain", "proxy"};
constexpr std::array kDeliveryNames = {"plain",      "chunked", "gzip", "until-close",
                                       "short-body", "dropped", "raw",  "trickle"};

u_short PortOf(std::string_view listener)
{
    std::wstring variable = L"LOOKUP_" + ToWide(listener, CP_UTF8) + L"_PORT";
    const wchar_t* port = _wgetenv(_wcsupr(variable.data()));
    if (!port)
        throw std::runtime_error("This program needs the look-up service: start it through lookup-service.py.");
    return static_cast<u_short>(LeadingNumber(port));
}

template <size_t Size>
std::array<BYTE, Size> RandomBytes()
{
    std::array<BYTE, Size> bytes;
    Check(BCryptGenRandom(nullptr, bytes.data(), Size, BCRYPT_USE_SYSTEM_PREFERRED_RNG), L"BCryptGenRandom");
    return bytes;
}

std::wstring NewAppKey()
{
    std::wstring key;
    for (const BYTE byte : RandomBytes<16>())
        key += Format(L"%02X", byte);
    return key + L"KVX";
}

std::wstring NewSharedSecret()
{
    const auto bytes = RandomBytes<32>();
    std::array<wchar_t, 64> text;
    DWORD length = text.size();
    if (!CryptBinaryToStringW(bytes.data(), bytes.size(), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, text.data(),
                              &length))
        Check(GetLastError(), L"CryptBinaryToStringW");
    return {text.data(), length};
}

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

Fields WithReply(Fields command, const HttpReply& reply)
{
    command.insert(command.end(), {std::to_string(reply.status), kDeliveryNames.at(static_cast<size_t>(reply.delivery)),
                                   Flag(reply.held), Flag(reply.body.has_value()), reply.body.value_or("")});
    for (const auto& [name, value] : reply.headers)
        command.insert(command.end(), {name, value});
    return command;
}

SeenRequest ParseRequest(const Fields& fields)
{
    const auto listener = std::ranges::find(kListenerNames, fields.at(0)) - kListenerNames.begin();
    SeenRequest request{.listener = static_cast<Listener>(listener),
                        .method = fields.at(3),
                        .target = fields.at(4),
                        .headers = {},
                        .body = fields.at(2),
                        .tokenValid = fields.at(1) == "1"};
    for (size_t at = 5; at < fields.size(); at += 2)
        request.headers.emplace_back(fields[at], fields.at(at + 1));
    return request;
}

} // namespace

std::optional<std::string> SeenRequest::header(std::string_view name) const
{
    for (const auto& [candidate, value] : headers) {
        if (EqualsIgnoreCase(ToWide(candidate, CP_UTF8), ToWide(name, CP_UTF8)))
            return value;
    }
    return std::nullopt;
}

LookupService::LookupService()
    : channel_(std::make_unique<ControlChannel>(PortOf("control"))),
      appKey_(NewAppKey()),
      sharedSecret_(NewSharedSecret())
{
    channel_->call({"reset", ToNarrow(appKey_, CP_UTF8), ToNarrow(sharedSecret_, CP_UTF8)});
    setCulture({});
    installSettings();
}

LookupService::~LookupService()
{
    try {
        release();
    } catch (const std::exception&) {
        // A service that is gone holds nothing.
    }
}

void LookupService::installSettings(Listener listener) const
{
    SetText(kSettingsKey, L"BaseUrl", BaseUrl(listener));
    InstallSecret(L"AppKey", appKey_);
    InstallSecret(L"SharedSecret", sharedSecret_);
}

void LookupService::InstallSecret(const std::wstring& name, const std::wstring& text)
{
    DATA_BLOB plain{static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                    reinterpret_cast<BYTE*>(const_cast<wchar_t*>(text.data()))};
    DATA_BLOB sealed{};
    if (!CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr,
                          CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &sealed))
        Check(GetLastError(), name);
    const UniqueLocal<BYTE> bytes(sealed.pbData);
    SetValue(kSettingsKey, name, {REG_BINARY, std::string(bytes.get(), bytes.get() + sealed.cbData)});
}

std::wstring LookupService::BaseUrl(Listener listener)
{
    const bool secure = listener == Listener::Secure || listener == Listener::Untrusted;
    return Format(L"%s://localhost:%u", secure ? L"https" : L"http",
                  PortOf(kListenerNames.at(static_cast<size_t>(listener))));
}

void LookupService::setCulture(const LookupCulture& culture)
{
    channel_->call({"culture", culture.code, std::to_string(culture.lcid), culture.language, culture.domain,
                    culture.sku, Flag(culture.swap)});
}

void LookupService::script(const HttpReply& reply, unsigned times)
{
    channel_->call(WithReply({"script", std::to_string(times)}, reply));
}

void LookupService::scriptAlways(const HttpReply& reply)
{
    channel_->call(WithReply({"script_always"}, reply));
}

void LookupService::clearScript()
{
    channel_->call({"clear_script"});
}

void LookupService::release()
{
    channel_->call({"release"});
}

std::vector<SeenRequest> LookupService::requests()
{
    std::vector<SeenRequest> requests;
    for (const std::string& packed : channel_->call({"requests"}))
        requests.push_back(ParseRequest(UnpackFields(packed)));
    return requests;
}

void LookupService::clearRequests()
{
    channel_->call({"clear_requests"});
}

bool LookupService::waitForRequests(size_t count, std::chrono::milliseconds timeout)
{
    return channel_->call({"wait", std::to_string(count), std::to_string(timeout.count())}).at(0) == "1";
}

unsigned LookupService::tlsConnections()
{
    return std::stoul(channel_->call({"tls_connections"}).at(0));
}

} // namespace Standin
