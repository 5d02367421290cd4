// An application's trace settings: from its scrambled registry key, or built in for the default application. The ETW
// logger fills them once, and they are only read afterwards.
#pragma once

#include <windows.h>

#include <string>

namespace Faltrix {
class CRegKey;
}

namespace ETWLogging::internal {

// The logger needs only the provider's GUID and key; the rest describes the application's controller and session.
struct ETWAppValues {
    std::wstring appName;
    std::wstring commonAppDataFolder;
    GUID sessionGuid{};
    std::wstring sessionName;
    GUID providerGuid{};
    std::wstring ownerMutexName;
    std::wstring logPath;
    std::wstring etlPath;
    std::wstring etlFile;
    std::wstring controllerPath;
    HKEY rootKey = HKEY_LOCAL_MACHINE;
    std::wstring applicationKeyPath;
    std::wstring controllerKeyPath;
    std::wstring providerKeyPath;
    std::wstring sessionKeyPath;
};

class ETWAppProperties {
public:
    ETWAppProperties() = default;
    ETWAppProperties(const ETWAppProperties&) = default;
    virtual ~ETWAppProperties() = default;

    // Null or empty names the default application. Only the first call can succeed.
    virtual bool Initialize(const wchar_t* appName);
    virtual DWORD GetCommonAppDataFolder(std::wstring& folder) const;
    // Takes the open key over.
    virtual bool LoadFromRegistry(const std::wstring& folder, Faltrix::CRegKey& applicationKey);
    // False for any application but the default one.
    virtual bool SetDefaults(const std::wstring& folder);
    virtual void GetEtlFileName(std::wstring& name) const;
    virtual void GetRootKeyName(std::wstring& name) const;
    // The application's key when `subKey` is null.
    virtual void BuildRegistryPath(std::wstring& path, const wchar_t* subKey) const;

    const ETWAppValues& Values() const noexcept { return values_; }

private:
    void SetKeyPaths(const std::wstring& applicationKeyPath);
    void SetFilePaths(const std::wstring& folder, const std::wstring& logPath, const std::wstring& etlPath);

    ETWAppValues values_;
};

} // namespace ETWLogging::internal
