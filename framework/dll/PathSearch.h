// An ordered list of folders, in which a file is looked for. It expands no macros. One thread uses each.
#pragma once

#include "framework/wrappers/DllAPI.h"
#include "framework/wrappers/PathAPI.h"

#include <memory>
#include <string>
#include <vector>

namespace Quenra {

class PathSearch {
public:
    explicit PathSearch(std::shared_ptr<PathAPI> pathApi = {}, std::shared_ptr<DllAPI> dllApi = {});
    virtual ~PathSearch() = default;

    virtual std::vector<std::wstring> getSearchPaths() const;
    virtual void addSearchPaths(const std::vector<std::wstring>& folders);
    virtual void addSearchPath(const wchar_t* folder);
    virtual void addSearchPath(const std::wstring& folder);

    // `directory` becomes the first folder that holds the file, without its trailing backslash. A relative folder is
    // looked at, but never taken.
    virtual bool findFilePath(const std::wstring& fileName, std::wstring& directory);
    // A folder does not count.
    virtual bool checkIfExists(const std::wstring& path);

private:
    std::shared_ptr<PathAPI> pathApi_;
    std::shared_ptr<DllAPI> dllApi_;
    std::vector<std::wstring> folders_;
};

} // namespace Quenra
