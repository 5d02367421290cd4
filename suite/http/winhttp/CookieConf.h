// Where this process keeps its cookies. From Windows 8 on, WinINet refuses the lasting cookies of the SYSTEM account,
// so such a process keeps them in the registry.
#pragma once

#include <string>

struct cookieConf {
    void Init();

    // Without a name of its own, a process would take the hives of all programs for its hive.
    bool UsesRegistry() const noexcept { return windows8OrLater && runningAsSystem && !executableName.empty(); }

    // The HKLM key for the cookies of a program, whose name is in lower case.
    static std::wstring HiveFor(const std::wstring& executableName);

    bool windows8OrLater = false;
    bool runningAsSystem = false;
    std::wstring executableName;
    std::wstring hive;
};
