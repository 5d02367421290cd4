// The items of a form that the WinHTTP client posts. It belongs to the caller, and to one thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CQvHttpRequestData {
public:
    // Each item is "name=value".
    explicit CQvHttpRequestData(std::vector<std::wstring> items = {}) : items_(std::move(items)) {}

    // The items, escaped and joined with "&"; empty when there are none. Escaping may at most double the length.
    // Returns a Win32 error code.
    DWORD GetRequestData(std::wstring& body) const noexcept;

private:
    size_t _GetRequestDataLen() const noexcept;

    std::vector<std::wstring> items_;
};
