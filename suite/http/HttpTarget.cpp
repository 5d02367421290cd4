#include "suite/http/HttpTarget.h"

#include "suite/http/HttpTransport.h"

#include <wininet.h>

DWORD CrackInternetUrl(const wchar_t* url, HttpTarget& target)
{
    // Neither ICU_DECODE nor ICU_ESCAPE: both undo escapes, so that a "%26" in a value would start a new parameter, and
    // a "%2F" in a user name could pass it off as the host.
    auto components = HostAndPathComponents<URL_COMPONENTSW>();
    if (!InternetCrackUrlW(url, 0, 0, &components))
        return LastFailure();
    target = TargetOf(components, INTERNET_SCHEME_HTTPS);
    return ERROR_SUCCESS;
}

// UrlCombineW is no help: some versions rewrite the query, and overrun their buffers on a long Location.
std::wstring ResolveLocation(const std::wstring& base, const std::wstring& location)
{
    const bool hasScheme = location.find(L':') < location.find_first_of(L"/?#");
    if (hasScheme)
        return location;
    if (location.starts_with(L"//"))
        return base.substr(0, base.find(L"//")) + location;
    if (location.empty() || location.starts_with(L'#'))
        return base;

    const std::wstring page = base.substr(0, base.find_first_of(L"?#"));
    if (location.starts_with(L'?'))
        return page + location;
    const std::wstring origin = page.substr(0, page.find(L'/', page.find(L"//") + 2));
    if (location.starts_with(L'/'))
        return origin + location;

    const auto parentOf = [&](const std::wstring& url) { return url == origin ? url : url.substr(0, url.rfind(L'/')); };
    std::wstring folder = parentOf(page);
    std::wstring_view rest = location;
    for (; rest.starts_with(L"./") || rest.starts_with(L"../"); rest.remove_prefix(rest.find(L'/') + 1)) {
        if (rest.starts_with(L"../"))
            folder = parentOf(folder);
    }
    return (folder + L'/').append(rest);
}
