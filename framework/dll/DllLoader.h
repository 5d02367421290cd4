// Loads, binds and frees DLLs through a DllAPI, and logs what goes wrong. A SharedLibrary owns it; it has no state of
// its own, so any thread may call it.
#pragma once

#include "framework/wrappers/DllAPI.h"

#include <memory>

namespace Quenra {

class DllLoader {
public:
    explicit DllLoader(std::shared_ptr<DllAPI> api = {});
    virtual ~DllLoader() = default;

    // A module that is already in the process is taken as it is, without a new trust check. Either way the caller gets
    // a reference, to be given back through freeLibrary.
    virtual bool loadDLL(const std::wstring& path, HMODULE* module);
    virtual FARPROC getProcAddress(HMODULE module, const char* name);
    virtual bool freeLibrary(HMODULE module);

private:
    std::shared_ptr<DllAPI> api_;
};

} // namespace Quenra
