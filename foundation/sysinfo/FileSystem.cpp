#include "foundation/sysinfo/FileSystem.h"

#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/win/Module.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

namespace Faltrix {
namespace {

DWORD AttributesOf(const wchar_t* path)
{
    return IsNullOrEmpty(path) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path);
}

bool IsDirectory(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDots(std::wstring_view name)
{
    return name == L"." || name == L"..";
}

void ClearReadOnly(const wchar_t* path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

// Empty when the current directory is needed and cannot be had.
std::wstring MakeAbsolute(const std::wstring& path)
{
    const bool hasDrive = path.find(L'\\') != path.npos && path[1] == L':';
    if (hasDrive || path.starts_with(L"\\\\"))
        return path;

    const std::wstring current = CurrentDirectory();
    if (current.empty())
        return {};
    return (path.starts_with(L'\\') ? current.substr(0, 2) : WithTrailingBackslash(current)) + path;
}

DWORD CreateFolders(const wchar_t* path)
{
    if (IsNullOrEmpty(path))
        return ERROR_INVALID_PARAMETER;
    if (DirectoryExists(path))
        return ERROR_ALREADY_EXISTS;
    const std::wstring fullPath = MakeAbsolute(path);
    if (fullPath.empty())
        return ERROR_PATH_NOT_FOUND;
    return CreateDirectoryChain(fullPath.c_str()) == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_CANNOT_MAKE;
}

} // namespace

bool FileExists(const wchar_t* path)
{
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !IsDirectory(attributes);
}

bool DirectoryExists(const wchar_t* path)
{
    return IsDirectory(AttributesOf(path));
}

bool IsRegularFile(const wchar_t* path)
{
    struct _stat64 status;
    return !IsNullOrEmpty(path) && _wstat64(path, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

std::optional<std::string> ReadWholeFile(const wchar_t* path)
{
    const UniqueHandle file = OpenFileHandle(OrEmpty(path), GENERIC_READ, kShareEverything, OPEN_EXISTING);
    if (!file)
        return std::nullopt;
    return ReadWholeFile(file.get());
}

std::optional<std::string> ReadWholeFile(HANDLE file)
{
    std::string content;
    std::array<char, 4096> chunk;
    for (;;) {
        const auto offset = static_cast<ULONGLONG>(content.size());
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD size = 0;
        if (!ReadFile(file, chunk.data(), sizeof(chunk), &size, &at))
            return GetLastError() == ERROR_HANDLE_EOF ? std::optional(std::move(content)) : std::nullopt;
        if (size == 0)
            return content;
        content.append(chunk.data(), size);
    }
}

std::wstring CurrentDirectory()
{
    const DWORD room = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(room, L'\0');
    const DWORD length = GetCurrentDirectoryW(room, folder.data());
    folder.resize(length + 1 == room ? length : 0);
    return folder;
}

std::wstring FullPathOf(const wchar_t* path)
{
    const DWORD room = GetFullPathNameW(path, 0, nullptr, nullptr);
    std::wstring full(room, L'\0');
    const DWORD length = room ? GetFullPathNameW(path, room, full.data(), nullptr) : 0;
    full.resize(length < room ? length : 0);
    return full;
}

bool DeleteFilesInFolder(const wchar_t* pattern, bool recurse)
{
    const std::wstring_view text = OrEmpty(pattern);
    if (text.find(L'\\') == text.npos)
        return false;
    WIN32_FIND_DATAW entry;
    const UniqueFind search(NullIfInvalid(FindFirstFileW(pattern, &entry)));
    if (!search)
        return false;

    bool deletedAll = true;
    do {
        const std::wstring path = std::wstring(FolderOf(text)) + entry.cFileName;
        if (!IsDirectory(entry.dwFileAttributes)) {
            ClearReadOnly(path.c_str(), entry.dwFileAttributes);
            deletedAll &= DeleteFileW(path.c_str()) != FALSE;
        } else if (recurse && !IsDots(entry.cFileName)) {
            deletedAll &= RemoveDirectoryTree(path.c_str());
        }
    } while (FindNextFileW(search.get(), &entry));
    return deletedAll;
}

bool RemoveDirectoryTree(const wchar_t* folder)
{
    const DWORD attributes = AttributesOf(folder);
    if (!IsDirectory(attributes) || IsDots(folder))
        return false;

    const bool isLink = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (!isLink && !DeleteFilesInFolder((WithTrailingBackslash(folder) + L"*.*").c_str(), true))
        return false;
    ClearReadOnly(folder, attributes);
    return RemoveDirectoryW(folder);
}

bool CreateDirectoryPath(const wchar_t* path, DWORD* error)
{
    const DWORD result = CreateFolders(path);
    if (error)
        *error = result;
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS;
}

DWORD CreateDirectoryChain(const wchar_t* fullPath)
{
    const std::wstring path = OrEmpty(fullPath);
    const size_t root = path.find(L'\\');
    if (root == path.npos)
        return ERROR_SUCCESS;

    size_t end = path.size();
    while (end > root && !DirectoryExists(path.substr(0, end).c_str()))
        end = path.rfind(L'\\', end - 1);

    while (end < path.size()) {
        end = std::min(path.find(L'\\', end + 1), path.size());
        const std::wstring folder = path.substr(0, end);
        if (CreateDirectoryW(folder.c_str(), nullptr))
            continue;
        // Another process may have been quicker; but a file of that name gives the same error.
        if (const DWORD error = GetLastError(); !DirectoryExists(folder.c_str()))
            return error;
    }
    return ERROR_SUCCESS;
}

bool SplitModulePath(HMODULE module, std::wstring& folder, bool keepSeparator, std::wstring& fileName)
{
    const std::wstring path = ModulePath(module);
    const size_t separator = path.rfind(L'\\');
    if (separator == path.npos)
        return false;
    folder = path.substr(0, keepSeparator ? separator + 1 : separator);
    fileName = path.substr(separator + 1);
    return true;
}

} // namespace Faltrix
