#include "suite/registry/QvRegStorage.h"

#include "foundation/registry/SubKeys.h"
#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"
#include "foundation/win/OutOfMemory.h"
#include "suite/registry/SecureRegistry.h"

using namespace Faltrix;

namespace {

DWORD FlagsFor(BOOL scrambled)
{
    return scrambled == TRUE ? kSecureRegScrambled : kSecureRegPlain;
}

// Replaces `names` with what the listing finds, or with nothing when it fails.
DWORD ReplaceNames(decltype(&ListSubKeys) list, HKEY parent, const wchar_t* subKey, CQvTORVBaseStorage::Names& names)
{
    if (!parent)
        return ERROR_BADKEY;
    names.clear();
    const DWORD error = OrOutOfMemory([&] { return list(parent, subKey, names); });
    if (error)
        names.clear();
    return error;
}

} // namespace

// A key that the storage opened is not left open when its owner forgets to close it.
CQvRegStorage::~CQvRegStorage()
{
    if (opened_)
        Close();
}

DWORD CQvRegStorage::SetRoot(const wchar_t* name)
{
    if (opened_)
        Close();
    opened_ = false;
    key_ = EqualsIgnoreCase(OrEmpty(name), L"HKEY_CURRENT_USER") ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    return ERROR_SUCCESS;
}

DWORD CQvRegStorage::OpenSubStorage(const wchar_t* subKey, std::unique_ptr<CQvTORVBaseStorage>* storage)
{
    return MakeSubStorage(subKey, IfMissing::Fail, storage);
}

DWORD CQvRegStorage::CreateSubStorage(const wchar_t* subKey, std::unique_ptr<CQvTORVBaseStorage>* storage)
{
    return MakeSubStorage(subKey, IfMissing::Create, storage);
}

DWORD CQvRegStorage::MakeSubStorage(const wchar_t* subKey, IfMissing ifMissing,
                                    std::unique_ptr<CQvTORVBaseStorage>* storage)
{
    if (!key_)
        return ERROR_BADKEY;
    if (IsNullOrEmpty(subKey) || !storage)
        return ERROR_INVALID_PARAMETER;
    storage->reset();

    UniqueKey key;
    const LSTATUS error = ifMissing == IfMissing::Create
                              ? RegCreateKeyExW(key_, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                                nullptr, key.put(), nullptr)
                              : RegOpenKeyExW(key_, subKey, 0, KEY_ALL_ACCESS, key.put());
    if (error)
        return error;

    return OrOutOfMemory([&]() -> DWORD {
        auto subStorage = std::make_unique<CQvRegStorage>();
        subStorage->key_ = key.release();
        subStorage->opened_ = true;
        *storage = std::move(subStorage);
        return ERROR_SUCCESS;
    });
}

DWORD CQvRegStorage::Close()
{
    if (!key_)
        return ERROR_SUCCESS;
    if (const LSTATUS error = RegCloseKey(key_))
        return error;
    key_ = nullptr;
    return ERROR_SUCCESS;
}

DWORD CQvRegStorage::DeleteSubKey(const wchar_t* subKey)
{
    if (!key_)
        return ERROR_BADKEY;
    if (IsNullOrEmpty(subKey))
        return ERROR_INVALID_PARAMETER;
    return RegDeleteKeyW(key_, subKey);
}

DWORD CQvRegStorage::ReadValue(const wchar_t* subKey, const wchar_t* valueName, DWORD* type, void* data, DWORD* size,
                               BOOL scrambled)
{
    if (!key_)
        return ERROR_BADKEY;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    return SecureRegReadValue(key_, subKey, valueName, type, data, size, FlagsFor(scrambled));
}

DWORD CQvRegStorage::WriteValue(const wchar_t* subKey, const wchar_t* valueName, DWORD type, const void* data,
                                DWORD size, BOOL scrambled)
{
    if (!key_)
        return ERROR_BADKEY;
    if (!data || size == 0)
        return ERROR_INVALID_PARAMETER;
    return SecureRegWriteValue(key_, subKey, valueName, type, data, size, FlagsFor(scrambled));
}

DWORD CQvRegStorage::DeleteValue(const wchar_t* subKey, const wchar_t* valueName)
{
    if (!key_)
        return ERROR_BADKEY;
    return SecureRegDeleteValue(key_, subKey, valueName);
}

DWORD CQvRegStorage::QueryKeyInfo(const wchar_t* subKey, DWORD* subKeyCount, DWORD* maxSubKeyLength, DWORD* valueCount,
                                  DWORD* maxValueNameLength, DWORD* maxValueLength)
{
    if (!key_)
        return ERROR_BADKEY;
    UniqueKey key;
    if (const LSTATUS error = RegOpenKeyExW(key_, subKey, 0, KEY_QUERY_VALUE, key.put()))
        return error;
    return RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, subKeyCount, maxSubKeyLength, nullptr, valueCount,
                            maxValueNameLength, maxValueLength, nullptr, nullptr);
}

DWORD CQvRegStorage::EnumSubKeys(const wchar_t* subKey, Names& names)
{
    return ReplaceNames(ListSubKeys, key_, subKey, names);
}

DWORD CQvRegStorage::EnumValues(const wchar_t* subKey, Names& names)
{
    return ReplaceNames(ListValueNames, key_, subKey, names);
}
