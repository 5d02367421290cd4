#include "Selmar/UpdateUtility.h"

#include "Selmar/Console.h"
#include "foundation/win/Handles.h"
#include "suite/registry/SecureRegistry.h"

namespace Quenra {
namespace {

constexpr wchar_t kInstallSettingsKey[] = LR"(SOFTWARE\Velcor\DIVODA\InstallSettings)";
constexpr wchar_t kInstallDirValue[] = L"Install Dir";
// Bytes, not characters: a folder of more than 129 characters is not used.
constexpr DWORD kInstallDirBytes = 260;

// A program reads backslashes as escapes only where a quotation mark follows them, the closing one included.
std::wstring quoteArgument(std::wstring_view text)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t unit : text) {
        if (unit == L'"')
            quoted.append(backslashes + 1, L'\\');
        backslashes = unit == L'\\' ? backslashes + 1 : 0;
        quoted += unit;
    }
    return quoted.append(backslashes, L'\\') + L'"';
}

} // namespace

void launchUpdateUtility(const std::wstring& culture)
{
    std::wstring folder;
    const DWORD error =
        SecureRegReadText(HKEY_LOCAL_MACHINE, kInstallSettingsKey, kInstallDirValue, folder, kInstallDirBytes);
    if (error || folder.empty()) {
        printLine(L"Failed on reading %s from registry hr = %x ", kInstallDirValue, error);
        return;
    }

    const std::wstring program = folder + L"\\qvupdutl.exe";
    std::wstring commandLine = L'"' + program + L"\" /switchculture  default " + quoteArgument(culture);
    printLine(L"updating install snapshot %s", commandLine);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        printLine(L"Failed to launch qvupdutl.exe 0x%x", GetLastError());
        return;
    }
    const Faltrix::UniqueHandle process(started.hProcess);
    const Faltrix::UniqueHandle thread(started.hThread);
}

} // namespace Quenra
