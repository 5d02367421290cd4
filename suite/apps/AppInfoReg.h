// Reads the list of the suite's installed products. An object is made for one piece of work, on one thread, and owns
// the storage that it reads and a handle of the mutex that the suite's processes share.
#pragma once

#include "foundation/win/Handles.h"
#include "suite/apps/AppList.h"
#include "suite/registry/QvTORVBaseStorage.h"

inline constexpr wchar_t kAppListKey[] = L"SOFTWARE\\Velcor\\KVX\\Settings\\ApplicationInfo";
inline constexpr wchar_t kAppListMutexName[] = L"Global\\925307EC846D458b9B0CFDA691F052A4";

// The suite itself, which is listed among its products.
inline constexpr std::wstring_view kMainProductCode = L"KVX";

// Whether `left` is listed before `right`. The well-known codes have a fixed order; the rest, and null, tie behind
// them.
bool ProductCodeRank(const wchar_t* left, const wchar_t* right) noexcept;

class CAppInfoReg {
public:
    // Either may be null.
    CAppInfoReg(std::unique_ptr<CQvTORVBaseStorage> storage, Faltrix::UniqueHandle mutex) noexcept;

    // The reader of this machine's list: the shared mutex, and a registry storage on HKEY_LOCAL_MACHINE.
    static CAppInfoReg ForLocalMachine();

    // The codes in rank order, read after a wait of at most 7 s for the mutex. A missing key is an empty list. Returns
    // a Win32 code. The array and its strings are the caller's, in task memory.
    DWORD QueryAppList(DWORD* count, wchar_t*** list);

    // The same, into a list that takes care of the array.
    DWORD QueryAppList(AppList& list);

    // Appends the same codes, without waiting for the mutex.
    bool QueryAppList(std::vector<std::wstring>& list);

private:
    DWORD ReadIntoTaskMemory(DWORD* count, wchar_t*** list);
    DWORD ReadSorted(std::vector<std::wstring>& codes);

    Faltrix::UniqueHandle mutex_;
    std::unique_ptr<CQvTORVBaseStorage> storage_;
};
