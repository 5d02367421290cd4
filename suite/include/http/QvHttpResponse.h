// The response of either client: a request handle of its transport, and a reference to the client whose connection the
// request is on. Used by one thread at a time.
#pragma once

#include "suite/include/http/HttpTransport.h"
#include "suite/include/http/IQvHttpResponse.h"

#include <cstdint>

class CQvHttpResponse final : public IQvHttpResponse {
public:
    // Takes the request over, also when it fails. Returns a Win32 error code.
    static DWORD Create(const HttpTransport& transport, HttpHandle request, CQvHttpRefCount* client,
                        IQvHttpResponse** response) noexcept;

    CQvHttpResponse(const HttpTransport& transport, HttpHandle request, CQvHttpRefCount* client);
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
    bool IsBodyCutShort() noexcept;

    const HttpTransport& transport_;
    QvHttpRef<CQvHttpRefCount> client_;
    HttpHandle request_;
    uint64_t bodyBytesRead_ = 0;
};
