#include "DataGatherer/ValidatedCreation.h"

#include "foundation/trust/SuiteClassFactory.h"
#include "foundation/trust/TrustedLoading.h"
#include "foundation/win/Handles.h"
#include "foundation/win/Module.h"

#include <algorithm>
#include <array>

namespace Quillet {
namespace {

// The creation method follows IUnknown's three in the factory's method table.
constexpr size_t kCreationMethod = 3;

// Null when the memory cannot be read: the system call fails where a plain read would fault.
const void* ReadPointer(const void* address) noexcept
{
    const void* pointer = nullptr;
    return ReadProcessMemory(GetCurrentProcess(), address, &pointer, sizeof(pointer), nullptr) ? pointer : nullptr;
}

const void* MethodCodeAddress(IUnknown* object, size_t method) noexcept
{
    const auto* const methodTable = static_cast<const void* const*>(object ? ReadPointer(object) : nullptr);
    return methodTable ? ReadPointer(methodTable + method) : nullptr;
}

// Whether one loaded module holds both addresses.
bool InSameModule(const void* first, const void* second) noexcept
{
    const HMODULE module = Faltrix::ModuleOfAddress(first);
    return module && module == Faltrix::ModuleOfAddress(second);
}

// Both methods that the creation runs must come from trusted files: a table could take its first method from a signed
// library and bring a creation method of its own. A genuine server holds both in one file, which is judged once.
bool RunsTrustedCode(ISuiteClassFactory* factory) noexcept
{
    const void* const first = InterfaceCodeAddress(factory);
    if (ValidateModuleOfAddress(first) != ERROR_SUCCESS)
        return false;
    const void* const creation = MethodCodeAddress(factory, kCreationMethod);
    return InSameModule(first, creation) || ValidateModuleOfAddress(creation) == ERROR_SUCCESS;
}

// A name that was cut short would be that of another file. The spare character tells it from one that just fits.
DWORD ReadWholeFileName(HMODULE module, wchar_t* path) noexcept
{
    std::array<wchar_t, MAX_PATH + 1> name{};
    const DWORD length = GetModuleFileNameW(module, name.data(), name.size());
    if (length == 0 || length >= MAX_PATH)
        return ERROR_ACCESS_DENIED;
    std::copy_n(name.begin(), length + 1, path);
    return ERROR_SUCCESS;
}

} // namespace

HRESULT QvCreateInstanceValidated(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out,
                                  BOOL validate) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!validate)
        return CoCreateInstance(clsid, outer, context, iid, out);

    Faltrix::ComPtr<ISuiteClassFactory> factory;
    if (const HRESULT result = Faltrix::GetSuiteClassFactory(clsid, context, factory); FAILED(result))
        return result;
    if (!RunsTrustedCode(factory.Get()))
        return E_ACCESSDENIED;
    return factory->CreateInstance(iid, out);
}

const void* InterfaceCodeAddress(IUnknown* object) noexcept
{
    return MethodCodeAddress(object, 0);
}

DWORD ValidateModuleOfAddress(const void* address) noexcept
{
    std::array<wchar_t, MAX_PATH> path{};
    const bool found = GetModuleFileNameOfAddress(address, path.data()) == ERROR_SUCCESS;
    return Faltrix::ValidateTrustedFile(found ? path.data() : nullptr);
}

// The loader finds the module under its own lock and keeps it loaded, through the reference that it adds, while its
// name is read. A walk of the module list from outside takes no lock: while another thread loads or frees a library it
// can fail, name the wrong module, or go round for good.
DWORD GetModuleFileNameOfAddress(const void* address, wchar_t* path) noexcept
{
    if (!address || !path)
        return ERROR_INVALID_PARAMETER;

    const Faltrix::UniqueModule module = Faltrix::HoldModuleOfAddress(address);
    return module ? ReadWholeFileName(module.get(), path) : ERROR_ACCESS_DENIED;
}

} // namespace Quillet
