// Finds the suite's utility library, has its signers checked, loads it and binds its entry points. A loader belongs to
// one operation on one thread, and holds its own reference to the library until it is destroyed.
//
//     QvUtilLoader loader;
//     loader.Initialize();
//     if (const auto getMachineId = loader.QvGetMachineID())
//         getMachineId(...);
#pragma once

#include "foundation/win/Handles.h"
#include "suite/utility/QvUtilExports.h"

#include <array>
#include <string_view>

class QvUtilLoader {
public:
    QvUtilLoader() = default;
    QvUtilLoader(const QvUtilLoader&) = delete;
    QvUtilLoader& operator=(const QvUtilLoader&) = delete;

    // Tries the executable's folder, the remembered folder, the highest version folder and the platform folder.
    // ERROR_MOD_NOT_FOUND when none of them holds a library that may be loaded.
    DWORD Initialize();

    // Null stands for the executable's folder. The result is a Win32 code.
    DWORD LoadFromFolder(const wchar_t* folder);
    void BindEntryPoints() noexcept;

    // Each is null until the entry points are bound, and when the library lacks that export.
    FARPROC EntryPoint(std::string_view name) const noexcept;
    QvUtil::GetMachineIDFunction* QvGetMachineID() const noexcept;
    QvUtil::GetApplicationDataDirectoryFunction* QvGetApplicationDataDirectory() const noexcept;
    QvUtil::CreateTaskFunction* QvCreateTask() const noexcept;
    QvUtil::DeleteTaskFunction* QvDeleteTask() const noexcept;

private:
    static constexpr size_t kEntryPointCount = 53;

    bool LoadFromRememberedFolder();
    bool LoadFromPlatformFolders();

    Faltrix::UniqueModule library_;
    std::array<FARPROC, kEntryPointCount> entryPoints_{};
};
