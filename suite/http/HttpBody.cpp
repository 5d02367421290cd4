#include "suite/http/HttpBody.h"

#include "foundation/text/Text.h"

#include <wininet.h>

#include <array>

namespace {

bool IsEncoded(IQvHttpResponse& response) noexcept
{
    std::array<wchar_t, 16> encoding{};
    DWORD bytes = sizeof encoding;
    if (!response.QueryInfo(HTTP_QUERY_CONTENT_ENCODING, encoding.data(), &bytes, nullptr))
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    return !Faltrix::EqualsIgnoreCase(Faltrix::UpToNul(encoding), L"identity");
}

bool StatesLength(IQvHttpResponse& response, DWORD& stated) noexcept
{
    DWORD bytes = sizeof stated;
    return response.QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &stated, &bytes, nullptr);
}

} // namespace

bool IsBodyCutShort(IQvHttpResponse& response, uint64_t bytesRead) noexcept
{
    DWORD stated = 0;
    return StatesLength(response, stated) && bytesRead < stated && !IsEncoded(response);
}

bool IsBodyWhole(IQvHttpResponse& response, uint64_t bytesRead) noexcept
{
    DWORD stated = 0;
    return StatesLength(response, stated) && bytesRead >= stated && !IsEncoded(response);
}
