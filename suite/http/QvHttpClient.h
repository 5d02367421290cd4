// What the two clients have in common: the limits on a URL, the borrowing of a cached session, the request's headers,
// and the way from one redirect to the next. A client is used by one thread at a time, and is kept alive by its
// response. Every operation that returns a DWORD returns a Win32 error code.
#pragma once

#include "suite/http/HttpExchange.h"
#include "suite/http/HttpSessionCache.h"
#include "suite/http/IQvHttpResponse.h"

#include <functional>
#include <memory>
#include <string_view>

class CQvHttpClient : public CQvHttpRefCount {
public:
    ~CQvHttpClient() override;

    // A null verb is GET. With a ticket, the request ends when its work is stopped (HttpStop.h); the ticket must
    // outlive the response.
    DWORD SendRequest(const wchar_t* url, const wchar_t* verb, const wchar_t* headers, std::string_view body,
                      IQvHttpResponse** response, const HttpStop::Ticket* ticket = nullptr);

protected:
    // One step of a send: the caller's request, or what a redirect has made of it.
    struct Request {
        std::wstring url;
        const wchar_t* verb;
        const wchar_t* headers;
        std::string_view body;
        const HttpStop::Ticket* ticket;
        HttpTarget target;
    };

    // One of the ways to open a session, with the line that tells it worked.
    struct SessionMode {
        Faltrix::FormatFor<> connected;
        DWORD accessType;
        const wchar_t* bypassList;
    };

    CQvHttpClient(const HttpTransport& transport, HttpSessionCache& cache);

    virtual void BeginSend() = 0;
    // Hears the status of every answer, redirects included.
    virtual void NoteStatus(DWORD /*status*/) {}
    // Connects and sends, and leaves the answer's headers ready to be read from `exchange`.
    virtual DWORD Transmit(Request& request, std::unique_ptr<HttpExchange>& exchange) = 0;
    // Logs its own failure.
    virtual DWORD CrackUrl(const wchar_t* url, HttpTarget& target) = 0;
    // Whether the caller gets an answer of this status, which is no redirect.
    virtual bool AcceptAnswer(const Request& request, void* handle, DWORD status) = 0;
    virtual DWORD CreateResponse(std::unique_ptr<HttpExchange> exchange, IQvHttpResponse** response) noexcept = 0;
    // Replaces `url` with the one that the answer points to.
    virtual DWORD _GetRedirectedUrl(void* handle, std::wstring& url);

    // Gives the previous session back, then finds and checks the request's target. A redirect may not lead from https
    // to http.
    DWORD Locate(Request& request);
    // Borrows a cached session of the server, or has `open` make one and caches that.
    DWORD BorrowSession(const HttpServer& server, const std::function<DWORD(CacheSessionEntry&)>& open);
    void SetTimeouts(void* session) const noexcept;
    // Takes over a request that has just been opened.
    std::unique_ptr<HttpExchange> StartExchange(const Request& request, HttpHandle handle) const;
    void LogConnected(const SessionMode& mode) const noexcept;
    DWORD AddHeaders(void* handle, const wchar_t* headers) const noexcept;

    // These log a failure with `text`, within SendRequest or within `method`, and return the error.
    DWORD SendFailed(Faltrix::FormatFor<DWORD> text, DWORD error) const noexcept;
    DWORD AgentFailed(const wchar_t* method, Faltrix::FormatFor<DWORD, const wchar_t*> text,
                      DWORD error) const noexcept;

    void* Session() const noexcept { return session_->session.get(); }
    void* Connection() const noexcept { return session_->connection.get(); }

private:
    DWORD CheckTarget(const std::wstring& url, const HttpTarget& target) const;
    DWORD CheckAspPage(const std::wstring& url, const std::wstring& path) const noexcept;

    const HttpTransport& transport_;
    HttpSessionCache& cache_;
    CachedSession session_;
};
