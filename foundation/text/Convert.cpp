#include "foundation/text/Convert.h"

#include <climits>

namespace Faltrix {

std::wstring ToWide(std::string_view text, UINT codePage)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};

    const auto convert = [&](wchar_t* out, size_t room) -> size_t {
        return MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out,
                                   static_cast<int>(room));
    };
    std::wstring result(convert(nullptr, 0), L'\0');
    result.resize(convert(result.data(), result.size()));
    return result;
}

std::string ToNarrow(std::wstring_view text, UINT codePage)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};

    const auto convert = [&](char* out, size_t room) -> size_t {
        return WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out, static_cast<int>(room),
                                   nullptr, nullptr);
    };
    std::string result(convert(nullptr, 0), '\0');
    result.resize(convert(result.data(), result.size()));
    return result;
}

bool CanRepresent(std::wstring_view text, UINT codePage)
{
    if (text.empty())
        return true;
    if (text.size() > INT_MAX)
        return false;

    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                            nullptr, &usedDefault) > 0)
        return !usedDefault;
    // UTF-8 and a few other code pages refuse the question; for them, the text must come back as it went.
    return ToWide(ToNarrow(text, codePage), codePage) == text;
}

} // namespace Faltrix
