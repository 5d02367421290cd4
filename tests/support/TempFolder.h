// A new, empty folder that goes away with the object.
#pragma once

#include <string>

namespace Testing {

class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // Without a trailing backslash.
    const std::wstring& path() const { return path_; }
    std::wstring operator/(std::wstring_view name) const { return (path_ + L'\\').append(name); }

private:
    std::wstring path_;
};

} // namespace Testing
