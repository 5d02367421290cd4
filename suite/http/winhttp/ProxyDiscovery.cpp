#include "suite/http/winhttp/ProxyDiscovery.h"

#include "foundation/win/Handles.h"
#include "suite/registry/SecureRegistry.h"
#include "suite/registry/SuiteKeys.h"

using namespace Faltrix;

namespace {

constexpr const wchar_t* kLogSource = kWinHttpLogSource;

constexpr wchar_t kSuiteProxyKey[] = L"SOFTWARE\\Velcor\\KVX\\Update\\WinHTTP";
constexpr wchar_t kInternetSettingsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr wchar_t kDetectionValue[] = L"APCheck";

// The lists have no limit of their own, and in a company they are long.
std::wstring ReadSuiteList(const wchar_t* name)
{
    std::wstring list;
    SecureRegReadLongText(HKEY_LOCAL_MACHINE, kSuiteProxyKey, name, list);
    return list;
}

std::wstring ReadScriptUrl()
{
    std::wstring url;
    SecureRegReadText(HKEY_LOCAL_MACHINE, kSuiteProxyKey, L"AutoConfigUrl", url);
    if (url.empty()) {
        LOG(LOG_NORMAL, kHandleProxy, L"TORV AutoConfigUrl not found; trying Windows location");
        SecureRegReadText(HKEY_CURRENT_USER, kInternetSettingsKey, L"AutoConfigURL", url);
    }
    return url;
}

bool IsDetectionAllowed() noexcept
{
    DWORD allowed = 0;
    SecureRegReadNumber(HKEY_LOCAL_MACHINE, SuiteKeys::kSettings, kDetectionValue, allowed);
    return allowed == 1;
}

} // namespace

ProxyDiscovery::~ProxyDiscovery()
{
    if (!scriptUrl_.empty())
        LOG(LOG_INFORMATION, kHandleProxy, L"Freeing AutoProxyOptions.lpszAutoConfigUrl");
    if (!settings_.proxy.empty())
        LOG(LOG_INFORMATION, kHandleProxy, L"Freeing ProxyInfo.lpszProxy");
    if (!settings_.bypass.empty())
        LOG(LOG_INFORMATION, kHandleProxy, L"Freeing ProxyInfo.lpszProxyBypass");
}

DWORD ProxyDiscovery::Run()
{
    scriptUrl_ = ReadScriptUrl();
    if (!scriptUrl_.empty())
        return RunScript();
    if (ReadServerList())
        return ERROR_SUCCESS;

    const DWORD error = ReadInternetSettings();
    return !found_ && IsDetectionAllowed() ? DetectAutomatically() : error;
}

DWORD ProxyDiscovery::ApplyTo(HINTERNET request) const noexcept
{
    LOG(LOG_INFORMATION, kHandleProxy, L"Proxy info: AccessType = %ld", settings_.accessType);
    LOG(LOG_NORMAL, kHandleProxy, L"Proxy info:  Proxy = %s", settings_.proxy);
    LOG(LOG_NORMAL, kHandleProxy, L"Proxy info: ProxyBypass = %s", settings_.bypass);
    const DWORD error = settings_.ApplyTo(request);
    if (error)
        LOG(LOG_ERROR, kHandleProxy, L"failed in WinHttpSetOption with error %ld", error);
    return error;
}

DWORD ProxyDiscovery::RunScript()
{
    LOG(LOG_NORMAL, kHandleProxy, L"autoconfigurl in registry is %s", scriptUrl_);
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = scriptUrl_.c_str();

    const DWORD error = GetProxyForUrl(options);
    if (error)
        LOG(LOG_ERROR, kHandleProxy,
            L"failed in WinHttpGetProxyForUrl with error %ld for option WINHTTP_AUTOPROXY_CONFIG_URL ", error);
    return error;
}

bool ProxyDiscovery::ReadServerList()
{
    LOG(LOG_INFORMATION, kHandleProxy,
        L"We dont have the REGVALUE_TORV_WINHTTP_AUTOCONFIGURL so we will try the server list");
    std::wstring servers = ReadSuiteList(L"ProxyServerList");
    if (servers.empty())
        return false;
    LOG(LOG_NORMAL, kHandleProxy, L"we have got the proxy server list %s ", servers);

    settings_ = {WINHTTP_ACCESS_TYPE_NAMED_PROXY, std::move(servers), ReadSuiteList(L"ProxyBypassList")};
    if (!settings_.bypass.empty())
        LOG(LOG_NORMAL, kHandleProxy, L"we have got the proxy bypass list %s ", settings_.bypass);
    found_ = true;
    return true;
}

DWORD ProxyDiscovery::ReadInternetSettings()
{
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    const DWORD error = winHttp.getIEProxyConfigForCurrentUser(&config) ? ERROR_SUCCESS : LastFailure();
    if (!error) {
        const UniqueGlobal<wchar_t> scriptUrl(config.lpszAutoConfigUrl);
        settings_ = ProxySettings::Adopt({WINHTTP_ACCESS_TYPE_NAMED_PROXY, config.lpszProxy, config.lpszProxyBypass});
        found_ = !settings_.proxy.empty();
    }
    if (!found_)
        LOG(LOG_ERROR, kHandleProxy, L"failed in WinHttpGetIEProxyConfigForCurrentUser with error %ld", error);
    return error;
}

DWORD ProxyDiscovery::DetectAutomatically()
{
    LOG(LOG_INFORMATION, kHandleProxy, L"Attempting to get auto proxy settings from PAC server");
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;

    const DWORD error = GetProxyForUrl(options);
    if (error) {
        LOG(LOG_ERROR, kHandleProxy, L"Auto proxy discovery failed with error %ld", error);
        // Detection that finds nothing takes many seconds, which later processes are spared.
        SecureRegDeleteValue(HKEY_LOCAL_MACHINE, SuiteKeys::kSettings, kDetectionValue);
    }
    return error;
}

DWORD ProxyDiscovery::GetProxyForUrl(WINHTTP_AUTOPROXY_OPTIONS options)
{
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (!winHttp.getProxyForUrl(session_, url_.c_str(), &options, &info))
        return LastFailure();
    settings_ = ProxySettings::Adopt(info);
    found_ = true;
    return ERROR_SUCCESS;
}
