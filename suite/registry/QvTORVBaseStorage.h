// An abstract tree of keys and values, through which the list of installed products is read. One thread at a time may
// use a storage. Every operation returns a Win32 code.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CQvTORVBaseStorage {
public:
    using Names = std::vector<std::wstring>;

    virtual ~CQvTORVBaseStorage() = default;

    virtual DWORD SetRoot(const wchar_t* name) = 0;

    // The new storage holds its key until it is closed or destroyed.
    virtual DWORD OpenSubStorage(const wchar_t* subKey, std::unique_ptr<CQvTORVBaseStorage>* storage) = 0;
    virtual DWORD CreateSubStorage(const wchar_t* subKey, std::unique_ptr<CQvTORVBaseStorage>* storage) = 0;
    virtual DWORD Close() = 0;
    virtual DWORD DeleteSubKey(const wchar_t* subKey) = 0;

    // Data and sizes are those of SecureRegistry.h. Only a `scrambled` of exactly TRUE selects scrambling.
    virtual DWORD ReadValue(const wchar_t* subKey, const wchar_t* valueName, DWORD* type, void* data, DWORD* size,
                            BOOL scrambled) = 0;
    virtual DWORD WriteValue(const wchar_t* subKey, const wchar_t* valueName, DWORD type, const void* data, DWORD size,
                             BOOL scrambled) = 0;
    virtual DWORD DeleteValue(const wchar_t* subKey, const wchar_t* valueName) = 0;

    // Any of the out pointers may be null.
    virtual DWORD QueryKeyInfo(const wchar_t* subKey, DWORD* subKeyCount, DWORD* maxSubKeyLength, DWORD* valueCount,
                               DWORD* maxValueNameLength, DWORD* maxValueLength) = 0;

    // What `names` held is dropped first.
    virtual DWORD EnumSubKeys(const wchar_t* subKey, Names& names) = 0;
    virtual DWORD EnumValues(const wchar_t* subKey, Names& names) = 0;
};
