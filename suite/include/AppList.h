// Owns an array of product codes in task memory, as CAppInfoReg::QueryAppList hands it out. It lives on its caller's
// stack, on one thread.
//
//     AppList products;
//     if (products.Query(appInfo) == ERROR_SUCCESS)
//         for (const wchar_t* code : products) ...
#pragma once

#include <windows.h>

#include <span>
#include <string>

class CAppInfoReg;

class AppList {
public:
    AppList() = default;
    AppList(const AppList&) = delete;
    AppList& operator=(const AppList&) = delete;
    ~AppList() { Clear(); }

    // Takes the result of the QueryAppList that waits for the list's mutex, and returns its Win32 code.
    DWORD Query(CAppInfoReg& appInfo);

    bool empty() const noexcept { return count_ == 0; }
    const wchar_t* const* begin() const noexcept { return codes_; }
    const wchar_t* const* end() const noexcept { return codes_ + count_; }

private:
    friend class CAppInfoReg;

    // False when memory runs out.
    bool Assign(std::span<const std::wstring> codes) noexcept;
    void Detach(DWORD& count, wchar_t**& codes) noexcept;
    void Clear() noexcept;

    DWORD count_ = 0;
    wchar_t** codes_ = nullptr;
};
