// The HTTP client over WinHTTP, with proxy discovery, cookies and a choice of TLS protocols. WinHTTP must be bound
// before one is used. Callers go through QvHttpSendRequest.h.
#pragma once

#include "foundation/sysinfo/OSVersion.h"
#include "suite/http/QvHttpClient.h"
#include "suite/http/winhttp/CookieConf.h"

#include <atomic>
#include <optional>

// Whether sends look for a proxy. It is cleared for good once there is none, or a send has worked only without it.
extern std::atomic<BOOL> proxyDiscoveryOn;

class ProxySettings;

class CQvHttpH : public CQvHttpClient {
public:
    explicit CQvHttpH(Faltrix::OSVersionCode osVersion = Faltrix::GetOSVersionCode());

    // The status of the latest answer, a redirect or not; 0 before the first.
    DWORD LastStatus() const noexcept { return lastStatus_; }

protected:
    void BeginSend() override { cookies_.Init(); }

    cookieConf cookies_;

private:
    void NoteStatus(DWORD status) override { lastStatus_ = status; }
    DWORD Transmit(Request& request, std::unique_ptr<HttpExchange>& exchange) override;
    DWORD CrackUrl(const wchar_t* url, HttpTarget& target) override;
    bool AcceptAnswer(const Request& request, void* handle, DWORD status) override;
    DWORD CreateResponse(std::unique_ptr<HttpExchange> exchange, IQvHttpResponse** response) noexcept override;
    DWORD _GetRedirectedUrl(void* handle, std::wstring& url) override;

    void GetWinHTTPSecureProtocol(Faltrix::OSVersionCode osVersion);
    DWORD _Init(Request& request);
    DWORD OpenSession(const HttpTarget& target, CacheSessionEntry& entry) const;
    DWORD SetSecureProtocols(void* session) const;
    DWORD OpenRequest(const Request& request, std::unique_ptr<HttpExchange>& exchange) const;
    // Returns the request's proxy settings as they were before.
    ProxySettings ChooseProxy(void* handle, const std::wstring& url) const;
    DWORD HandleProxy(void* handle, const std::wstring& url) const;
    DWORD Send(HttpExchange& exchange, std::string_view body, const ProxySettings& previousProxy) const;

    const Faltrix::OSVersionCode osVersion_;
    DWORD lastStatus_ = 0;
    // WinHTTP protocol flags; nothing leaves the choice to the system.
    std::optional<DWORD> secureProtocols_;
};
