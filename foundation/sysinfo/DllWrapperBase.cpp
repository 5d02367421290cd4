#include "foundation/sysinfo/DllWrapperBase.h"

#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/win/LastError.h"
#include "foundation/win/Module.h"

namespace Faltrix {

UniqueModule LoadLibraryFullPath(const wchar_t* path, DWORD flags)
{
    const std::wstring_view text = OrEmpty(path);
    const std::wstring_view folder = FolderOf(text);
    // "C:folder\" is relative to the drive's current directory.
    const bool rooted = folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
    if (!rooted || BaseNameOf(text).empty() || ExtensionOf(text).empty()) {
        SetLastError(ERROR_BAD_PATHNAME);
        return {};
    }
    return UniqueModule(LoadLibraryExW(path, nullptr, flags));
}

DWORD CDllWrapperBase::Load(const wchar_t* path)
{
    if (const DWORD error = PreLoadCheck(path); error || module_)
        return error;
    module_ = LoadLibraryFullPath(path);
    if (!module_)
        return GetLastError();
    CallIfExported("DllAddRef");
    return ERROR_SUCCESS;
}

void CDllWrapperBase::Unload()
{
    if (module_)
        CallIfExported("DllRelease");
    module_.reset();
}

void CDllWrapperBase::CallIfExported(const char* name) const
{
    const LastErrorKeeper keepLastError;
    if (const auto function = FindExport<void(WINAPI*)()>(module(), name))
        function();
}

} // namespace Faltrix
