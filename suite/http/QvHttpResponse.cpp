#include "suite/http/QvHttpResponse.h"

#include "foundation/text/Convert.h"
#include "foundation/win/Handles.h"
#include "suite/http/HttpBody.h"

#include <wininet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <tuple>
#include <vector>

namespace {

constexpr DWORD kSaveBufferBytes = 10240;

// "<first>-<last>/<total>"
std::optional<std::array<DWORD, 3>> ParseRange(const std::string& text)
{
    constexpr std::array kFollowers = {'-', '/', '\0'};
    std::array<DWORD, 3> numbers{};
    const char* next = text.c_str();
    for (size_t i = 0; i < numbers.size(); ++i) {
        const auto [end, error] = std::from_chars(next, text.c_str() + text.size(), numbers[i]);
        if (error != std::errc() || *end != kFollowers[i])
            return std::nullopt;
        next = end + 1;
    }
    return numbers;
}

} // namespace

CQvHttpResponse::CQvHttpResponse(std::unique_ptr<HttpExchange> exchange, CQvHttpRefCount* client,
                                 const HttpTransport& transport)
    : transport_(transport), client_(client), exchange_(std::move(exchange))
{
    // The HTTP client's own identity is all null, group included; it counts only for a logger not made yet.
    ETWLogging::SetLoggingIdentity(nullptr, nullptr, nullptr, nullptr, 0);
}

CQvHttpResponse::~CQvHttpResponse()
{
    LOG_RESPONSE(transport_, LOG_NORMAL, (L"~" + std::wstring(transport_.responseClass)).c_str(), L"entering");
    _DeInit();
}

void CQvHttpResponse::_DeInit() noexcept
{
    LOG_RESPONSE(transport_, LOG_NORMAL, L"_DeInit", L"entering");
    exchange_.reset();
    client_.Reset();
}

DWORD CQvHttpResponse::GetHTTPStatus(DWORD* status) noexcept
{
    constexpr wchar_t kMethod[] = L"GetHTTPStatus";
    LOG_RESPONSE(transport_, LOG_NORMAL, kMethod, L"entering");
    if (!status) {
        LOG_RESPONSE(transport_, LOG_ERROR, kMethod,
                     L"CQvHttpResponse::GetHTTPStatus called with ERROR_INVALID_PARAMETER");
        return ERROR_INVALID_PARAMETER;
    }
    return LogQueryResult(kMethod, transport_.QueryNumber(RequestHandle(), HTTP_QUERY_STATUS_CODE, *status));
}

DWORD CQvHttpResponse::GetContentType(wchar_t* buffer, DWORD* bytes) noexcept
{
    return QueryHeader(L"GetContentType", HTTP_QUERY_CONTENT_TYPE, buffer, bytes);
}

DWORD CQvHttpResponse::GetContentLength(DWORD* length) noexcept
{
    if (!length)
        return ERROR_INVALID_PARAMETER;
    return LogQueryResult(L"GetContentLength",
                          transport_.QueryNumber(RequestHandle(), HTTP_QUERY_CONTENT_LENGTH, *length));
}

DWORD CQvHttpResponse::GetContentRange(DWORD* first, DWORD* last, DWORD* total) noexcept
{
    constexpr wchar_t kMethod[] = L"GetContentRange";
    if (!first || !last || !total)
        return ERROR_INVALID_PARAMETER;
    *first = *last = *total = 0;

    try {
        std::wstring text;
        if (const DWORD error = transport_.QueryText(RequestHandle(), HTTP_QUERY_CONTENT_RANGE, 0, text))
            return LogQueryResult(kMethod, error);

        const auto range = ParseRange(Faltrix::ToNarrow(text, CP_UTF8));
        if (!range) {
            LOG_RESPONSE(transport_, LOG_ERROR, kMethod, transport_.texts.rangeInvalid);
            return ERROR_INVALID_DATA;
        }
        std::tie(*first, *last, *total) = std::tuple_cat(*range);
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        LOG_RESPONSE(transport_, LOG_ERROR, kMethod, L"Failed to allocate lpszRange buffer");
        return ERROR_OUTOFMEMORY;
    }
}

DWORD CQvHttpResponse::GetLastModified(SYSTEMTIME* time) noexcept
{
    constexpr wchar_t kMethod[] = L"GetLastModified";
    if (!time) {
        LOG_RESPONSE(transport_, LOG_ERROR, kMethod, L"GetLastModified called with ERROR_INVALID_PARAMETER ");
        return ERROR_INVALID_PARAMETER;
    }
    *time = {};
    DWORD bytes = sizeof *time;
    return QueryHeader(kMethod, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, time, &bytes);
}

BOOL CQvHttpResponse::QueryInfo(DWORD infoLevel, void* buffer, DWORD* bytes, DWORD* index) noexcept
{
    return transport_.query(RequestHandle(), infoLevel, buffer, bytes, index);
}

BOOL CQvHttpResponse::ReadData(void* buffer, DWORD bytesToRead, DWORD* bytesRead) noexcept
{
    // A read of more than has come would wait for the rest with no regard for the deadline or a stop, so the wait is
    // the exchange's and the read takes only what is there. The read that finds the end of a whole body waits for
    // nothing, and is left to come after a stop.
    if (exchange_ && bytesToRead > 0 && bytesRead && !IsBodyWhole(*this, bodyBytesRead_)) {
        DWORD available = 0;
        if (const DWORD error = exchange_->WaitForData(available)) {
            *bytesRead = 0;
            SetLastError(error);
            return FALSE;
        }
        bytesToRead = std::min(bytesToRead, available);
    }
    const BOOL succeeded = transport_.read(RequestHandle(), buffer, bytesToRead, bytesRead);
    if (succeeded && bytesRead)
        bodyBytesRead_ += *bytesRead;
    return succeeded;
}

DWORD CQvHttpResponse::Save(const wchar_t* fileName) noexcept
{
    const Faltrix::UniqueHandle file =
        Faltrix::OpenFileHandle(fileName, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file) {
        const DWORD error = LastFailure();
        LOG_RESPONSE(transport_, LOG_ERROR, L"Save", L"Create File returned error %ld", error);
        return error;
    }

    try {
        return CopyBodyTo(file.get());
    } catch (const std::bad_alloc&) {
        LOG_RESPONSE(transport_, LOG_ERROR, L"Save", L"error %ld", ERROR_OUTOFMEMORY);
        return ERROR_OUTOFMEMORY;
    }
}

DWORD CQvHttpResponse::Abort() noexcept
{
    LOG_RESPONSE(transport_, LOG_NORMAL, L"Abort", L"entering");
    _DeInit();
    return ERROR_SUCCESS;
}

DWORD CQvHttpResponse::QueryHeader(const wchar_t* method, DWORD level, void* buffer, DWORD* bytes) noexcept
{
    DWORD index = 0;
    return LogQueryResult(method, QueryInfo(level, buffer, bytes, &index) ? ERROR_SUCCESS : LastFailure());
}

DWORD CQvHttpResponse::LogQueryResult(const wchar_t* method, DWORD error) const noexcept
{
    if (error)
        LOG_RESPONSE(transport_, LOG_ERROR, method, transport_.texts.queryFailed, error);
    return error;
}

DWORD CQvHttpResponse::CopyBodyTo(HANDLE file)
{
    const auto failed = [this](Faltrix::FormatFor<DWORD> text, DWORD error) {
        LOG_RESPONSE(transport_, LOG_ERROR, L"Save", text, error);
        return error;
    };

    std::vector<BYTE> buffer(kSaveBufferBytes);
    for (;;) {
        DWORD read = 0;
        if (!ReadData(buffer.data(), kSaveBufferBytes, &read))
            return failed(transport_.texts.readFailed, LastFailure());
        if (read == 0)
            return IsBodyCutShort(*this, bodyBytesRead_) ? failed(transport_.texts.readFailed, ERROR_READ_FAULT)
                                                         : ERROR_SUCCESS;

        DWORD written = 0;
        if (!WriteFile(file, buffer.data(), read, &written, nullptr))
            return failed(L"WriteFile error %ld", LastFailure());
        if (written < read)
            return ERROR_WRITE_FAULT;
    }
}
