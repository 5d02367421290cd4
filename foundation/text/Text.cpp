#include "foundation/text/Text.h"

#include <windows.h>

#include <algorithm>

namespace Faltrix {

std::wstring ToLowerAscii(std::wstring_view text)
{
    std::wstring result(text);
    for (wchar_t& unit : result)
        unit = ToLowerAscii(unit);
    return result;
}

bool EqualsIgnoreCase(std::wstring_view left, std::wstring_view right) noexcept
{
    if (left.size() != right.size())
        return false;
    const int length = static_cast<int>(left.size());
    return length == 0 || CompareStringOrdinal(left.data(), length, right.data(), length, TRUE) == CSTR_EQUAL;
}

std::wstring_view Trim(std::wstring_view text, std::wstring_view blanks)
{
    text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
    return text.substr(0, text.find_last_not_of(blanks) + 1);
}

int32_t LeadingNumber(std::wstring_view text)
{
    text = Trim(text);
    const bool negative = text.starts_with(L'-');
    if (negative || text.starts_with(L'+'))
        text.remove_prefix(1);

    const int64_t limit = negative ? -int64_t{INT32_MIN} : INT32_MAX;
    int64_t magnitude = 0;
    for (const wchar_t digit : text.substr(0, text.find_first_not_of(L"0123456789")))
        magnitude = std::min(magnitude * 10 + (digit - L'0'), limit);
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::vector<std::wstring> SplitString(std::wstring_view text, wchar_t separator, bool skipEmpty)
{
    std::vector<std::wstring> pieces;
    if (text.empty())
        return pieces;

    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start || !skipEmpty)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace Faltrix
