#include "suite/http/UrlTrust.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "suite/http/HttpTarget.h"

#include <BuildSettings.h>

#include <algorithm>
#include <array>

using namespace Faltrix;

namespace {

constexpr wchar_t kLogSource[] = L"UrlTrust";
constexpr std::array<std::wstring_view, 2> kCustomProtocols = {L"torv:", L"about:"};

bool IsTrustedHost(std::wstring_view host)
{
    const std::wstring dotted = L'.' + ToLowerAscii(host);
    return std::ranges::any_of(BuildSettings::kTrustedDomains,
                               [&](const wchar_t* domain) { return dotted.ends_with(L'.' + std::wstring(domain)); });
}

} // namespace

bool IsCustomProtocolUrl(const wchar_t* url) noexcept
{
    const std::wstring_view text = OrEmpty(url);
    return std::ranges::any_of(kCustomProtocols, [&](std::wstring_view prefix) {
        return text.size() > prefix.size() && EqualsIgnoreCase({text.data(), prefix.size()}, prefix);
    });
}

bool IsUrlTrusted(const wchar_t* url)
{
    constexpr wchar_t kFunction[] = L"IsUrlTrusted";
    url = OrEmpty(url);
    if (IsCustomProtocolUrl(url)) {
        LOG(LOG_NORMAL, kFunction, L"Custom Protocol - trusted - %s", url);
        return true;
    }

    HttpTarget target;
    DWORD error = CrackInternetUrl(url, target);
    if (!error && target.server.host.size() > kMaxHostLength)
        error = ERROR_INSUFFICIENT_BUFFER;
    if (error) {
        LOG(LOG_ERROR, kFunction, L"InternetCrackUrl failed for (%s) - %u", url, error);
        return false;
    }
    if (!target.secure) {
        LOG(LOG_NORMAL, kFunction, L"Protocol not ssl - don't trust - %s", url);
        return false;
    }
    if (!IsTrustedHost(target.server.host)) {
        LOG(LOG_NORMAL, kFunction, L"domain not trusted - don't trust - %s", url);
        return false;
    }
    LOG(LOG_NORMAL, kFunction, L"domain trusted - %s", url);
    return true;
}
