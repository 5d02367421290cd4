#include "suite/apps/AppList.h"

#include <objbase.h>

#include <algorithm>
#include <utility>

void AppList::Adopt(DWORD count, wchar_t** codes) noexcept
{
    Clear();
    count_ = count;
    codes_ = codes;
}

bool AppList::Assign(std::span<const std::wstring> codes) noexcept
{
    Clear();
    codes_ = static_cast<wchar_t**>(CoTaskMemAlloc(codes.size() * sizeof(wchar_t*)));
    if (!codes_)
        return false;

    for (const std::wstring& code : codes) {
        auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((code.size() + 1) * sizeof(wchar_t)));
        if (!copy)
            return false;
        std::copy_n(code.c_str(), code.size() + 1, copy);
        codes_[count_++] = copy;
    }
    return true;
}

void AppList::Detach(DWORD& count, wchar_t**& codes) noexcept
{
    count = std::exchange(count_, 0);
    codes = std::exchange(codes_, nullptr);
}

void AppList::Clear() noexcept
{
    while (count_ != 0)
        CoTaskMemFree(codes_[--count_]);
    CoTaskMemFree(std::exchange(codes_, nullptr));
}
