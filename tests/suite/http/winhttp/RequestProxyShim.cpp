#include "tests/suite/http/winhttp/RequestProxyShim.h"

#include "foundation/text/Text.h"
#include "suite/http/winhttp/ProxySettings.h"
#include "tests/suite/http/winhttp/RealWinHttp.h"

namespace Testing {
namespace {

using UniqueInternet = std::unique_ptr<void, decltype([](void* handle) { RealWinHttp().closeHandle(handle); })>;

// The server of the latest connection.
std::wstring host;
INTERNET_PORT port;

struct Request {
    HINTERNET handle = nullptr;
    std::wstring path;
    DWORD flags = 0;
    ProxySettings proxy;
    UniqueInternet twinSession, twinConnection, twin;
} current;

HINTERNET Carrier(HINTERNET handle)
{
    return handle == current.handle && current.twin ? current.twin.get() : handle;
}

void MakeTwin()
{
    const WinHttpApi& real = RealWinHttp();
    current.twinSession.reset(
        real.open(nullptr, current.proxy.accessType, current.proxy.proxy.c_str(), current.proxy.bypass.c_str(), 0));
    current.twinConnection.reset(real.connect(current.twinSession.get(), host.c_str(), port, 0));
    current.twin.reset(real.openRequest(current.twinConnection.get(), nullptr, current.path.c_str(), nullptr, nullptr,
                                        nullptr, current.flags));
}

} // namespace

void InstallRequestProxyShim()
{
    winHttp.connect = [](HINTERNET session, const wchar_t* name, INTERNET_PORT number, DWORD reserved) {
        host = name;
        port = number;
        return RealWinHttp().connect(session, name, number, reserved);
    };
    winHttp.openRequest = [](HINTERNET connection, const wchar_t* verb, const wchar_t* path, const wchar_t* version,
                             const wchar_t* referrer, const wchar_t** types, DWORD flags) {
        current.path = path;
        current.flags = flags;
        return current.handle = RealWinHttp().openRequest(connection, verb, path, version, referrer, types, flags);
    };
    winHttp.setOption = [](HINTERNET handle, DWORD option, void* value, DWORD bytes) {
        if (option == WINHTTP_OPTION_PROXY && handle == current.handle) {
            const auto& info = *static_cast<WINHTTP_PROXY_INFO*>(value);
            current.proxy = {info.dwAccessType, Faltrix::OrEmpty(info.lpszProxy),
                             Faltrix::OrEmpty(info.lpszProxyBypass)};
        }
        return RealWinHttp().setOption(handle, option, value, bytes);
    };
    winHttp.sendRequest = [](HINTERNET handle, auto... rest) {
        current.twin.reset();
        if (current.proxy.accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY)
            MakeTwin();
        return RealWinHttp().sendRequest(Carrier(handle), rest...);
    };
    winHttp.receiveResponse = [](HINTERNET handle, auto... rest) {
        return RealWinHttp().receiveResponse(Carrier(handle), rest...);
    };
    winHttp.queryHeaders = [](HINTERNET handle, auto... rest) {
        return RealWinHttp().queryHeaders(Carrier(handle), rest...);
    };
    winHttp.readData = [](HINTERNET handle, auto... rest) { return RealWinHttp().readData(Carrier(handle), rest...); };
    winHttp.queryDataAvailable = [](HINTERNET handle, DWORD* bytes) {
        return RealWinHttp().queryDataAvailable(Carrier(handle), bytes);
    };
    winHttp.closeHandle = [](HINTERNET handle) {
        if (handle == current.handle)
            current = {};
        return RealWinHttp().closeHandle(handle);
    };
}

} // namespace Testing
