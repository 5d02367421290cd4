// Acts from inside the checks of a file, for as long as the object lives: once WinVerifyTrust has judged it, and while
// the validation agent looks at it. The agent reads its verdict with RegGetValueW, and here it vouches for the file
// that it finds at the path that it is told when that file holds the bytes given, as an agent that opens the path
// itself would. The bytes of each file that the program loads are kept. One object at a time, on the test's thread.
#pragma once

#include "foundation/win/Module.h"
#include "standins/machine/Machine.h"
#include "tests/support/ImportPatch.h"

#include <wintrust.h>

#include <functional>
#include <string>
#include <vector>

namespace Testing {

struct Moments {
    std::function<void()> afterTrustCheck = [] {};
    std::function<void()> whileAgentLooks = [] {};
    std::function<void()> afterAgentLooked = [] {};
};

class LinkTurner {
public:
    LinkTurner(Moments moments, HMODULE agent = nullptr, std::string vouchedBytes = {})
    {
        moments_ = std::move(moments);
        vouched_ = std::move(vouchedBytes);
        loaded_.clear();
        if (agent)
            agentLook_.emplace(agent, L"advapi32.dll", "RegGetValueW", Look);
    }
    LinkTurner(const LinkTurner&) = delete;
    LinkTurner& operator=(const LinkTurner&) = delete;
    ~LinkTurner() { moments_ = {}; }

    // The bytes of each file that the loader mapped, in the order loaded.
    static const std::vector<std::string>& loaded() { return loaded_; }

private:
    static LONG WINAPI VerifyTrust(HWND window, GUID* action, void* data)
    {
        static const auto real =
            Faltrix::FindExport<decltype(WinVerifyTrust)*>(GetModuleHandleW(L"wintrust.dll"), "WinVerifyTrust");
        const LONG result = real(window, action, data);
        moments_.afterTrustCheck();
        return result;
    }

    static LSTATUS WINAPI Look(HKEY, const wchar_t*, const wchar_t* path, DWORD, DWORD* type, void* data, DWORD* size)
    {
        moments_.whileAgentLooks();
        const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
        const bool vouches = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                             !vouched_.empty() && Standin::ReadFileBytes(path) == vouched_;
        moments_.afterAgentLooked();

        // Validated, with the findings of either scheme.
        constexpr DWORD kVerdict[] = {0x2, 0x1 | 0x8};
        if (!vouches || !data || !size || *size < sizeof(kVerdict))
            return ERROR_FILE_NOT_FOUND;
        memcpy(data, kVerdict, sizeof(kVerdict));
        *size = sizeof(kVerdict);
        if (type)
            *type = REG_BINARY;
        return ERROR_SUCCESS;
    }

    static HMODULE WINAPI Load(const wchar_t* name, HANDLE file, DWORD flags)
    {
        static const auto real =
            Faltrix::FindExport<decltype(LoadLibraryExW)*>(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryExW");
        const HMODULE library = real(name, file, flags);
        if (library)
            loaded_.push_back(Standin::ReadFileBytes(Faltrix::ModulePath(library)));
        return library;
    }

    static inline Moments moments_;
    static inline std::string vouched_;
    static inline std::vector<std::string> loaded_;

    std::optional<ImportPatch<decltype(RegGetValueW)>> agentLook_;
    ImportPatch<decltype(WinVerifyTrust)> trustCheck_{GetModuleHandleW(nullptr), L"wintrust.dll", "WinVerifyTrust",
                                                      VerifyTrust};
    ImportPatch<decltype(LoadLibraryExW)> load_{GetModuleHandleW(nullptr), L"kernel32.dll", "LoadLibraryExW", Load};
};

} // namespace Testing
