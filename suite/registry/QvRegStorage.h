// The storage that stands for a registry key: a predefined root after SetRoot, or a key that another storage opened for
// it. A key that was opened is closed by Close, by SetRoot and with the storage; a root needs no closing. Without a
// key, the other operations return ERROR_BADKEY.
#pragma once

#include "suite/registry/QvTORVBaseStorage.h"

class CQvRegStorage final : public CQvTORVBaseStorage {
public:
    CQvRegStorage() = default;
    CQvRegStorage(const CQvRegStorage&) = delete;
    CQvRegStorage& operator=(const CQvRegStorage&) = delete;
    ~CQvRegStorage() override;

    // Any name but "HKEY_CURRENT_USER" means HKEY_LOCAL_MACHINE.
    DWORD SetRoot(const wchar_t* name) override;
    DWORD OpenSubStorage(const wchar_t* subKey, std::unique_ptr<CQvTORVBaseStorage>* storage) override;
    DWORD CreateSubStorage(const wchar_t* subKey, std::unique_ptr<CQvTORVBaseStorage>* storage) override;
    DWORD Close() override;
    DWORD DeleteSubKey(const wchar_t* subKey) override;
    DWORD ReadValue(const wchar_t* subKey, const wchar_t* valueName, DWORD* type, void* data, DWORD* size,
                    BOOL scrambled) override;
    DWORD WriteValue(const wchar_t* subKey, const wchar_t* valueName, DWORD type, const void* data, DWORD size,
                     BOOL scrambled) override;
    DWORD DeleteValue(const wchar_t* subKey, const wchar_t* valueName) override;
    DWORD QueryKeyInfo(const wchar_t* subKey, DWORD* subKeyCount, DWORD* maxSubKeyLength, DWORD* valueCount,
                       DWORD* maxValueNameLength, DWORD* maxValueLength) override;
    DWORD EnumSubKeys(const wchar_t* subKey, Names& names) override;
    DWORD EnumValues(const wchar_t* subKey, Names& names) override;

private:
    enum class IfMissing { Fail, Create };

    DWORD MakeSubStorage(const wchar_t* subKey, IfMissing ifMissing, std::unique_ptr<CQvTORVBaseStorage>* storage);

    HKEY key_ = nullptr;
    // Whether key_ is one that this storage opened, rather than a predefined root.
    bool opened_ = false;
};
