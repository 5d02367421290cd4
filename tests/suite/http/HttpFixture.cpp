#include "tests/suite/http/HttpFixture.h"

#include "foundation/text/Convert.h"
#include "standins/machine/Machine.h"
#include "suite/http/QvHttpSwitches.h"
#include "suite/http/winhttp/QvHttpH.h"
#include "suite/http/winhttp/WinHttpBinding.h"
#include "tests/suite/http/winhttp/RealWinHttp.h"

namespace Testing {

const WinHttpApi& RealWinHttp()
{
    static const WinHttpApi bound = (Standin::Check(BindWinHttp(), L"BindWinHttp"), winHttp);
    return bound;
}

std::string ReadBody(IQvHttpResponse& response)
{
    std::string body;
    char buffer[4096];
    for (DWORD read = 0; response.ReadData(buffer, sizeof buffer, &read) && read > 0;)
        body.append(buffer, read);
    return body;
}

HttpFixture::HttpFixture(bool overWinHttp)
{
    RealWinHttp();
    Standin::Check(SetWinHttpSwitch(overWinHttp), L"SetWinHttpSwitch");
}

HttpFixture::~HttpFixture()
{
    response.Reset();
    QvHttpCloseCachedSessions();
    winHttp = RealWinHttp();
    SetWinHttpSwitch(false);
    SetAspTrustSwitch(false);
    proxyDiscoveryOn = TRUE;
}

std::wstring HttpFixture::url(std::wstring_view path, Listener listener)
{
    return Standin::LookupService::BaseUrl(listener).append(path);
}

std::string HttpFixture::narrowUrl(std::wstring_view path, Listener listener)
{
    return Faltrix::ToNarrow(url(path, listener), CP_UTF8);
}

DWORD HttpFixture::get(const std::wstring& address, const wchar_t* headers)
{
    const DWORD error = QvHttpSendRequest(address.c_str(), headers, response.ReleaseAndGetAddressOf());
    EXPECT_EQ(response.Get() != nullptr, error == ERROR_SUCCESS);
    return error;
}

std::string HttpFixture::fetch(const HttpReply& reply, const std::wstring& address)
{
    service.script(reply);
    Standin::Check(get(address), address);
    return ReadBody(*response.Get());
}

std::vector<std::string> HttpFixture::targets()
{
    std::vector<std::string> targets;
    for (const Standin::SeenRequest& request : service.requests())
        targets.push_back(request.target);
    return targets;
}

std::string HttpFixture::lastHeader(std::string_view name)
{
    const auto requests = service.requests();
    return requests.at(requests.size() - 1).header(name).value_or("none");
}

} // namespace Testing
