// The answer to a request: the request's handle, and a reference to the client whose connection it is on. Used by one
// thread at a time.
#pragma once

#include "foundation/win/OutOfMemory.h"
#include "suite/http/HttpExchange.h"
#include "suite/http/IQvHttpResponse.h"

#include <cstdint>
#include <memory>

class CQvHttpResponse : public IQvHttpResponse {
public:
    CQvHttpResponse(std::unique_ptr<HttpExchange> exchange, CQvHttpRefCount* client,
                    const HttpTransport& transport = kWinInet);
    ~CQvHttpResponse() override;

    DWORD GetHTTPStatus(DWORD* status) noexcept override;
    DWORD GetContentType(wchar_t* buffer, DWORD* bytes) noexcept override;
    DWORD GetContentLength(DWORD* length) noexcept override;
    DWORD GetContentRange(DWORD* first, DWORD* last, DWORD* total) noexcept override;
    DWORD GetLastModified(SYSTEMTIME* time) noexcept override;
    BOOL QueryInfo(DWORD infoLevel, void* buffer, DWORD* bytes, DWORD* index) noexcept override;
    BOOL ReadData(void* buffer, DWORD bytesToRead, DWORD* bytesRead) noexcept override;
    DWORD Save(const wchar_t* fileName) noexcept override;
    DWORD Abort() noexcept override;

private:
    void _DeInit() noexcept;
    DWORD QueryHeader(const wchar_t* method, DWORD level, void* buffer, DWORD* bytes) noexcept;
    DWORD LogQueryResult(const wchar_t* method, DWORD error) const noexcept;
    DWORD CopyBodyTo(HANDLE file);
    // Null once the response is released.
    void* RequestHandle() const noexcept { return exchange_ ? exchange_->get() : nullptr; }

    const HttpTransport& transport_;
    QvHttpRef<CQvHttpRefCount> client_;
    std::unique_ptr<HttpExchange> exchange_;
    uint64_t bodyBytesRead_ = 0;
};

// Takes the request over, also when it fails. Returns a Win32 error code.
template <typename Response>
DWORD CreateHttpResponse(std::unique_ptr<HttpExchange> exchange, CQvHttpRefCount* client,
                         IQvHttpResponse** response) noexcept
{
    if (!exchange || !exchange->get() || !client || !response)
        return ERROR_INVALID_PARAMETER;
    return Faltrix::OrOutOfMemory([&]() -> DWORD {
        *response = MakeQvHttpRef<Response>(std::move(exchange), client).Detach();
        return ERROR_SUCCESS;
    });
}
