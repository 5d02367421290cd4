// The answer to one request. It keeps its connection busy until it is released or aborted, and is used by one thread
// at a time. No operation throws; those that return a DWORD return a Win32 error code.
#pragma once

#include "suite/http/QvHttpRefCount.h"

class IQvHttpResponse : public CQvHttpRefCount {
public:
    virtual DWORD GetHTTPStatus(DWORD* status) noexcept = 0;
    virtual DWORD GetContentType(wchar_t* buffer, DWORD* bytes) noexcept = 0;
    // Fails when the answer states no length. For a compressed answer the transport either hides the length or gives
    // that of the compressed body.
    virtual DWORD GetContentLength(DWORD* length) noexcept = 0;
    virtual DWORD GetContentRange(DWORD* first, DWORD* last, DWORD* total) noexcept = 0;
    virtual DWORD GetLastModified(SYSTEMTIME* time) noexcept = 0;

    // As HttpQueryInfoW. The HTTP_QUERY_ levels hold for both transports.
    virtual BOOL QueryInfo(DWORD infoLevel, void* buffer, DWORD* bytes, DWORD* index) noexcept = 0;
    // As InternetReadFile: the decoded body, whose end is a read of 0 bytes. IsBodyCutShort tells whether it was whole.
    virtual BOOL ReadData(void* buffer, DWORD bytesToRead, DWORD* bytesRead) noexcept = 0;
    // Writes what is left of the body to a new file.
    virtual DWORD Save(const wchar_t* fileName) noexcept = 0;
    virtual DWORD Abort() noexcept = 0;
};

using QvHttpResponseRef = QvHttpRef<IQvHttpResponse>;
