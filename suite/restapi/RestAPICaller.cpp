#include "suite/restapi/RestAPICaller.h"

#include "foundation/crypto/Wipe.h"
#include "foundation/logging/Log.h"
#include "foundation/text/Convert.h"
#include "foundation/text/ProductKey.h"
#include "foundation/text/Text.h"
#include "foundation/win/ScopeExit.h"
#include "suite/http/HttpBody.h"
#include "suite/http/QvHttpSendRequest.h"
#include "suite/qvsync/QvSyncUtil.h"
#include "suite/restapi/QvKVXPublicApiServiceHelper.h"

#include <wininet.h>

#include <array>
#include <ctime>
#include <new>

namespace {

constexpr wchar_t kLogSource[] = L"RestAPICaller";

constexpr int kTries = 2;

// The service is left to refuse a request whose headers could not be built.
std::wstring SignedHeaders()
{
    CQvKVXPublicApiServiceHelper helper;
    ETWLogging::SetLoggingIdentity(nullptr, L"TORV", nullptr, nullptr, 0);
    helper.InitializeHardwareIdSoftwareId();
    helper.GetHostIdentity();

    std::wstring headers;
    helper.BuildRequestHeader(headers, helper.verb().c_str());
    return headers;
}

// False for a body that is too long or incomplete.
// Read to its end, as one read may bring only a part of it; the bound keeps a server from taking all memory.
bool ReadBody(IQvHttpResponse& response, std::string& body)
{
    std::array<char, 4096> piece;
    for (DWORD count = 0; response.ReadData(piece.data(), piece.size(), &count);) {
        if (count == 0)
            return !IsBodyCutShort(response, body.size());
        if (body.size() + count > RestAPICallerGet::kMaxReplyBytes)
            return false;
        body.append(piece.data(), count);
    }
    return false;
}

// Memory that runs short costs the copy, never the reply.
void WriteTestData(const std::wstring& reply) noexcept
{
    try {
        if (!CQvSyncUtil::CanILog())
            return;
        CQvSyncUtil::WriteDataToFile(
            Faltrix::Format(L"Time=%lld\nJsonResponse=%s\n", std::time(nullptr), Faltrix::BlankProductKey(reply)),
            L"RestAPI.response");
    } catch (const std::bad_alloc&) {
        LOG(LOG_ERROR, L"RestAPICallerGet::callRESTAPIGet", L"Out of memory; the reply is kept without its test data");
    }
}

} // namespace

std::wstring RestAPICallerGet::callRESTAPIGet(const std::wstring& url, const HttpStop::Ticket* ticket)
{
    constexpr wchar_t kFunction[] = L"RestAPICallerGet::callRESTAPIGet";

    std::wstring reply;
    try {
        // They hold the application key.
        std::wstring headers = SignedHeaders();
        const Faltrix::ScopeExit wipe([&] { Faltrix::Wipe(headers); });
        DWORD status = 0;
        DWORD error = ERROR_SUCCESS;
        // A try that the stop has ended is not made again.
        for (int attempt = 0; attempt < kTries && !(ticket && ticket->IsStopped()); ++attempt) {
            LOG(LOG_NORMAL, kFunction, L"Calling HttpGetData. url:%s", url);
            error = HttpGetData(url, headers, reply, status, ticket);
            if (status == HTTP_STATUS_OK)
                break;
            LOG(LOG_ERROR, kFunction, L"%d call failed", attempt);
        }
        ValidateHttpGETData(error, reply, status);
    } catch (const std::bad_alloc&) {
        LOG(LOG_ERROR, kFunction, L"Out of memory; the call gives no reply");
        return {};
    }

    WriteTestData(reply);
    return reply;
}

DWORD RestAPICallerGet::HttpGetData(const std::wstring& url, const std::wstring& headers, std::wstring& reply,
                                    DWORD& status, const HttpStop::Ticket* ticket)
{
    constexpr wchar_t kFunction[] = L"RestAPICallerGet::HttpGetData";

    QvHttpResponseRef response;
    if (const DWORD error = QvHttpSendRequest(url.c_str(), headers.c_str(), response.GetAddressOf(), ticket)) {
        LOG(LOG_ERROR, kFunction, L"QvHttpSendRequest failed - error %d", error);
        return error;
    }

    try {
        std::string body;
        if (!ReadBody(*response.Get(), body)) {
            LOG(LOG_ERROR, kFunction, L"Failed to read response data");
            return ERROR_READ_FAULT;
        }
        reply = Faltrix::ToWide(Faltrix::UpToNul(body), CP_THREAD_ACP);
    } catch (const std::bad_alloc&) {
        LOG(LOG_ERROR, kFunction, L"Failed to allocate response buffer");
        return ERROR_NOT_ENOUGH_MEMORY;
    }

    if (response->GetHTTPStatus(&status) != ERROR_SUCCESS || status != HTTP_STATUS_OK) {
        LOG(LOG_ERROR, kFunction, L"GetHTTPStatus failed with error code: %d", status);
        return ERROR_NO_DATA_DETECTED;
    }
    return ERROR_SUCCESS;
}

void RestAPICallerGet::ValidateHttpGETData(DWORD error, std::wstring& reply, DWORD status)
{
    constexpr wchar_t kFunction[] = L"RestAPICallerGet::ValidateHttpGETData";

    const bool succeeded = status == HTTP_STATUS_OK;
    if (reply.empty())
        LOG(LOG_ERROR, kFunction, L"API returns %s status code \"%d\"", succeeded ? L"succeed" : L"error", status);
    else
        LOG(LOG_NORMAL, kFunction, L"API response:\n%s", Faltrix::BlankProductKey(reply));

    if (succeeded) {
        LOG(LOG_NORMAL, kFunction, L"API succeed with lResult = %d, dwStatus = %d", error, status);
    } else {
        LOG(LOG_ERROR, kFunction, L"API failed with lResult = %d, dwStatus = %d", error, status);
        reply.clear();
    }
}
