#include "foundation/logging/etw/ETWConfigurationListener.h"

#include "foundation/registry/RegKey.h"

namespace ETWLogging {

void CETWConfigurationListener::OnConfigurationChanged(bool enabled, unsigned level, unsigned)
{
    if (!logger_)
        return;
    logger_->SetEnabled(enabled);
    logger_->SetSeverity(level);

    HKEY root = nullptr;
    std::wstring providerKey;
    GetProviderKey(root, providerKey);
    std::wstring group;
    std::wstring qualifiedName;
    ReadSettings(root, providerKey);
    ReadSettings(root, providerKey + L'\\' + logger_->GetGroup(group));
    ReadSettings(root, providerKey + L'\\' + logger_->GetQualifiedName(qualifiedName));
}

bool CETWConfigurationListener::AttachLogger(CLoggingIf* logger)
{
    if (logger_ || !logger)
        return false;
    logger_ = logger;
    return true;
}

void CETWConfigurationListener::GetProviderKey(HKEY& root, std::wstring& path) const
{
    root = properties_.Values().rootKey;
    path = properties_.Values().providerKeyPath;
}

void CETWConfigurationListener::ReadSettings(HKEY root, const std::wstring& path)
{
    Faltrix::CRegKey key;
    if (!logger_ || key.Open(root, path.c_str(), KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return;

    DWORD value = 0;
    if (key.QueryDWORDValue(L"Enable", value) == ERROR_SUCCESS)
        logger_->SetEnabled(value != 0);
    if (key.QueryDWORDValue(L"Severity", value) == ERROR_SUCCESS)
        logger_->SetSeverity(value);
}

} // namespace ETWLogging
