// Finding loaded modules and their exports, and loading the system's own libraries.
#pragma once

#include "foundation/win/Handles.h"

#include <string>

namespace Faltrix {

// The loaded module that holds the address, or null. No reference is taken, so it may be freed meanwhile by another
// thread.
HMODULE ModuleOfAddress(const void* address) noexcept;

// The same with a reference, which keeps the module loaded while it is held. Null, with the reason in GetLastError,
// when no module holds the address.
UniqueModule HoldModuleOfAddress(const void* address) noexcept;

// The DLL or program that this code is linked into.
HMODULE ThisModule() noexcept;

// A reference to that module, which keeps it loaded while it is held: for a thread of its own that may outlive the
// one that unloads it, and ends with FreeLibraryAndExitThread. Null, with the reason in GetLastError, when there is
// none.
UniqueModule HoldThisModule() noexcept;

// The full path of a module, or of the executable for null. Empty, with the reason in GetLastError, when it cannot be
// had or does not fit MAX_PATH.
std::wstring ModulePath(HMODULE module);

// Loads a DLL from the system folder and from nowhere else; any folder in `fileName` is ignored.
UniqueModule LoadSystemLibrary(const wchar_t* fileName, DWORD flags = 0);

// An export's address with its real type. The compiler warns about any cast that does not go through void (*)().
template <typename FunctionPointer>
FunctionPointer FunctionCast(FARPROC address) noexcept
{
    return reinterpret_cast<FunctionPointer>(reinterpret_cast<void (*)()>(address));
}

template <typename FunctionPointer>
FunctionPointer FindExport(HMODULE module, const char* name) noexcept
{
    return FunctionCast<FunctionPointer>(GetProcAddress(module, name));
}

// Stores the export in `function` and tells whether there is one.
template <typename FunctionPointer>
bool BindExport(HMODULE module, const char* name, FunctionPointer& function) noexcept
{
    function = FindExport<FunctionPointer>(module, name);
    return function != nullptr;
}

} // namespace Faltrix
