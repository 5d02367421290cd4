#include "Selmar/CultureMapUpdate.h"

#include "foundation/logging/Log.h"
#include "suite/registry/SecureRegistry.h"

#include <array>
#include <vector>

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"CultureMapUpdate";

// One key is listed three times. The repeats do no harm, and show in the log.
constexpr const wchar_t* kCultureMapKeys[] = {
    LR"(software\velcor\kvx\appinfo\substitute)",
    LR"(software\velcor\kvx\appinfo\substitute\queryparams)",
    LR"(software\velcor\oeminfo\buildkey)",
    LR"(software\velcor\oeminfo\buildkey\substitute)",
    LR"(software\velcor\oeminfo\substitute)",
    LR"(software\velcor\allyframe\appinfo\substitute)",
    LR"(software\velcor\allyframe\appinfo\substitute\queryparams)",
    LR"(software\velcor\domelink\appinfo\substitute)",
    LR"(software\velcor\qpt\appinfo\substitute)",
    LR"(software\velcor\qpt\pellix)",
    LR"(software\velcor\kvx\oem\configcheck)",
    LR"(software\velcor\oeminfo\buildkey\termsinfo)",
    LR"(software\velcor\oeminfo\substitute)",
    LR"(software\velcor\oeminfo\substitute)",
    LR"(software\velcor\divoda\backup\default)",
    LR"(software\velcor\volatile\kvx\queryparams)",
    LR"(software\velcor\volatile\kvx\substitute)",
    LR"(software\velcor\volatile\kvx\substitute\queryparams)",
    LR"(software\velcor\scanvera\installsettings\substitute)",
};

constexpr CultureField kValues[] = {
    {L"culture", &CultureRecord::culture},
    {L"lcid", &CultureRecord::lcid},
    {L"domain", &CultureRecord::domain},
    {L"lang", &CultureRecord::lang},
};

// The map reads each value before it rewrites it, and would take a damaged one for the right one: a value that the
// store would not give back whole is left out of every key, and the others go on.
bool canBeRewritten(const wchar_t* name, const std::wstring& text)
{
    switch (SecureRegFitOfText(text)) {
    case SecureRegTextFit::Whole:
        return true;
    case SecureRegTextFit::TooLong:
        LOG(LOG_INFORMATION, L"updateCultureSettings", L"%s value too long not written", name);
        break;
    case SecureRegTextFit::OutsideCodePage:
        LOG(LOG_INFORMATION, L"updateCultureSettings", L"%s value not representable in code page not written", name);
        break;
    }
    return false;
}

} // namespace

bool updateCultureSettings(const CultureRecord& record)
{
    LOG(LOG_INFORMATION, L"updateCultureSettings", L"updateCultureSettings culture=%s lcid=%s domain=%s lang=%s",
        record.culture, record.lcid, record.domain, record.lang);

    std::vector<CultureField> rewritten;
    for (const CultureField& field : kValues) {
        if (const std::wstring& text = record.*field.value; !text.empty() && canBeRewritten(field.name, text))
            rewritten.push_back(field);
    }
    for (const wchar_t* key : kCultureMapKeys) {
        for (const CultureField& field : rewritten)
            updateRegIfExists(key, field.name, record.*field.value);
    }
    return true;
}

bool updateRegIfExists(const wchar_t* key, const wchar_t* name, const std::wstring& text)
{
    constexpr const wchar_t* kFunction = L"updateRegIfExists";

    std::array<wchar_t, MAX_PATH> old{};
    DWORD size = sizeof(old);
    if (const DWORD error =
            SecureRegReadValue(HKEY_LOCAL_MACHINE, key, name, nullptr, old.data(), &size, kSecureRegPlain)) {
        LOG(LOG_INFORMATION, kFunction, L"Failed on reading culture from registry %s/%s hr = %x ", key, name, error);
        return false;
    }
    if (const DWORD error = SecureRegWriteText(HKEY_LOCAL_MACHINE, key, name, text)) {
        LOG(LOG_INFORMATION, kFunction, L"Failed on writing to registry  %s/%s hr = %x ", key, name, error);
        return false;
    }
    LOG(LOG_INFORMATION, kFunction, L"updated %s\\%s", key, name);
    return true;
}

} // namespace Quenra
