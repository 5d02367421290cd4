#include "suite/partner/QvKVXPartnerCustomization.h"

#include "foundation/logging/Log.h"

bool QvKVXPartnerCustomization::GetDisableCultureLookUp()
{
    constexpr wchar_t kFunction[] = L"QvKVXPartnerCustomization::GetDisableCultureLookUp";
    constexpr wchar_t kValueName[] = L"DisableCultureLookup";

    if (FAILED(hives_.OpenKey({}))) {
        LOG(LOG_ERROR, kFunction, L"Failed to open %s", kValueName);
        return false;
    }
    const std::optional<DWORD> disabled = ReadNumber(kValueName);
    if (!disabled)
        LOG(LOG_ERROR, kFunction, L"Failed to read %s", kValueName);
    return disabled == 1u;
}

std::optional<DWORD> QvKVXPartnerCustomization::GetCultureLookUpTimeout()
{
    constexpr wchar_t kFunction[] = L"QvKVXPartnerCustomization::GetCultureLookUpTimeout";

    if (FAILED(hives_.OpenKey({}))) {
        LOG(LOG_ERROR, kFunction, L"Failed to open Settings key");
        return std::nullopt;
    }
    const std::optional<DWORD> seconds = ReadNumber(L"CultureLookUpTimeout");
    if (!seconds)
        LOG(LOG_ERROR, kFunction, L"Failed to read timeout ");
    return seconds == 0u ? std::nullopt : seconds;
}

std::optional<DWORD> QvKVXPartnerCustomization::ReadNumber(const wchar_t* valueName) const
{
    DWORD type = REG_NONE;
    DWORD number = 0;
    DWORD size = sizeof(number);
    // The text "5" fits four bytes too, and would read as 53.
    if (FAILED(hives_.ReadValue(valueName, &type, &number, &size)) || (type != REG_DWORD && type != REG_BINARY))
        return std::nullopt;
    return number;
}
