// The framework's way to the loader; every load is a trusted load. Users share one, and may be given another. It has no
// state, so any thread may call it.
#pragma once

#include <windows.h>

#include <string>

namespace Quenra {

class DllAPI {
public:
    virtual ~DllAPI() = default;

    virtual bool loadLibrary(const std::wstring& path, HMODULE& module);
    virtual FARPROC getProcAddress(HMODULE module, const char* name);
    virtual bool validateFile(const std::wstring& path);
    virtual bool freeLibrary(HMODULE module);
    virtual bool getModuleHandleEx(DWORD flags, const wchar_t* name, HMODULE* module);
};

} // namespace Quenra
