// The settings through which a partner steers the culture look-up. Call Initialize first, on the same thread.
#pragma once

#include "suite/partner/QvPartnerCustomizationBase.h"

#include <optional>

class QvKVXPartnerCustomization : public QvPartnerCustomizationBase {
public:
    bool GetDisableCultureLookUp();

    // The seconds between look-ups. Nothing when the caller's default applies.
    std::optional<DWORD> GetCultureLookUpTimeout();

private:
    std::optional<DWORD> ReadNumber(const wchar_t* valueName) const;
};
