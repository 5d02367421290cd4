#include "suite/system/PlatformFolders.h"

#include "foundation/text/Path.h"
#include "foundation/win/Handles.h"
#include "suite/registry/SecureRegistry.h"
#include "suite/registry/SuiteKeys.h"

#include <shlobj.h>

#include <array>
#include <cstdio>
#include <utility>

namespace {

using namespace Faltrix;
using Version = std::array<unsigned long, 4>;

constexpr wchar_t kPlatformFolderValue[] = L"CommonFiles Dir64";
constexpr DWORD kPlatformFolderBytes = 1040;

std::optional<std::wstring> ConfiguredOrDefaultFolder()
{
    std::wstring folder;
    SecureRegReadText(HKEY_LOCAL_MACHINE, SuiteKeys::kPlatform, kPlatformFolderValue, folder, kPlatformFolderBytes);
    if (!folder.empty())
        return folder;

    std::array<wchar_t, MAX_PATH> commonFiles;
    if (SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, commonFiles.data()) != S_OK)
        return std::nullopt;
    return std::wstring(commonFiles.data()) + L"\\Velcor\\Platform";
}

std::optional<Version> VersionOf(const WIN32_FIND_DATAW& entry)
{
    Version version{};
    if (entry.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY ||
        _snwscanf(entry.cFileName, wcslen(entry.cFileName), L"%lu,%lu,%lu,%lu", &version[0], &version[1], &version[2],
                  &version[3]) != std::ssize(version))
        return std::nullopt;
    return version;
}

} // namespace

DWORD GetPlatformFolder(std::wstring& folder)
{
    folder.clear();
    const std::optional<std::wstring> named = ConfiguredOrDefaultFolder();
    if (!named)
        return ERROR_NO_DATA;

    std::wstring path = WithTrailingBackslash(*named);
    if (path.starts_with(L'"'))
        path.erase(0, 1);
    if (const DWORD error = ShortenPath(path))
        return error;
    folder = std::move(path);
    return ERROR_SUCCESS;
}

std::optional<std::wstring> FindHighestVersionFolder(const std::wstring& base)
{
    if (base.empty())
        return std::nullopt;

    WIN32_FIND_DATAW entry;
    const UniqueFind search(NullIfInvalid(FindFirstFileW((base + L"\\*,*,*,*").c_str(), &entry)));
    if (!search)
        return std::nullopt;

    std::optional<Version> highest;
    std::optional<std::wstring> folder;
    do {
        if (const std::optional<Version> version = VersionOf(entry); version > highest) {
            highest = version;
            folder = base + L'\\' + entry.cFileName;
        }
    } while (FindNextFileW(search.get(), &entry));
    return folder && folder->size() < MAX_PATH ? folder : std::nullopt;
}

DWORD ShortenPath(std::wstring& path)
{
    if (path.size() >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;

    std::array<wchar_t, MAX_PATH> shortened;
    const DWORD length = GetShortPathNameW(path.c_str(), shortened.data(), MAX_PATH);
    if (length == 0)
        return GetLastError();
    if (length >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    path.assign(shortened.data(), length);
    return ERROR_SUCCESS;
}
