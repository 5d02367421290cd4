#include "foundation/registry/StoredValue.h"

#include "foundation/crypto/Wipe.h"
#include "foundation/registry/ValueScrambler.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Text.h"
#include "foundation/win/ScopeExit.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

namespace Faltrix {
namespace {

constexpr DWORD kFirstQuerySize = 256;

std::span<uint8_t> AsBytes(std::string& data)
{
    return {reinterpret_cast<uint8_t*>(data.data()), data.size()};
}

template <typename Char>
DWORD CopyTerminated(const std::basic_string<Char>& text, Char* buffer, DWORD& count)
{
    const DWORD room = std::exchange(count, static_cast<DWORD>(text.size() + 1));
    if (!buffer)
        return ERROR_SUCCESS;
    if (room < count)
        return ERROR_MORE_DATA;
    std::fill_n(buffer, room, Char{});
    text.copy(buffer, text.size());
    return ERROR_SUCCESS;
}

std::string NarrowName(const wchar_t* name)
{
    return ToNarrow(OrEmpty(name), CP_THREAD_ACP);
}

} // namespace

DWORD WideToAnsi(UINT codePage, const wchar_t* wide, char* buffer, DWORD* bytes)
{
    return wide && bytes ? CopyTerminated(ToNarrow(wide, codePage), buffer, *bytes) : ERROR_INVALID_PARAMETER;
}

// The text may be a scrambled value's plaintext, so the converted copy is wiped.
DWORD AnsiToWide(UINT codePage, std::string_view narrow, wchar_t* buffer, DWORD* characters)
{
    if (!characters)
        return ERROR_INVALID_PARAMETER;
    std::wstring wide = ToWide(UpToNul(narrow), codePage);
    const ScopeExit wipe([&] { Wipe(wide); });
    return CopyTerminated(wide, buffer, *characters);
}

std::string WideMultiToAnsi(UINT codePage, const wchar_t* wideList)
{
    return ToNarrow(WholeMultiString(wideList), codePage);
}

DWORD AnsiMultiToWide(UINT codePage, std::string_view narrowList, wchar_t* buffer, DWORD* bytes)
{
    if (!bytes)
        return ERROR_INVALID_PARAMETER;

    std::wstring list;
    const ScopeExit wipeList([&] { Wipe(list); });
    for (std::string_view item; !(item = UpToNul(narrowList)).empty();) {
        std::wstring wide = ToWide(item, codePage);
        const ScopeExit wipeItem([&] { Wipe(wide); });
        AppendSecret(list, std::wstring_view(wide));
        AppendSecret(list, std::wstring_view(L"\0", 1));
        narrowList.remove_prefix(std::min(item.size() + 1, narrowList.size()));
    }

    // All of the room, an odd last byte included.
    if (buffer)
        std::memset(buffer, 0, *bytes);
    DWORD characters = *bytes / sizeof(wchar_t);
    const DWORD result = CopyTerminated(list, buffer, characters);
    *bytes = characters * sizeof(wchar_t);
    return result;
}

std::string ToStoredData(UINT codePage, DWORD type, const void* data, DWORD bytes)
{
    const auto* text = static_cast<const wchar_t*>(data);
    if (type == REG_SZ) {
        std::string stored = ToNarrow(text, codePage);
        AppendSecret(stored, std::string_view("\0", 1));
        return stored;
    }
    if (type == REG_MULTI_SZ)
        return WideMultiToAnsi(codePage, text);
    return {static_cast<const char*>(data), bytes};
}

DWORD FromStoredData(UINT codePage, DWORD type, std::string_view stored, void* data, DWORD* bytes)
{
    if (type == REG_MULTI_SZ)
        return AnsiMultiToWide(codePage, stored, static_cast<wchar_t*>(data), bytes);
    if (type == REG_SZ) {
        DWORD characters = *bytes / sizeof(wchar_t);
        const DWORD result = AnsiToWide(codePage, stored, static_cast<wchar_t*>(data), &characters);
        *bytes = characters * sizeof(wchar_t);
        return result;
    }

    const DWORD room = std::exchange(*bytes, static_cast<DWORD>(stored.size()));
    if (!data)
        return ERROR_SUCCESS;
    if (room < stored.size())
        return ERROR_MORE_DATA;
    stored.copy(static_cast<char*>(data), stored.size());
    return ERROR_SUCCESS;
}

DWORD QueryNarrowValue(HKEY key, const wchar_t* name, DWORD& type, std::string& stored)
{
    const std::string narrowName = NarrowName(name);
    stored.clear();
    DWORD size = kFirstQuerySize;
    DWORD error = ERROR_MORE_DATA;
    // Another process may enlarge the value between two queries.
    while (error == ERROR_MORE_DATA && size > stored.size()) {
        stored.resize(size);
        error = RegQueryValueExA(key, narrowName.c_str(), nullptr, &type, AsBytes(stored).data(), &size);
    }
    stored.resize(error ? 0 : size);
    return error;
}

DWORD SetNarrowValue(HKEY key, const wchar_t* name, DWORD type, std::string_view stored)
{
    return RegSetValueExA(key, NarrowName(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(stored.data()),
                          static_cast<DWORD>(stored.size()));
}

DWORD QueryScrambledValue(HKEY key, const wchar_t* name, UINT codePage, DWORD* type, void* data, DWORD* bytes)
{
    if (!type && !bytes)
        return ERROR_INVALID_PARAMETER;

    DWORD storedType = REG_NONE;
    std::string blob;
    if (const DWORD error = QueryNarrowValue(key, name, storedType, blob))
        return error;
    if (storedType != REG_BINARY)
        return ERROR_INVALID_DATA;

    std::string payload(blob.size(), '\0');
    const ScopeExit wipe([&] { Wipe(payload); });
    DWORD length = static_cast<DWORD>(payload.size());
    if (const DWORD error =
            UnwrapRegistryValue(AsBytes(blob), &storedType, AsBytes(payload).data(), bytes ? &length : nullptr))
        return error;
    if (type)
        *type = storedType;
    return bytes ? FromStoredData(codePage, storedType, {payload.data(), length}, data, bytes) : ERROR_SUCCESS;
}

DWORD SetScrambledValue(HKEY key, const wchar_t* name, UINT codePage, DWORD type, const void* data, DWORD bytes)
{
    if (!data || bytes == 0)
        return ERROR_INVALID_PARAMETER;

    std::string payload = ToStoredData(codePage, type, data, bytes);
    const ScopeExit wipe([&] { Wipe(payload); });
    std::string blob(sizeof(ScrambledValueHeader) + payload.size(), '\0');
    if (const DWORD error = WrapRegistryValue(AsBytes(payload), type, AsBytes(blob)))
        return error;
    return SetNarrowValue(key, name, REG_BINARY, blob);
}

} // namespace Faltrix
