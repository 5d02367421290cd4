#include "framework/dll/PathSearch.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "foundation/win/OrDefault.h"

#include <shlwapi.h>

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"PathSearch";

} // namespace

PathSearch::PathSearch(std::shared_ptr<PathAPI> pathApi, std::shared_ptr<DllAPI> dllApi)
    : pathApi_(Faltrix::OrDefault(std::move(pathApi))), dllApi_(Faltrix::OrDefault(std::move(dllApi)))
{}

std::vector<std::wstring> PathSearch::getSearchPaths() const
{
    return folders_;
}

void PathSearch::addSearchPaths(const std::vector<std::wstring>& folders)
{
    folders_.insert(folders_.end(), folders.begin(), folders.end());
}

void PathSearch::addSearchPath(const wchar_t* folder)
{
    folders_.emplace_back(Faltrix::OrEmpty(folder));
}

void PathSearch::addSearchPath(const std::wstring& folder)
{
    folders_.push_back(folder);
}

bool PathSearch::findFilePath(const std::wstring& fileName, std::wstring& directory)
{
    constexpr const wchar_t* kFunction = L"Quenra::PathSearch::findFilePath";
    LOG(LOG_NORMAL, kFunction, L"Entering findFilePath for file %ls", fileName);
    for (const std::wstring& folder : folders_) {
        // A relative folder, as a macro without a value leaves one, lies below whatever the current directory is.
        if (!checkIfExists(folder + L'\\' + fileName) || PathIsRelativeW(folder.c_str()))
            continue;
        directory = folder;
        if (directory.ends_with(L'\\'))
            directory.pop_back();
        LOG(LOG_NORMAL, kFunction, L"File found at path %ls. Returning success.", directory);
        return true;
    }
    LOG(LOG_WARNING, kFunction, L"File not found.");
    return false;
}

bool PathSearch::checkIfExists(const std::wstring& path)
{
    constexpr const wchar_t* kFunction = L"Quenra::PathSearch::checkIfExists";
    LOG(LOG_NORMAL, kFunction, L"Entering checkIfExists for %ls", path);
    if (!pathApi_->fileExists(path.c_str())) {
        LOG(LOG_WARNING, kFunction, L"File does not exist.");
        return false;
    }
    LOG(LOG_NORMAL, kFunction, L"File exists");
    return true;
}

} // namespace Quenra
