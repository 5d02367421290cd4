#include "foundation/trust/NotComDll.h"

#include "foundation/text/Format.h"
#include "foundation/text/Path.h"
#include "foundation/trust/AgentInstallKey.h"
#include "foundation/trust/FileTrust.h"
#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/ValidationAgent.h"
#include "foundation/win/Module.h"
#include "foundation/win/OutOfMemory.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace Faltrix {
namespace {

constexpr size_t kInstallPathRoom = MAX_PATH + 2;

constexpr std::array<LONG, 4> kAcceptedVerdicts = {ERROR_SUCCESS, CRYPT_E_SECURITY_SETTINGS, CERT_E_EXPIRED,
                                                   CERT_E_REVOCATION_FAILURE};

bool CountsAsFullPath(std::wstring_view name)
{
    return name.size() < 3 || name[0] == L'\\' || name[1] == L':';
}

bool IsSeparator(wchar_t character)
{
    return character == L'\\' || character == L'/';
}

// A drive letter, a colon and a separator, or a UNC path. Anything else is read against the current directory or the
// current drive's.
bool IsFullyQualified(std::wstring_view folder)
{
    const auto isDriveLetter = [](wchar_t letter) { return (letter | 0x20) >= L'a' && (letter | 0x20) <= L'z'; };
    if (folder.size() >= 3 && isDriveLetter(folder[0]) && folder[1] == L':' && IsSeparator(folder[2]))
        return true;
    return folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]);
}

// The current directory is not a trusted place, so there is no file to be had without a recorded install folder that
// is a full path. Nor is there one where the path would have to be cut short: that names another file.
std::optional<std::wstring> InstallPlaceOf(const wchar_t* name)
{
    const auto folder = AgentInstallKey().ReadText(ValidationAgent::kFolderValue, kInstallPathRoom);
    if (!folder || !IsFullyQualified(*folder))
        return std::nullopt;
    std::wstring path = *folder + L'\\' + name;
    if (path.size() >= kInstallPathRoom)
        return std::nullopt;
    return path;
}

// Without the module's path, the bare name would be looked for in the current directory.
std::optional<std::wstring> ModulePlaceOf(const wchar_t* name, HMODULE module)
{
    const std::wstring modulePath = ModulePath(module);
    if (modulePath.empty())
        return std::nullopt;
    return std::wstring(FolderOf(modulePath)).append(name);
}

// The file, held open, and the system's verdict on it. An unknown place gives the verdict on a missing file.
struct Candidate {
    std::optional<LibraryFile> file;
    LONG verdict = ERROR_FILE_NOT_FOUND;
};

Candidate Check(const std::optional<std::wstring>& place)
{
    Candidate candidate;
    if (place) {
        candidate.file.emplace(place->c_str());
        candidate.verdict = VerifyFileTrust(*candidate.file);
    }
    return candidate;
}

DWORD AskForInterface(const LibraryFile& file, const char* interfaceName, void** out)
{
    UniqueModule library;
    if (const DWORD error = file.Load(LOAD_WITH_ALTERED_SEARCH_PATH, library))
        return error;
    const auto getInterface =
        FindExport<ValidationAgent::GetInterfaceFunction*>(library.get(), ValidationAgent::kExportName);
    return getInterface ? getInterface(interfaceName, out) : GetLastError();
}

DWORD CheckAndAsk(const wchar_t* dllName, const char* interfaceName, void** out, HMODULE module)
{
    const bool fullPath = CountsAsFullPath(dllName);
    Candidate candidate = Check(fullPath ? std::optional<std::wstring>(dllName) : InstallPlaceOf(dllName));
    // The file is opened here, not by the trust check, so a missing install folder shows as a missing path.
    if (!fullPath && (candidate.verdict == ERROR_FILE_NOT_FOUND || candidate.verdict == ERROR_PATH_NOT_FOUND ||
                      candidate.verdict == CRYPT_E_FILE_ERROR)) {
        OutputDebugStringW(L"NotComDllGetInterface: DLL not found in install location, looking in current directory");
        candidate = Check(ModulePlaceOf(dllName, module));
    }

    if (std::ranges::count(kAcceptedVerdicts, candidate.verdict) == 0) {
        OutputDebugStringW(Format(L"NotComDllGetInterface: %s loading %s, WinVerifyTrust failed with %08x\n",
                                  ModulePath(nullptr), candidate.file ? candidate.file->Path() : dllName,
                                  candidate.verdict)
                               .c_str());
        return static_cast<DWORD>(candidate.verdict);
    }
    return AskForInterface(*candidate.file, interfaceName, out);
}

} // namespace

DWORD NotComDllGetInterface(const wchar_t* dllName, const char* interfaceName, void** out, HMODULE module) noexcept
{
    if (!out)
        return ERROR_INVALID_PARAMETER;
    *out = nullptr;
    if (!dllName || wcsnlen(dllName, MAX_PATH) == MAX_PATH)
        return ERROR_INVALID_PARAMETER;

    return OrOutOfMemory([&] { return CheckAndAsk(dllName, interfaceName, out, module); }, ERROR_NOT_ENOUGH_MEMORY);
}

} // namespace Faltrix
