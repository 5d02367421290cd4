#include "foundation/sysinfo/ShlObjAPI.h"

#include "foundation/text/Text.h"
#include "foundation/win/Com.h"

namespace Faltrix {

HRESULT ShlObjAPI::getKnownFolderPath(const KNOWNFOLDERID& folder, DWORD flags, HANDLE token, PWSTR* path)
{
    return SHGetKnownFolderPath(folder, flags, token, path);
}

std::wstring KnownFolderPath(ShlObjAPI& shell, const KNOWNFOLDERID& folder, DWORD flags)
{
    UniqueTaskMemory<wchar_t> path;
    return SUCCEEDED(shell.getKnownFolderPath(folder, flags, nullptr, path.put())) ? OrEmpty(path.get()) : L"";
}

std::wstring KnownFolderPath(const KNOWNFOLDERID& folder, DWORD flags)
{
    ShlObjAPI shell;
    return KnownFolderPath(shell, folder, flags);
}

} // namespace Faltrix
