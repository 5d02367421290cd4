// Owns one library, loaded by its complete path, and keeps the library's own use count in step. Load and Unload are
// for one thread at a time; in between, any thread may use the library.
#pragma once

#include "foundation/win/Handles.h"

namespace Faltrix {

// Refuses a path without drive, folder, name and extension, so that the loader never searches for the file.
UniqueModule LoadLibraryFullPath(const wchar_t* path, DWORD flags = 0);

class CDllWrapperBase {
public:
    // A derived class refuses a path by returning an error code.
    virtual DWORD PreLoadCheck(const wchar_t*) { return ERROR_SUCCESS; }
    virtual ~CDllWrapperBase() { Unload(); }

    // Does nothing while a library is held.
    DWORD Load(const wchar_t* path);
    void Unload();

protected:
    HMODULE module() const { return module_.get(); }

private:
    void CallIfExported(const char* name) const;

    UniqueModule module_;
};

} // namespace Faltrix
