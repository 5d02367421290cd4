#include "foundation/logging/DefaultLogBuilder.h"

#include "foundation/logging/etw/ETWLogging.h"
#include "foundation/logging/file/Logging.h"
#include "foundation/registry/ObfuscatedRegKey.h"

#include <memory>
#include <new>

namespace ETWLogging {
namespace {

using Faltrix::CRegKey;

bool SelectsFileLogger(CRegKey& key)
{
    DWORD mechanism = 0;
    return key.QueryDWORDValue(L"Logging Mechanism", mechanism) == ERROR_SUCCESS && mechanism == kFileLoggingMechanism;
}

bool WantsFileLogger(int mechanism, CRegKey* config)
{
    if (mechanism == kFileLoggingMechanism)
        return true;
    if (config)
        return SelectsFileLogger(*config);

    Faltrix::CObfuscatedRegKey machine;
    return machine.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velcor\\Logging", KEY_QUERY_VALUE) == ERROR_SUCCESS &&
           SelectsFileLogger(machine);
}

template <typename Logger>
std::unique_ptr<CLoggingIf> TryToMake()
{
    return std::unique_ptr<CLoggingIf>(new (std::nothrow) Logger);
}

bool Initialize(CLoggingIf& logger, const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance,
                const wchar_t* host)
{
    auto* extended = dynamic_cast<CLoggingIf_ex*>(&logger);
    if (extended && extended->InitializeEx(appName, group, moduleInstance, host, nullptr) == ERROR_SUCCESS)
        return true;
    return logger.Initialize(group, moduleInstance, host, nullptr) == ERROR_SUCCESS;
}

} // namespace

CDefaultLogBuilder& CDefaultLogBuilder::Instance() noexcept
{
    static constinit CDefaultLogBuilder instance;
    return instance;
}

bool CDefaultLogBuilder::Build(const wchar_t* group, HMODULE moduleInstance, const wchar_t* host, int mechanism,
                               CLoggingIf** logger, CRegKey* config)
{
    return BuildEx(nullptr, group, moduleInstance, host, mechanism, logger, config);
}

bool CDefaultLogBuilder::BuildEx(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance,
                                 const wchar_t* host, int mechanism, CLoggingIf** logger, CRegKey* config)
{
    if (!logger || *logger || !AreValidLogNames(group, host))
        return false;

    auto built = WantsFileLogger(mechanism, config) ? TryToMake<CLogging>() : TryToMake<CETWLogging>();
    if (!built || !Initialize(*built, appName, group, moduleInstance, host))
        return false;

    built->AddRef();
    *logger = built.release();
    return true;
}

} // namespace ETWLogging
