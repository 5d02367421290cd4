#include "foundation/trust/NotComDll.h"

#include "foundation/sysinfo/FileSystem.h"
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

namespace Faltrix {
namespace {

constexpr size_t kInstallPathRoom = MAX_PATH + 2;

constexpr std::array<LONG, 4> kAcceptedVerdicts = {ERROR_SUCCESS, CRYPT_E_SECURITY_SETTINGS, CERT_E_EXPIRED,
                                                   CERT_E_REVOCATION_FAILURE};

bool CountsAsFullPath(std::wstring_view name)
{
    return name.size() < 3 || name[0] == L'\\' || name[1] == L':';
}

// Nothing when another thread changes the current directory meanwhile.
std::optional<std::wstring> FirstPlaceOf(const wchar_t* name)
{
    if (CountsAsFullPath(name))
        return name;
    if (const auto folder = AgentInstallKey().ReadText(ValidationAgent::kFolderValue, kInstallPathRoom))
        return (*folder + L'\\' + name).substr(0, kInstallPathRoom - 1);

    const std::wstring folder = CurrentDirectory();
    if (folder.empty())
        return std::nullopt;
    return WithTrailingBackslash(folder) + name;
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
    const std::optional<std::wstring> firstPlace = FirstPlaceOf(dllName);
    if (!firstPlace)
        return ERROR_PATH_NOT_FOUND;

    LibraryFile file(firstPlace->c_str());
    LONG verdict = VerifyFileTrust(file);
    if (!CountsAsFullPath(dllName) && (verdict == ERROR_FILE_NOT_FOUND || verdict == CRYPT_E_FILE_ERROR)) {
        OutputDebugStringW(L"NotComDllGetInterface: DLL not found in install location, looking in current directory");
        file = LibraryFile(std::wstring(FolderOf(ModulePath(module))).append(dllName).c_str());
        verdict = VerifyFileTrust(file);
    }

    if (std::ranges::count(kAcceptedVerdicts, verdict) == 0) {
        OutputDebugStringW(Format(L"NotComDllGetInterface: %s loading %s, WinVerifyTrust failed with %08x\n",
                                  ModulePath(nullptr), file.Path(), verdict)
                               .c_str());
        return static_cast<DWORD>(verdict);
    }
    return AskForInterface(file, interfaceName, out);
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
