#include "foundation/logging/etw/ETWAppProperties.h"

#include "foundation/logging/ProgramData.h"
#include "foundation/registry/ObfuscatedRegKey.h"
#include "foundation/text/Text.h"

namespace ETWLogging::internal {
namespace {

using namespace Faltrix;

constexpr wchar_t kDefaultAppName[] = L"PNV";
constexpr wchar_t kDefaultEtlPath[] = L"\\Velcor\\QVLOGS\\ETW";
constexpr GUID kDefaultSessionGuid = {0x491FB070, 0x54CC, 0x11E0, {0xB8, 0xAF, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66}};
constexpr GUID kDefaultProviderGuid = {0xE16CA450, 0x55CC, 0x11E0, {0xB8, 0xAF, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66}};

std::wstring TextOr(CRegKey& key, const wchar_t* name, const wchar_t* fallback)
{
    std::wstring text;
    return key.QueryStringValue(name, text) == ERROR_SUCCESS ? text : fallback;
}

} // namespace

bool ETWAppProperties::Initialize(const wchar_t* appName)
{
    if (!values_.appName.empty())
        return false;
    values_.appName = IsNullOrEmpty(appName) ? kDefaultAppName : appName;
    std::wstring& folder = values_.commonAppDataFolder;
    if (folder.empty() && GetCommonAppDataFolder(folder) != ERROR_SUCCESS)
        return false;

    std::wstring path;
    BuildRegistryPath(path, nullptr);
    CRegKey key;
    if (key.Open(values_.rootKey, path.c_str(), KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return SetDefaults(folder);
    return LoadFromRegistry(folder, key);
}

DWORD ETWAppProperties::GetCommonAppDataFolder(std::wstring& folder) const
{
    return FindProgramDataFolder(folder);
}

bool ETWAppProperties::LoadFromRegistry(const std::wstring& folder, CRegKey& applicationKey)
{
    CObfuscatedRegKey application, session, provider, controller;
    const HKEY parent = applicationKey.Detach();
    application.Attach(parent);
    if (session.Open(parent, L"Session", KEY_QUERY_VALUE) != ERROR_SUCCESS ||
        provider.Open(parent, L"Provider", KEY_QUERY_VALUE) != ERROR_SUCCESS ||
        controller.Open(parent, L"Controller", KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return false;

    std::wstring path;
    BuildRegistryPath(path, nullptr);
    SetKeyPaths(path);
    SetFilePaths(folder, TextOr(application, L"Log Path", kLogSubfolder),
                 TextOr(application, L"ETL Path", kDefaultEtlPath));

    return controller.QueryStringValue(L"Controller Path", values_.controllerPath) == ERROR_SUCCESS &&
           controller.QueryStringValue(L"Owner Mutex Name", values_.ownerMutexName) == ERROR_SUCCESS &&
           session.QueryGUIDValue(L"Session ID Guid", values_.sessionGuid) == ERROR_SUCCESS &&
           session.QueryStringValue(L"Session Name", values_.sessionName) == ERROR_SUCCESS &&
           provider.QueryGUIDValue(L"Provider Guid", values_.providerGuid) == ERROR_SUCCESS;
}

bool ETWAppProperties::SetDefaults(const std::wstring& folder)
{
    if (!EqualsIgnoreCase(values_.appName, kDefaultAppName))
        return false;

    values_.sessionGuid = kDefaultSessionGuid;
    values_.sessionName = L"Velcor.{E4367DA7-2B80-47f3-86D2-7626A18FC6F4}";
    values_.providerGuid = kDefaultProviderGuid;
    values_.ownerMutexName = L"Global\\Velcor.{0696D115-BE52-46c3-BFEE-D73A305B6581}";
    values_.controllerPath.clear();
    SetKeyPaths(L"SOFTWARE\\Velcor\\Logging");
    SetFilePaths(folder, kLogSubfolder, kDefaultEtlPath);
    return true;
}

void ETWAppProperties::GetEtlFileName(std::wstring& name) const
{
    name = L"qvlogs.etl";
}

void ETWAppProperties::GetRootKeyName(std::wstring& name) const
{
    name = L"SOFTWARE\\Velcor.logging";
}

void ETWAppProperties::BuildRegistryPath(std::wstring& path, const wchar_t* subKey) const
{
    GetRootKeyName(path);
    path.append(L"\\").append(values_.appName);
    if (subKey)
        path.append(L"\\").append(subKey);
}

void ETWAppProperties::SetKeyPaths(const std::wstring& applicationKeyPath)
{
    values_.applicationKeyPath = applicationKeyPath;
    values_.controllerKeyPath = applicationKeyPath + L"\\Controller";
    values_.providerKeyPath = applicationKeyPath + L"\\Provider";
    values_.sessionKeyPath = applicationKeyPath;
}

void ETWAppProperties::SetFilePaths(const std::wstring& folder, const std::wstring& logPath,
                                    const std::wstring& etlPath)
{
    std::wstring etlName;
    GetEtlFileName(etlName);
    values_.logPath = folder + logPath;
    values_.etlPath = folder + etlPath;
    values_.etlFile = values_.etlPath + L'\\' + etlName;
}

} // namespace ETWLogging::internal
