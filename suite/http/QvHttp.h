// The HTTP client over WinINet. A failed send is repeated twice, each time on a new session of a further mode. Callers
// go through QvHttpSendRequest.h.
#pragma once

#include "suite/http/QvHttpClient.h"

extern HttpSessionCache WinInetcache;

class CQvHttp final : public CQvHttpClient {
public:
    CQvHttp();

private:
    void BeginSend() override { attempt_ = 0; }
    DWORD Transmit(Request& request, std::unique_ptr<HttpExchange>& exchange) override;
    DWORD CrackUrl(const wchar_t* url, HttpTarget& target) override;
    bool AcceptAnswer(const Request& request, void* handle, DWORD status) override;
    DWORD CreateResponse(std::unique_ptr<HttpExchange> exchange, IQvHttpResponse** response) noexcept override;

    DWORD _Init(Request& request);
    static DWORD Send(HttpExchange& exchange, std::string_view body) noexcept;
    DWORD OpenSession(const HttpServer& server, CacheSessionEntry& entry) const;
    DWORD _GetRequestFlags(bool secure) const noexcept;

    const bool ignoreCertificate_ = false;
    // The failed sends so far, over all redirects, and why the last one failed.
    unsigned attempt_ = 0;
    DWORD sendError_ = ERROR_SUCCESS;
};
