#include "suite/http/winhttp/QvHttpRequestData.h"

#include "suite/http/HttpTransport.h"

#include <wininet.h>

namespace {

constexpr const wchar_t* kLogSource = kWinHttpLogSource;
constexpr wchar_t kGetRequestData[] = L"CQvHttpRequestData::GetRequestData";

} // namespace

DWORD CQvHttpRequestData::GetRequestData(std::wstring& body) const noexcept
try {
    LOG(LOG_NORMAL, kGetRequestData, L"Entering CQvHttpRequestData::GetRequestData");
    body.clear();
    std::wstring buffer(2 * _GetRequestDataLen(), L'\0');
    if (buffer.empty())
        return ERROR_SUCCESS;

    size_t used = 0;
    for (const std::wstring& item : items_) {
        DWORD length = buffer.size() - used;
        if (!InternetCanonicalizeUrlW(item.c_str(), buffer.data() + used, &length, 0)) {
            const DWORD error = LastFailure();
            LOG(LOG_ERROR, kGetRequestData, L"failed in call to InternetCanonicalizeUrl");
            return error;
        }
        used += length;
        buffer[used++] = L'&';
    }
    body.assign(buffer, 0, used - 1);
    return ERROR_SUCCESS;
} catch (const std::bad_alloc&) {
    LOG(LOG_ERROR, kGetRequestData, L"mem alloc failed");
    return ERROR_OUTOFMEMORY;
}

size_t CQvHttpRequestData::_GetRequestDataLen() const noexcept
{
    LOG(LOG_NORMAL, L"CQvHttpRequestData::_GetRequestDataLen", L"Entering CQvHttpRequestData::_GetRequestDataLen");
    size_t length = 0;
    for (const std::wstring& item : items_)
        length += item.size() + 1;
    return length == 0 ? 0 : length + 1;
}
