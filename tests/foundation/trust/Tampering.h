// Tries to put the unsigned probe in the place of a file while the code under test checks and loads it: from inside
// LoadLibraryExW, the last call before the load, and from inside the validation agent's check, which reads its verdict
// with RegGetValueW. The program's own imports and the agent's are patched for as long as the object lives. One object
// at a time, on the test's thread.
#pragma once

#include "foundation/win/Handles.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/support/ImportPatch.h"

#include <optional>
#include <string>
#include <vector>

namespace Testing {

enum class Tampering { WriteOver, RenameAway, Delete };

class Tamperer {
public:
    // With `agent`, the agent's check is a moment to try too.
    Tamperer(std::wstring path, Tampering how, HMODULE agent = nullptr)
    {
        path_ = std::move(path);
        how_ = how;
        errors_.clear();
        if (agent)
            agentCheck_.emplace(agent, L"advapi32.dll", "RegGetValueW", ReadVerdict);
    }
    Tamperer(const Tamperer&) = delete;
    Tamperer& operator=(const Tamperer&) = delete;
    ~Tamperer() { path_.clear(); }

    // What each attempt failed with, in the order made; 0 for one that worked.
    static const std::vector<DWORD>& errors() { return errors_; }

    // Makes the attempt now, as any other process could.
    static void attempt()
    {
        const std::string bytes = Standin::ReadFileBytes(UnsignedProbe());
        errors_.push_back(replace(bytes) ? ERROR_SUCCESS : GetLastError());
    }

private:
    static bool replace(const std::string& bytes)
    {
        if (how_ == Tampering::WriteOver) {
            const Faltrix::UniqueHandle file =
                Faltrix::OpenFileHandle(path_.c_str(), GENERIC_WRITE, Faltrix::kShareEverything, OPEN_EXISTING);
            DWORD written = 0;
            return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                   SetEndOfFile(file.get());
        }
        const bool gone = how_ == Tampering::RenameAway
                              ? MoveFileExW(path_.c_str(), (path_ + L".old").c_str(), MOVEFILE_REPLACE_EXISTING)
                              : DeleteFileW(path_.c_str());
        if (gone)
            Standin::WriteFileBytes(path_, bytes);
        return gone;
    }

    static void attemptOn(const wchar_t* path)
    {
        if (!path_.empty() && path && _wcsicmp(path, path_.c_str()) == 0)
            attempt();
    }

    static HMODULE WINAPI Load(const wchar_t* name, HANDLE file, DWORD flags)
    {
        attemptOn(name);
        static const auto real =
            Faltrix::FindExport<decltype(LoadLibraryExW)*>(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryExW");
        return real(name, file, flags);
    }

    static LSTATUS WINAPI ReadVerdict(HKEY key, const wchar_t* subKey, const wchar_t* value, DWORD flags, DWORD* type,
                                      void* data, DWORD* size)
    {
        attemptOn(value);
        static const auto real =
            Faltrix::FindExport<decltype(RegGetValueW)*>(GetModuleHandleW(L"advapi32.dll"), "RegGetValueW");
        return real(key, subKey, value, flags, type, data, size);
    }

    static inline std::wstring path_;
    static inline Tampering how_ = Tampering::WriteOver;
    static inline std::vector<DWORD> errors_;

    std::optional<ImportPatch<decltype(RegGetValueW)>> agentCheck_;
    ImportPatch<decltype(LoadLibraryExW)> load_{GetModuleHandleW(nullptr), L"kernel32.dll", "LoadLibraryExW", Load};
};

} // namespace Testing
