// A library of the module host, loaded and bound for as long as the object lives. It is found through path macros,
// checked against the machine's block list and loaded only if it is trusted. One thread makes it and one destroys it.
#pragma once

#include "framework/contract/LibraryExports.h"
#include "framework/status/ModuleStatus.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace Faltrix {
class CRegKey;
class FileVersionInfo;
} // namespace Faltrix

namespace Quenra {

class DllLoader;
class PathHelpers;
class PathSearch;

struct LibraryDescriptor {
    std::wstring fileName;
    // Tried in order. They may hold the macros of PathHelpers.
    std::vector<std::wstring> searchPaths;
};

// The four exports that every library of the host has.
struct LibraryFunctions {
    CreateObjectFunction createObject = nullptr;
    ReleaseObjectFunction releaseObject = nullptr;
    GetVersionStrFunction getVersionStr = nullptr;
    GetVersionNumFunction getVersionNum = nullptr;
};

class SharedLibrary {
public:
    // Throws ModuleException when the library cannot be loaded or lacks an export. An empty pointer stands for the
    // default object.
    explicit SharedLibrary(LibraryDescriptor descriptor, std::shared_ptr<DllLoader> loader = {},
                           std::shared_ptr<PathHelpers> pathHelpers = {}, std::shared_ptr<PathSearch> pathSearch = {},
                           std::shared_ptr<Faltrix::FileVersionInfo> versionInfo = {},
                           std::shared_ptr<Faltrix::CRegKey> blockListKey = {});
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    virtual ~SharedLibrary();

    virtual const LibraryFunctions* getFunctions() const { return &functions_; }

private:
    MODULE_STATUS loadLibrary();
    MODULE_STATUS importFunctions();
    MODULE_STATUS unloadLibrary() noexcept;
    bool isBlocked(const std::wstring& path) const;

    template <typename FunctionPointer>
    bool importFunction(const char* name, FunctionPointer& function);

    std::wstring fileName_;
    std::vector<std::wstring> searchPaths_;
    std::shared_ptr<DllLoader> loader_;
    std::shared_ptr<PathHelpers> pathHelpers_;
    std::shared_ptr<PathSearch> pathSearch_;
    std::shared_ptr<Faltrix::CRegKey> blockListKey_;
    std::shared_ptr<Faltrix::FileVersionInfo> versionInfo_;
    HMODULE module_ = nullptr;
    LibraryFunctions functions_;
};

} // namespace Quenra
