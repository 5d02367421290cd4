#include "suite/http/HttpTransport.h"

#include "foundation/text/Text.h"

#include <wininet.h>

#include <vector>

std::wstring QualifiedName(const wchar_t* className, const wchar_t* method)
{
    return std::wstring(className) + L"::" + method;
}

DWORD LastFailure() noexcept
{
    const DWORD error = GetLastError();
    return error ? error : ERROR_INTERNET_INTERNAL_ERROR;
}

bool HttpTransport::SetNumberOption(void* handle, DWORD option, DWORD value) const noexcept
{
    return setOption(handle, option, &value, sizeof value);
}

DWORD HttpTransport::QueryNumber(void* request, DWORD level, DWORD& number) const noexcept
{
    number = 0;
    DWORD bytes = sizeof number;
    DWORD index = 0;
    return query(request, level | HTTP_QUERY_FLAG_NUMBER, &number, &bytes, &index) ? ERROR_SUCCESS : LastFailure();
}

DWORD HttpTransport::QueryText(void* request, DWORD level, DWORD index, std::wstring& text) const
{
    text.clear();
    DWORD bytes = 0;
    DWORD probedIndex = index;
    if (query(request, level, nullptr, &bytes, &probedIndex))
        return ERROR_SUCCESS;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return LastFailure();

    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1);
    if (!query(request, level, buffer.data(), &bytes, &index))
        return LastFailure();
    text = Faltrix::UpToNul(buffer);
    return ERROR_SUCCESS;
}
