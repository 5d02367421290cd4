// Changes the process's current directory for as long as it lives.
#pragma once

#include <windows.h>

#include <filesystem>

namespace Testing {

class CurrentDirectoryScope {
public:
    explicit CurrentDirectoryScope(const std::wstring& folder) { std::filesystem::current_path(folder); }
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;
    ~CurrentDirectoryScope() { SetCurrentDirectoryW(replaced_.c_str()); }

private:
    const std::filesystem::path replaced_ = std::filesystem::current_path();
};

} // namespace Testing
