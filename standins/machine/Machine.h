// What the suite's installer would do to a machine: files, root certificates and COM classes.
//
// This changes the machine for real, so it is only for the throw-away Wine prefixes of scripts/lib/run-in-wine.
// A failure throws std::runtime_error.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace Standin {

// A file of the build folder, such as "bin\Selmar.dll". Throws outside a throw-away prefix.
std::wstring BuiltFile(std::wstring_view relativePath);

// A file of the stage folder, such as "Tarnel.dll" or "unsigned\Tarnel.dll".
std::wstring StagedFile(std::wstring_view name);

// Copies a file into a folder, which is made when it is missing, and returns the new path.
std::wstring InstallFile(const std::wstring& file, const std::wstring& folder);

// Writes the file and the folders above it.
void WriteFileBytes(const std::wstring& path, std::string_view bytes);
std::string ReadFileBytes(const std::wstring& path);

// Makes Windows trust one of the roots in the build's signers folder. Call it before the first chain is built.
void TrustRoot(std::wstring_view name = L"root");

// The encoded certificate of one of the build's signers.
std::string SignerCertificate(std::wstring_view name);

void RegisterComServer(const CLSID& clsid, const std::wstring& dllPath);
void UnregisterComServer(const CLSID& clsid);

// Throws with `what` and the code unless the code is 0.
void Check(DWORD error, std::wstring_view what);

} // namespace Standin
