#include "Torvik/RegistryValues.h"

#include "Torvik/TorvikLog.h"
#include "suite/registry/SecureRegistry.h"

namespace Quenra {

DWORD readRegText(const wchar_t* keyPath, const wchar_t* valueName, std::wstring& value) noexcept
{
    const DWORD error = SecureRegReadText(HKEY_LOCAL_MACHINE, keyPath, valueName, value);
    if (error)
        LOG(LOG_INFORMATION, L"readRegValue", L"Failed on reading %s/%s from registry hr = %x ", keyPath, valueName,
            error);
    return error;
}

bool readRegValue(const wchar_t* keyPath, const wchar_t* valueName, std::wstring& value) noexcept
{
    return readRegText(keyPath, valueName, value) == ERROR_SUCCESS;
}

bool writeRegValue(const wchar_t* keyPath, const wchar_t* valueName, const std::wstring& value)
{
    const DWORD error = SecureRegWriteText(HKEY_LOCAL_MACHINE, keyPath, valueName, value);
    if (error)
        LOG(LOG_ERROR, L"writeRegValue", L"Failed on writing %s/%s to registry hr = %x", keyPath, valueName, error);
    return error == ERROR_SUCCESS;
}

bool hasRegValue(const wchar_t* keyPath, const wchar_t* valueName) noexcept
{
    std::wstring value;
    return readRegValue(keyPath, valueName, value);
}

bool canBeReadBack(const wchar_t* function, const wchar_t* valueName, const std::wstring& value)
{
    switch (SecureRegFitOfText(value)) {
    case SecureRegTextFit::Whole:
        return true;
    case SecureRegTextFit::TooLong:
        LOG(LOG_ERROR, function, L"value too long for %s", valueName);
        break;
    case SecureRegTextFit::OutsideCodePage:
        LOG(LOG_ERROR, function, L"value not representable in code page for %s", valueName);
        break;
    }
    return false;
}

} // namespace Quenra
