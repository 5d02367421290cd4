// File-system helpers. They keep no state. A null path counts as an empty one.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace Faltrix {

bool FileExists(const wchar_t* path);
bool DirectoryExists(const wchar_t* path);
bool IsRegularFile(const wchar_t* path);

// Keeps nobody else from writing, renaming or deleting the file meanwhile. Nothing when it cannot be read to its end.
std::optional<std::string> ReadWholeFile(const wchar_t* path);
// From the start, wherever the handle's file pointer stands. The handle must be open for synchronous reading.
std::optional<std::string> ReadWholeFile(HANDLE file);

// Empty when it cannot be had, or when another thread changes its length meanwhile.
std::wstring CurrentDirectory();

// The path as the system reads it when a file is opened by it: ".." taken back, a final dot or space dropped, a
// device's name made that of the device. Empty when the text names no file.
std::wstring FullPathOf(const wchar_t* path);

// Both delete read-only files too, and go on after a failure. A junction or directory link is removed itself and never
// followed. The pattern is a folder, a backslash and a file pattern.
bool DeleteFilesInFolder(const wchar_t* pattern, bool recurse);
bool RemoveDirectoryTree(const wchar_t* folder);

// Creates a folder with its missing parents. For one that exists the result is true and the error
// ERROR_ALREADY_EXISTS.
bool CreateDirectoryPath(const wchar_t* path, DWORD* error = nullptr);
DWORD CreateDirectoryChain(const wchar_t* fullPath);

// A null module is the executable.
bool SplitModulePath(HMODULE module, std::wstring& folder, bool keepSeparator, std::wstring& fileName);

} // namespace Faltrix
