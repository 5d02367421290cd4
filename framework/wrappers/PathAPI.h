// The framework's way to the file system. Users share one, and may be given another. It has no state, so any thread may
// call it.
#pragma once

#include <windows.h>

#include <string>

namespace Quenra {

class PathAPI {
public:
    virtual ~PathAPI() = default;

    // The helpers of foundation/sysinfo/FileSystem.h.
    virtual bool fileExists(const wchar_t* path);
    virtual bool directoryExists(const wchar_t* path);
    virtual bool isRegularFile(const wchar_t* path);
    virtual bool deleteFilesInFolder(const wchar_t* pattern, bool recurse);
    virtual bool createDirectories(const wchar_t* path);
    virtual bool removeDirectoryTree(const wchar_t* folder);

    // The Windows functions of the same names.
    virtual HANDLE createFile(const wchar_t* path, DWORD access, DWORD sharing, SECURITY_ATTRIBUTES* security,
                              DWORD disposition, DWORD attributes, HANDLE templateFile);
    virtual BOOL moveFile(const wchar_t* from, const wchar_t* to);
    virtual BOOL deleteFile(const wchar_t* path);
    virtual BOOL readDirectoryChanges(HANDLE folder, void* buffer, DWORD size, BOOL watchSubtree, DWORD filter,
                                      DWORD* returned, OVERLAPPED* overlapped,
                                      LPOVERLAPPED_COMPLETION_ROUTINE completion);
    virtual const wchar_t* pathFindFileName(const wchar_t* path);
    virtual DWORD getLongPathName(const wchar_t* shortPath, wchar_t* longPath, DWORD capacity);
    virtual DWORD sleepEx(DWORD milliseconds, BOOL alertable);
    virtual BOOL cancelIoEx(HANDLE file, OVERLAPPED* overlapped);
    virtual BOOL closeHandle(HANDLE handle);
    virtual HANDLE findFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* entry);
    virtual BOOL findNextFile(HANDLE search, WIN32_FIND_DATAW* entry);
    virtual BOOL findClose(HANDLE search);
    virtual DWORD getLastError();

    // Text files of one byte a character, with CR LF on the disk and LF in memory. Writing adds a line end, and refuses
    // a text with a character above U+00FF. A failed read leaves `contents` alone.
    virtual bool readFileContents(const std::wstring& path, std::wstring& contents);
    virtual bool writeFileContents(const std::wstring& path, const std::wstring& contents);
};

} // namespace Quenra
