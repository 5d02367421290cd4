#include "tests/support/FolderLink.h"

#include "foundation/win/Handles.h"

#include <stdexcept>

namespace Testing {
namespace {

constexpr ULONGLONG kPatienceMs = 10'000;

// The folder that the path leads to now, as the system resolves it; empty when it leads nowhere.
std::wstring ResolvedFolder(const std::wstring& path)
{
    const Faltrix::UniqueHandle folder = Faltrix::OpenFileHandle(
        path.c_str(), FILE_READ_ATTRIBUTES, Faltrix::kShareEverything, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    std::wstring resolved(MAX_PATH * 4, L'\0');
    const DWORD length = folder ? GetFinalPathNameByHandleW(folder.get(), resolved.data(),
                                                            static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS)
                                : 0;
    resolved.resize(length < resolved.size() ? length : 0);
    return resolved;
}

bool IsListed(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// Wine starts a Unix program by its Z: path without a Windows process, so its work is looked for until it shows. What
// it leaves in the process information is no handle of ours but what its stack held: once, the handle through which
// this process reaches HKEY_LOCAL_MACHINE, which closing it broke for every later test. So nothing is closed.
template <typename Done>
void RunInFolder(const std::wstring& folder, const wchar_t* program, std::wstring commandLine, Done done)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &started))
        throw std::runtime_error("The system's link program cannot be started.");
    for (const ULONGLONG start = GetTickCount64(); !done(); Sleep(5)) {
        if (GetTickCount64() - start > kPatienceMs)
            throw std::runtime_error("The folder link was not changed.");
    }
}

} // namespace

FolderLink::FolderLink(std::wstring folder, std::wstring name, std::wstring_view target)
    : folder_(std::move(folder)), name_(std::move(name)), path_(folder_ + L'\\' + name_)
{
    turnTo(target);
}

FolderLink::~FolderLink()
{
    // Windows calls would follow the link and remove the folder that it leads to, or never end.
    try {
        RunInFolder(folder_, L"Z:\\bin\\rm", L"rm -f " + name_, [&] { return !IsListed(path_); });
    } catch (const std::runtime_error&) {
    }
}

void FolderLink::turnTo(std::wstring_view target) const
{
    // The target is relative to the link's folder, or a Unix path; either way the link resolves to its last part.
    const std::wstring ending = L'\\' + std::wstring(target.substr(target.find_last_of(L"\\/") + 1));
    RunInFolder(folder_, L"Z:\\bin\\ln", L"ln -sfn " + std::wstring(target) + L' ' + name_,
                [&] { return ResolvedFolder(path_).ends_with(ending); });
}

} // namespace Testing
