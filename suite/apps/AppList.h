// Owns an array of product codes in task memory, in the form that CAppInfoReg::QueryAppList hands out. It lives on its
// caller's stack, on one thread.
//
//     AppList products;
//     if (appInfo.QueryAppList(products) == ERROR_SUCCESS)
//         for (const wchar_t* code : products) ...
#pragma once

#include <windows.h>

#include <span>
#include <string>

class AppList {
public:
    AppList() = default;
    AppList(const AppList&) = delete;
    AppList& operator=(const AppList&) = delete;
    ~AppList() { Clear(); }

    bool empty() const noexcept { return count_ == 0; }
    const wchar_t* const* begin() const noexcept { return codes_; }
    const wchar_t* const* end() const noexcept { return codes_ + count_; }

    // Takes over an array whose strings, like the array itself, are in task memory.
    void Adopt(DWORD count, wchar_t** codes) noexcept;
    // Copies the codes into task memory. False when memory runs out.
    bool Assign(std::span<const std::wstring> codes) noexcept;
    // Hands the array and its strings over to the caller, and is empty afterwards.
    void Detach(DWORD& count, wchar_t**& codes) noexcept;

private:
    void Clear() noexcept;

    DWORD count_ = 0;
    wchar_t** codes_ = nullptr;
};
