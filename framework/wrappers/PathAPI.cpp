#include "framework/wrappers/PathAPI.h"

#include "foundation/sysinfo/FileSystem.h"
#include "foundation/win/Handles.h"

#include <shlwapi.h>

#include <climits>

namespace Quenra {

bool PathAPI::fileExists(const wchar_t* path)
{
    return Faltrix::FileExists(path);
}

bool PathAPI::directoryExists(const wchar_t* path)
{
    return Faltrix::DirectoryExists(path);
}

bool PathAPI::isRegularFile(const wchar_t* path)
{
    return Faltrix::IsRegularFile(path);
}

bool PathAPI::deleteFilesInFolder(const wchar_t* pattern, bool recurse)
{
    return Faltrix::DeleteFilesInFolder(pattern, recurse);
}

bool PathAPI::createDirectories(const wchar_t* path)
{
    return Faltrix::CreateDirectoryPath(path, nullptr);
}

bool PathAPI::removeDirectoryTree(const wchar_t* folder)
{
    return Faltrix::RemoveDirectoryTree(folder);
}

HANDLE PathAPI::createFile(const wchar_t* path, DWORD access, DWORD sharing, SECURITY_ATTRIBUTES* security,
                           DWORD disposition, DWORD attributes, HANDLE templateFile)
{
    return CreateFileW(path, access, sharing, security, disposition, attributes, templateFile);
}

BOOL PathAPI::moveFile(const wchar_t* from, const wchar_t* to)
{
    return MoveFileW(from, to);
}

BOOL PathAPI::deleteFile(const wchar_t* path)
{
    return DeleteFileW(path);
}

BOOL PathAPI::readDirectoryChanges(HANDLE folder, void* buffer, DWORD size, BOOL watchSubtree, DWORD filter,
                                   DWORD* returned, OVERLAPPED* overlapped, LPOVERLAPPED_COMPLETION_ROUTINE completion)
{
    return ReadDirectoryChangesW(folder, buffer, size, watchSubtree, filter, returned, overlapped, completion);
}

const wchar_t* PathAPI::pathFindFileName(const wchar_t* path)
{
    return PathFindFileNameW(path);
}

DWORD PathAPI::getLongPathName(const wchar_t* shortPath, wchar_t* longPath, DWORD capacity)
{
    return GetLongPathNameW(shortPath, longPath, capacity);
}

DWORD PathAPI::sleepEx(DWORD milliseconds, BOOL alertable)
{
    return SleepEx(milliseconds, alertable);
}

BOOL PathAPI::cancelIoEx(HANDLE file, OVERLAPPED* overlapped)
{
    return CancelIoEx(file, overlapped);
}

BOOL PathAPI::closeHandle(HANDLE handle)
{
    return CloseHandle(handle);
}

HANDLE PathAPI::findFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* entry)
{
    return FindFirstFileW(pattern, entry);
}

BOOL PathAPI::findNextFile(HANDLE search, WIN32_FIND_DATAW* entry)
{
    return FindNextFileW(search, entry);
}

BOOL PathAPI::findClose(HANDLE search)
{
    return FindClose(search);
}

DWORD PathAPI::getLastError()
{
    return GetLastError();
}

bool PathAPI::readFileContents(const std::wstring& path, std::wstring& contents)
{
    const std::optional<std::string> bytes = Faltrix::ReadWholeFile(path.c_str());
    if (!bytes)
        return false;

    std::wstring text;
    unsigned char previous = 0;
    for (const unsigned char byte : *bytes) {
        if (byte == '\n' && previous == '\r')
            text.pop_back();
        text += byte;
        previous = byte;
    }
    contents = std::move(text);
    return true;
}

bool PathAPI::writeFileContents(const std::wstring& path, const std::wstring& contents)
{
    std::string bytes;
    for (const wchar_t unit : contents) {
        if (unit > UCHAR_MAX)
            return false;
        if (unit == L'\n')
            bytes += '\r';
        bytes += static_cast<char>(unit);
    }
    bytes += "\r\n";

    const Faltrix::UniqueHandle file =
        Faltrix::OpenFileHandle(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS);
    DWORD written = 0;
    return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

} // namespace Quenra
