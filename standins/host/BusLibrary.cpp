#include "standins/host/BusLibrary.h"

#include "foundation/text/Path.h"
#include "foundation/win/Module.h"
#include "standins/machine/Machine.h"

namespace Standin {
namespace {

using namespace Faltrix;

constexpr wchar_t kFileName[] = L"Tarnel.dll";

} // namespace

std::wstring InstallBusLibrary()
{
    // A loaded file cannot be overwritten.
    if (const HMODULE loaded = GetModuleHandleW(kFileName))
        return ModulePath(loaded);
    return InstallFile(StagedFile(kFileName), std::wstring(FolderOf(ModulePath(nullptr))));
}

BusLibrary::BusLibrary() : module_(LoadLibraryW(InstallBusLibrary().c_str()))
{
    Check(module_ ? ERROR_SUCCESS : GetLastError(), kFileName);
    const auto getControl = FindExport<GetTarnelControlFunction>(module_.get(), "GetTarnelControl");
    Check(getControl ? ERROR_SUCCESS : ERROR_PROC_NOT_FOUND, kFileName);
    control_ = getControl();
}

BusLibrary::Connection BusLibrary::open(ConnectionUser user) const
{
    MessageBusHandle handle = nullptr;
    Check(control_->open(&handle, user), L"Opening the bus");
    return {handle, functions().close};
}

} // namespace Standin
