#include "suite/include/QvRegStorage.h"

#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"
#include "suite/include/SecureRegistry.h"

#include <new>

using namespace Faltrix;

namespace {

enum class NamesOf { SubKeys, Values };

DWORD FlagsFor(BOOL scrambled)
{
    return scrambled == TRUE ? kSecureRegScrambled : kSecureRegPlain;
}

LSTATUS CountNames(HKEY key, NamesOf kind, DWORD& count, DWORD& longest)
{
    if (kind == NamesOf::SubKeys)
        return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr);
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longest, nullptr,
                            nullptr, nullptr);
}

LSTATUS ReadName(HKEY key, NamesOf kind, DWORD index, wchar_t* name, DWORD& length)
{
    if (kind == NamesOf::SubKeys)
        return RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    return RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
}

DWORD ListNames(HKEY parent, const wchar_t* subKey, NamesOf kind, CQvTORVBaseStorage::Names& names) noexcept
try {
    if (!parent)
        return ERROR_BADKEY;
    names.clear();

    const REGSAM access = KEY_QUERY_VALUE | (kind == NamesOf::SubKeys ? KEY_ENUMERATE_SUB_KEYS : 0);
    UniqueKey key;
    if (const LSTATUS error = RegOpenKeyExW(parent, subKey, 0, access, key.put()))
        return error;

    DWORD count = 0;
    DWORD longest = 0;
    if (const LSTATUS error = CountNames(key.get(), kind, count, longest))
        return error;

    std::vector<wchar_t> name(longest + 1);
    for (DWORD index = 0; index < count; ++index) {
        // Another process may have changed the key since it was counted, so a name that fails is passed over.
        DWORD length = longest + 1;
        if (ReadName(key.get(), kind, index, name.data(), length) == ERROR_SUCCESS)
            names.emplace_back(UpToNul(name));
    }
    return ERROR_SUCCESS;
} catch (const std::bad_alloc&) {
    names.clear();
    return ERROR_OUTOFMEMORY;
}

} // namespace

DWORD CQvRegStorage::SetRoot(const wchar_t* name)
{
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
try {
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

    auto subStorage = std::make_unique<CQvRegStorage>();
    subStorage->key_ = key.release();
    *storage = std::move(subStorage);
    return ERROR_SUCCESS;
} catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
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
    return ListNames(key_, subKey, NamesOf::SubKeys, names);
}

DWORD CQvRegStorage::EnumValues(const wchar_t* subKey, Names& names)
{
    return ListNames(key_, subKey, NamesOf::Values, names);
}
