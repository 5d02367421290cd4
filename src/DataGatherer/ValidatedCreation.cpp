#include "DataGatherer/ValidatedCreation.h"

#include "foundation/trust/SuiteClassFactory.h"
#include "foundation/trust/TrustedLoading.h"
#include "foundation/win/Handles.h"

#include <psapi.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>

namespace Quillet {
namespace {

using ModuleList = std::array<HMODULE, 4096>;

// Null when the memory cannot be read: the system call fails where a plain read would fault.
const void* ReadPointer(const void* address) noexcept
{
    const void* pointer = nullptr;
    return ReadProcessMemory(GetCurrentProcess(), address, &pointer, sizeof(pointer), nullptr) ? pointer : nullptr;
}

bool HoldsAddress(HANDLE process, HMODULE module, const void* address) noexcept
{
    MODULEINFO info{};
    if (!GetModuleInformation(process, module, &info, sizeof(info)))
        return false;
    const auto base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    return wanted >= base && wanted - base < info.SizeOfImage;
}

// A name that was cut short would be that of another file. The spare character tells it from one that just fits.
DWORD ReadWholeFileName(HANDLE process, HMODULE module, wchar_t* path) noexcept
{
    std::array<wchar_t, MAX_PATH + 1> name{};
    const DWORD length = GetModuleFileNameExW(process, module, name.data(), name.size());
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
    if (ValidateModuleOfAddress(InterfaceCodeAddress(factory.Get())) != ERROR_SUCCESS)
        return E_ACCESSDENIED;
    return factory->CreateInstance(iid, out);
}

const void* InterfaceCodeAddress(IUnknown* object) noexcept
{
    const void* methodTable = object ? ReadPointer(object) : nullptr;
    return methodTable ? ReadPointer(methodTable) : nullptr;
}

DWORD ValidateModuleOfAddress(const void* address) noexcept
{
    std::array<wchar_t, MAX_PATH> path{};
    const bool found = GetModuleFileNameOfAddress(address, path.data()) == ERROR_SUCCESS;
    return Faltrix::ValidateTrustedFile(found ? path.data() : nullptr);
}

DWORD GetModuleFileNameOfAddress(const void* address, wchar_t* path) noexcept
{
    if (!address || !path)
        return ERROR_INVALID_PARAMETER;

    const std::unique_ptr<ModuleList> modules(new (std::nothrow) ModuleList);
    if (!modules)
        return ERROR_NOT_ENOUGH_MEMORY;

    const Faltrix::UniqueHandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId()));
    DWORD bytes = 0;
    if (!process || !EnumProcessModules(process.get(), modules->data(), sizeof(ModuleList), &bytes))
        return GetLastError();

    for (const HMODULE module : std::span(*modules).first(std::min(bytes / sizeof(HMODULE), modules->size()))) {
        if (HoldsAddress(process.get(), module, address))
            return ReadWholeFileName(process.get(), module, path);
    }
    return ERROR_ACCESS_DENIED;
}

} // namespace Quillet
