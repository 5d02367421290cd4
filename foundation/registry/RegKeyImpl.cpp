#include "foundation/registry/RegKeyImpl.h"

#include "foundation/registry/AccessGrant.h"
#include "foundation/text/Text.h"
#include "foundation/win/Module.h"
#include "foundation/win/OutOfMemory.h"

#include <objbase.h>
#include <shlwapi.h>

#include <array>

namespace Faltrix::internal {
namespace {

constexpr DWORD kGuidTextRoom = 64;
constexpr DWORD kKeyNameRoom = 256;

DWORD BytesOf(size_t characters)
{
    return static_cast<DWORD>(characters * sizeof(wchar_t));
}

// Looked up once in the copy of advapi32.dll that is loaded already, which lacks it on the oldest systems. Threads that
// race here all store the same address.
decltype(&RegDeleteKeyExW) FindDeleteKeyEx() noexcept
{
    static const auto function =
        FindExport<decltype(&RegDeleteKeyExW)>(GetModuleHandleW(L"Advapi32.dll"), "RegDeleteKeyExW");
    return function;
}

// Whether the data is whole characters and its last `count` characters, as far as it has them, are NULs.
bool EndsInNuls(const wchar_t* buffer, DWORD bytes, size_t count)
{
    const std::wstring_view text(buffer, bytes / sizeof(wchar_t));
    const std::wstring_view tail = text.substr(text.size() - std::min(count, text.size()));
    return bytes % sizeof(wchar_t) == 0 && !tail.empty() && tail.find_first_not_of(L'\0') == tail.npos;
}

} // namespace

CRegKeyImpl::~CRegKeyImpl()
{
    CRegKeyImpl::Close();
}

DWORD CRegKeyImpl::QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* bytes)
{
    return RegQueryValueExW(key(), name, nullptr, type, static_cast<BYTE*>(data), bytes);
}

DWORD CRegKeyImpl::SetValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes)
{
    if (!data || bytes == 0)
        return ERROR_INVALID_PARAMETER;
    return RegSetValueExW(key(), name, 0, type, static_cast<const BYTE*>(data), bytes);
}

DWORD CRegKeyImpl::SetGUIDValue(const wchar_t* name, const GUID& value)
{
    std::array<wchar_t, kGuidTextRoom> text{};
    StringFromGUID2(value, text.data(), kGuidTextRoom);
    return SetStringValue(name, text.data(), REG_SZ);
}

DWORD CRegKeyImpl::SetBinaryValue(const wchar_t* name, const void* data, DWORD bytes)
{
    return SetValue(name, REG_BINARY, data, bytes);
}

DWORD CRegKeyImpl::SetDWORDValue(const wchar_t* name, DWORD value)
{
    return SetValue(name, REG_DWORD, &value, sizeof(value));
}

DWORD CRegKeyImpl::SetQWORDValue(const wchar_t* name, uint64_t value)
{
    return SetValue(name, REG_QWORD, &value, sizeof(value));
}

DWORD CRegKeyImpl::SetStringValue(const wchar_t* name, const wchar_t* text, DWORD type)
{
    return text ? SetValue(name, type, text, BytesOf(wcslen(text) + 1)) : ERROR_INVALID_DATA;
}

DWORD CRegKeyImpl::SetMultiStringValue(const wchar_t* name, const wchar_t* texts)
{
    return texts ? SetValue(name, REG_MULTI_SZ, texts, BytesOf(WholeMultiString(texts).size())) : ERROR_INVALID_DATA;
}

DWORD CRegKeyImpl::QueryGUIDValue(const wchar_t* name, GUID& value)
{
    value = {};
    std::array<wchar_t, kGuidTextRoom> text{};
    DWORD characters = kGuidTextRoom;
    if (const DWORD error = QueryStringValue(name, text.data(), &characters))
        return error;
    // Without the brace, CLSIDFromString would look the text up as a program identifier.
    return text[0] == L'{' && SUCCEEDED(CLSIDFromString(text.data(), &value)) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

DWORD CRegKeyImpl::QueryBinaryValue(const wchar_t* name, void* data, DWORD* bytes)
{
    if (!key_)
        return ERROR_INVALID_PARAMETER;
    DWORD type = REG_NONE;
    if (const DWORD error = QueryValue(name, &type, data, bytes))
        return error;
    return type == REG_BINARY ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

template <typename Number>
DWORD CRegKeyImpl::QueryNumber(const wchar_t* name, DWORD expectedType, Number& value)
{
    if (!key_)
        return ERROR_INVALID_PARAMETER;
    Number number = 0;
    DWORD type = REG_NONE;
    DWORD bytes = sizeof(number);
    if (const DWORD error = QueryValue(name, &type, &number, &bytes))
        return error;
    if (type != expectedType || bytes != sizeof(number))
        return ERROR_INVALID_DATA;
    value = number;
    return ERROR_SUCCESS;
}

DWORD CRegKeyImpl::QueryDWORDValue(const wchar_t* name, DWORD& value)
{
    return QueryNumber(name, REG_DWORD, value);
}

DWORD CRegKeyImpl::QueryQWORDValue(const wchar_t* name, uint64_t& value)
{
    return QueryNumber(name, REG_QWORD, value);
}

DWORD CRegKeyImpl::QueryStringValue(const wchar_t* name, std::wstring& text)
{
    return OrOutOfMemory([&]() -> DWORD {
        DWORD characters = 0;
        if (const DWORD error = QueryStringValue(name, nullptr, &characters))
            return error;
        // One more, so that data of an odd length arrives and is refused as malformed, not as too long.
        std::wstring buffer(++characters, L'\0');
        if (const DWORD error = QueryStringValue(name, buffer.data(), &characters))
            return error;
        text = UpToNul(buffer);
        return ERROR_SUCCESS;
    });
}

DWORD CRegKeyImpl::QueryStringValue(const wchar_t* name, wchar_t* buffer, DWORD* characters)
{
    if (!key_ || !characters)
        return ERROR_INVALID_PARAMETER;
    DWORD type = REG_NONE;
    DWORD bytes = BytesOf(*characters);
    const DWORD error = QueryValue(name, &type, buffer, &bytes);
    if (error && error != ERROR_MORE_DATA)
        return error;

    const DWORD room = std::exchange(*characters, bytes / sizeof(wchar_t));
    if (error)
        return error;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    if (buffer && room > 0 && bytes == 0)
        buffer[0] = L'\0';
    return !buffer || bytes == 0 || EndsInNuls(buffer, bytes, 1) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

DWORD CRegKeyImpl::QueryMultiStringValue(const wchar_t* name, wchar_t* buffer, DWORD* characters)
{
    if (!characters)
        return ERROR_INVALID_PARAMETER;
    if (buffer && *characters < 2)
        return ERROR_INSUFFICIENT_BUFFER;
    DWORD type = REG_NONE;
    DWORD bytes = BytesOf(*characters);
    const DWORD error = QueryValue(name, &type, buffer, &bytes);
    if (error && error != ERROR_MORE_DATA)
        return error;

    *characters = bytes / sizeof(wchar_t);
    if (error)
        return error;
    return type == REG_MULTI_SZ && (!buffer || EndsInNuls(buffer, bytes, 2)) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

DWORD CRegKeyImpl::GetKeySecurity(SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor, DWORD* bytes)
{
    return key_ && bytes ? RegGetKeySecurity(key(), information, descriptor, bytes) : ERROR_INVALID_PARAMETER;
}

DWORD CRegKeyImpl::SetKeySecurity(SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor)
{
    return key_ && descriptor ? RegSetKeySecurity(key(), information, descriptor) : ERROR_INVALID_PARAMETER;
}

DWORD CRegKeyImpl::Create(HKEY parent, const wchar_t* subKey, wchar_t* keyClass, DWORD options, REGSAM access,
                          SECURITY_ATTRIBUTES* security, DWORD* disposition)
{
    UniqueKey key;
    const DWORD error = RegCreateKeyExW(parent, subKey, 0, keyClass, options, access, security, key.put(), disposition);
    return error ? error : Replace(std::move(key), access);
}

DWORD CRegKeyImpl::Open(HKEY parent, const wchar_t* subKey, REGSAM access)
{
    UniqueKey key;
    const DWORD error = RegOpenKeyExW(parent, subKey, 0, access, key.put());
    return error ? error : Replace(std::move(key), access);
}

DWORD CRegKeyImpl::Replace(UniqueKey key, REGSAM access)
{
    const DWORD result = Close();
    key_ = std::move(key);
    view_ = access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY);
    deleteOnClose_ = false;
    return result;
}

DWORD CRegKeyImpl::Close()
{
    view_ = 0;
    if (!key_)
        return ERROR_SUCCESS;
    if (std::exchange(deleteOnClose_, false))
        SHDeleteKeyW(key(), L"");
    return RegCloseKey(key_.release());
}

DWORD CRegKeyImpl::Flush()
{
    return key_ ? RegFlushKey(key()) : ERROR_INVALID_PARAMETER;
}

HKEY CRegKeyImpl::Detach()
{
    view_ = 0;
    deleteOnClose_ = false;
    return key_.release();
}

void CRegKeyImpl::Attach(HKEY key)
{
    CRegKeyImpl::Detach();
    key_.reset(key);
}

DWORD CRegKeyImpl::EnumKey(DWORD index, wchar_t* name, DWORD* characters, FILETIME* lastWriteTime)
{
    return key_ ? RegEnumKeyExW(key(), index, name, characters, nullptr, nullptr, nullptr, lastWriteTime)
                : ERROR_INVALID_PARAMETER;
}

DWORD CRegKeyImpl::NotifyChangeKeyValue(bool watchSubtree, DWORD filter, HANDLE event, bool asynchronous)
{
    return key_ ? RegNotifyChangeKeyValue(key(), watchSubtree, filter, event, asynchronous) : ERROR_INVALID_PARAMETER;
}

DWORD CRegKeyImpl::DeleteSubKey(const wchar_t* subKey)
{
    if (!key_ || !subKey)
        return ERROR_INVALID_PARAMETER;
    const auto deleteKeyEx = FindDeleteKeyEx();
    return deleteKeyEx ? deleteKeyEx(key(), subKey, view_, 0) : RegDeleteKeyW(key(), subKey);
}

DWORD CRegKeyImpl::RecurseDeleteKey(const wchar_t* subKey)
{
    if (!key_ || !subKey)
        return ERROR_INVALID_PARAMETER;

    CRegKeyImpl child;
    if (const DWORD error = child.Open(key(), subKey, KEY_READ | KEY_WRITE | view_))
        return error;
    // Each deletion moves the next subkey to index 0.
    std::array<wchar_t, kKeyNameRoom> name;
    for (DWORD room = kKeyNameRoom; child.EnumKey(0, name.data(), &room, nullptr) == ERROR_SUCCESS;
         room = kKeyNameRoom) {
        if (const DWORD error = child.RecurseDeleteKey(name.data()))
            return error;
    }
    child.Close();
    return DeleteSubKey(subKey);
}

DWORD CRegKeyImpl::DeleteValue(const wchar_t* name)
{
    return key_ && name ? RegDeleteValueW(key(), name) : ERROR_INVALID_PARAMETER;
}

DWORD CRegKeyImpl::GrantEveryoneReadAccess(bool recurse)
{
    return Faltrix::GrantEveryoneReadAccess(key(), recurse ? SubKeyAccess::SameAsKey : SubKeyAccess::Unchanged);
}

} // namespace Faltrix::internal
