// A fresh service, a captured log, and HTTP clients in the state they have at load.
#pragma once

#include "standins/lookup/LookupService.h"
#include "suite/http/QvHttpSendRequest.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

namespace Testing {

using Standin::Delivery;
using Standin::HttpReply;
using Standin::Listener;

// The numbers are the same in both stacks, whose headers can't be included together.
inline constexpr DWORD kInvalidUrl = 12005;
inline constexpr DWORD kUnknownScheme = 12006;
inline constexpr DWORD kHttpsToHttp = 12040;
inline constexpr DWORD kHeaderNotFound = 12150;
inline constexpr DWORD kInvalidServerResponse = 12152;
inline constexpr DWORD kRedirectFailed = 12156;

std::string ReadBody(IQvHttpResponse& response);

class HttpFixture : public testing::Test {
protected:
    explicit HttpFixture(bool overWinHttp = false);
    ~HttpFixture() override;

    static std::wstring url(std::wstring_view path = L"/page", Listener listener = Listener::Secure);
    static std::string narrowUrl(std::wstring_view path, Listener listener = Listener::Secure);

    // Sends a GET. Its answer replaces `response`.
    DWORD get(const std::wstring& address = url(), const wchar_t* headers = nullptr);
    // Has the service give the reply to a GET, and returns the body that arrives.
    std::string fetch(const HttpReply& reply, const std::wstring& address = url());

    std::vector<std::string> targets();
    // The header of the latest request; "none" when it had none.
    std::string lastHeader(std::string_view name);

    Standin::LookupService service;
    LogCapture log;
    QvHttpResponseRef response;
};

// For tests that may replace entries of the WinHTTP table.
class WinHttpFixture : public HttpFixture {
protected:
    WinHttpFixture() : HttpFixture(true) {}
};

// For what holds on both transports. The parameter is the WinHTTP switch.
class BothTransportsFixture : public HttpFixture, public testing::WithParamInterface<bool> {
protected:
    BothTransportsFixture() : HttpFixture(GetParam()) {}

    static std::wstring pick(const wchar_t* winInet, const wchar_t* winHttp) { return GetParam() ? winHttp : winInet; }
};

#define ON_BOTH_TRANSPORTS(suite)                                                                                      \
    INSTANTIATE_TEST_SUITE_P(Http, suite, testing::Bool(),                                                             \
                             [](const auto& info) { return info.param ? "WinHttp" : "WinInet"; })

} // namespace Testing
