#include "standins/demo/Culture.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Text.h"
#include "standins/demo/Failure.h"

#include <array>

namespace Demo {
namespace {

std::wstring LocaleText(const std::wstring& name, LCTYPE what)
{
    std::array<wchar_t, LOCALE_NAME_MAX_LENGTH> text{};
    GetLocaleInfoEx(name.c_str(), what, text.data(), text.size());
    return text.data();
}

std::string Utf8(const std::wstring& text)
{
    return Faltrix::ToNarrow(text, CP_UTF8);
}

} // namespace

Standin::LookupCulture CultureNamed(const std::wstring& name)
{
    const std::wstring code = LocaleText(name, LOCALE_SNAME);
    Require(!code.empty() && IsValidLocaleName(name.c_str()),
            L"Windows knows no culture \"" + name + L"\"; try one such as de-DE or ja-JP.");

    const std::wstring region = LocaleText(code, LOCALE_SISO3166CTRYNAME);
    return {.code = Utf8(code),
            .lcid = static_cast<int>(LocaleNameToLCID(code.c_str(), LOCALE_ALLOW_NEUTRAL_NAMES)),
            .language = Utf8(LocaleText(code, LOCALE_SISO639LANGNAME)),
            .domain = Utf8(Faltrix::ToLowerAscii(region)) + ".velcor.example",
            .sku = "SKU-" + Utf8(region) + "-1"};
}

} // namespace Demo
