#include "framework/dll/SharedLibrary.h"

#include "foundation/logging/Log.h"
#include "foundation/registry/ObfuscatedRegKey.h"
#include "foundation/sysinfo/FileVersionInfo.h"
#include "foundation/text/Text.h"
#include "foundation/win/Module.h"
#include "foundation/win/OrDefault.h"
#include "framework/dll/DllLoader.h"
#include "framework/dll/PathHelpers.h"
#include "framework/dll/PathSearch.h"
#include "framework/status/ExceptionBarrier.h"
#include "framework/status/ModuleException.h"

#include <algorithm>

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"dll\\SharedLibrary";

// One subkey for each file name. A version is blocked by a scrambled value that has it as both name and data.
constexpr wchar_t kBlockListKey[] = L"SOFTWARE\\Velcor\\Hubwk\\List\\";
constexpr std::wstring_view kNeverBlocked[] = {L"wexcott.dll", L"ormsby.dll", L"pendrel.dll", L"tarnel.dll"};

} // namespace

SharedLibrary::SharedLibrary(LibraryDescriptor descriptor, std::shared_ptr<DllLoader> loader,
                             std::shared_ptr<PathHelpers> pathHelpers, std::shared_ptr<PathSearch> pathSearch,
                             std::shared_ptr<Faltrix::FileVersionInfo> versionInfo,
                             std::shared_ptr<Faltrix::CRegKey> blockListKey)
    : fileName_(std::move(descriptor.fileName)),
      searchPaths_(std::move(descriptor.searchPaths)),
      loader_(Faltrix::OrDefault(std::move(loader))),
      pathHelpers_(Faltrix::OrDefault(std::move(pathHelpers))),
      pathSearch_(Faltrix::OrDefault(std::move(pathSearch))),
      blockListKey_(std::move(blockListKey)),
      versionInfo_(std::move(versionInfo))
{
    constexpr const wchar_t* kFunction = L"Quenra::SharedLibrary::SharedLibrary";
    if (loadLibrary() != MODULE_STATUS_SUCCESS) {
        LOG(LOG_ERROR, kFunction, L"Failed to load library: %ls. Throwing ModuleException.", fileName_);
        throw ModuleException("Failed to load library");
    }
    if (importFunctions() != MODULE_STATUS_SUCCESS) {
        LOG(LOG_ERROR, kFunction, L"Failed to import functions from library: %ls. Throwing ModuleException.",
            fileName_);
        unloadLibrary();
        throw ModuleException("Failed to import functions from library");
    }
}

SharedLibrary::~SharedLibrary()
{
    unloadLibrary();
}

MODULE_STATUS SharedLibrary::loadLibrary()
{
    constexpr const wchar_t* kFunction = L"Quenra::SharedLibrary::loadLibrary";
    for (std::wstring& searchPath : searchPaths_) {
        if (!pathHelpers_->expand(searchPath)) {
            LOG(LOG_ERROR, kFunction, L"Failed to resolve file path, %ls, for library: %ls.", searchPath, fileName_);
            return MODULE_STATUS_NOT_FOUND;
        }
    }

    pathSearch_->addSearchPaths(searchPaths_);
    std::wstring folder;
    if (!pathSearch_->findFilePath(fileName_, folder)) {
        LOG(LOG_ERROR, kFunction, L"Failed to find valid path for library: %ls.", fileName_);
        return MODULE_STATUS_NOT_FOUND;
    }

    LOG(LOG_NORMAL, kFunction, L"Loading %ls from %ls.", fileName_, folder);
    const std::wstring path = folder + L'\\' + fileName_;
    if (isBlocked(path)) {
        LOG(LOG_INFORMATION, kFunction, L"Blocked library: %ls.", path);
        return MODULE_STATUS_NOT_SUPPORTED;
    }
    if (!loader_->loadDLL(path, &module_)) {
        LOG(LOG_ERROR, kFunction, L"Failed to load library: %ls.", fileName_);
        return MODULE_STATUS_UNSUCCESSFUL;
    }
    return MODULE_STATUS_SUCCESS;
}

bool SharedLibrary::isBlocked(const std::wstring& path) const
{
    const std::wstring name = Faltrix::ToLowerAscii(fileName_);
    if (name.empty() || std::ranges::count(kNeverBlocked, name) != 0)
        return false;

    const auto versionInfo = Faltrix::OrDefault(versionInfo_);
    if (!versionInfo->Load(Faltrix::ToLowerAscii(path)))
        return false;
    const std::wstring version = versionInfo->GetString(Faltrix::VersionString::kFileVersion);

    const auto key = Faltrix::OrDefault<Faltrix::CRegKey, Faltrix::CObfuscatedRegKey>(blockListKey_);
    if (key->Open(HKEY_LOCAL_MACHINE, (kBlockListKey + name).c_str(), KEY_READ) != ERROR_SUCCESS)
        return false;

    // A file that names no version cannot be told from a blocked one, so it matches a missing value.
    std::wstring blockedVersion;
    if (key->QueryStringValue(version.c_str(), blockedVersion) != ERROR_SUCCESS)
        blockedVersion.clear();
    return blockedVersion == version;
}

template <typename FunctionPointer>
bool SharedLibrary::importFunction(const char* name, FunctionPointer& function)
{
    function = Faltrix::FunctionCast<FunctionPointer>(loader_->getProcAddress(module_, name));
    if (!function)
        LOG(LOG_ERROR, L"Quenra::SharedLibrary::importFunctions", L"Failed to load %hs function from library: %ls.",
            name, fileName_);
    return function != nullptr;
}

MODULE_STATUS SharedLibrary::importFunctions()
{
    const bool complete = importFunction("CreateObject", functions_.createObject) &&
                          importFunction("ReleaseObject", functions_.releaseObject) &&
                          importFunction("GetVersionStr", functions_.getVersionStr) &&
                          importFunction("GetVersionNum", functions_.getVersionNum);
    return complete ? MODULE_STATUS_SUCCESS : MODULE_STATUS_NOT_FOUND;
}

MODULE_STATUS SharedLibrary::unloadLibrary() noexcept
{
    return exceptionBarrier([&] {
        if (module_ && !loader_->freeLibrary(module_)) {
            LOG(LOG_ERROR, L"Quenra::SharedLibrary::unloadLibrary", L"Failed to free library: %ls.", fileName_);
            return MODULE_STATUS_UNSUCCESSFUL;
        }
        module_ = nullptr;
        return MODULE_STATUS_SUCCESS;
    });
}

} // namespace Quenra
