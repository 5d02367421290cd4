// Puts another function in the place of one that a loaded DLL or the program imports, for as long as the object lives.
// The image must stay loaded that long.
#pragma once

#include "foundation/win/Module.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace Testing {

template <typename Function>
class ImportPatch {
public:
    ImportPatch(HMODULE importer, const wchar_t* library, const char* name, Function* replacement)
        : real_(Faltrix::FindExport<Function*>(GetModuleHandleW(library), name))
    {
        auto* const image = reinterpret_cast<BYTE*>(importer);
        const auto* const headers =
            reinterpret_cast<IMAGE_NT_HEADERS*>(image + reinterpret_cast<IMAGE_DOS_HEADER*>(image)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
        const std::span imports(reinterpret_cast<Function**>(image + table.VirtualAddress), table.Size / sizeof(real_));

        const auto found = std::ranges::find(imports, real_);
        if (!real_ || found == imports.end())
            throw std::runtime_error(std::string(name) + " is not imported.");
        slot_ = &*found;
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof(real_), PAGE_READWRITE, &protection);
        *slot_ = replacement;
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    ~ImportPatch() { *slot_ = real_; }

private:
    Function* const real_;
    Function** slot_ = nullptr;
};

} // namespace Testing
