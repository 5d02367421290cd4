#include "standins/host/ModuleLibrary.h"

#include "foundation/win/Module.h"
#include "standins/machine/Machine.h"

namespace Standin {

ModuleLibrary::ModuleLibrary(const std::wstring& path) : module_(LoadLibraryW(path.c_str()))
{
    Check(module_ ? ERROR_SUCCESS : GetLastError(), path);
    const auto createObject = Faltrix::FindExport<CreateObjectFunction>(module_.get(), "CreateObject");
    functions_ = createObject ? static_cast<const ModuleFunctions*>(createObject(LIBRARY_VERSION_NUMBER)) : nullptr;
    Check(functions_ ? ERROR_SUCCESS : ERROR_PROC_NOT_FOUND, path);
}

} // namespace Standin
