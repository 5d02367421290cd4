// A folder link that a test makes and turns to another folder, as any user may in a folder that he can write. Wine
// makes no Windows links, so a Unix symbolic link stands in for a junction, and the Windows calls follow it all the
// same. The system's own ln makes it, and a change that does not show within seconds throws std::runtime_error. The
// object must go before the folder that holds the link is removed.
#pragma once

#include <string>
#include <string_view>

namespace Testing {

class FolderLink {
public:
    // Makes `folder`\`name`, leading to the folder or file `target` beside it, or to the Unix path `target`. A link out
    // of the test's own folders should lead to a file: removing a folder that still holds a link empties its target.
    FolderLink(std::wstring folder, std::wstring name, std::wstring_view target);
    // Removes the link, and leaves the folder that it leads to.
    ~FolderLink();
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    // Leads the link to `target` from now on.
    void turnTo(std::wstring_view target) const;

    // A file as seen through the link.
    std::wstring operator/(std::wstring_view name) const { return path_ + L'\\' + std::wstring(name); }

private:
    const std::wstring folder_;
    const std::wstring name_;
    const std::wstring path_;
};

} // namespace Testing
