#include "suite/registry/SecureRegistry.h"

#include "foundation/crypto/Wipe.h"
#include "foundation/registry/AccessGrant.h"
#include "foundation/registry/StoredValue.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"
#include "foundation/win/OutOfMemory.h"
#include "foundation/win/ScopeExit.h"

#include <cstring>

using namespace Faltrix;

namespace {

constexpr UINT kCodePage = CP_THREAD_ACP;

// Gives the outcome of an operation in the codes that the store's callers know.
template <typename Operation>
DWORD ResultOf(Operation operation) noexcept
{
    const DWORD result = OrOutOfMemory(operation);
    return result == ERROR_INSUFFICIENT_BUFFER ? ERROR_MORE_DATA : result;
}

std::string Narrow(const wchar_t* name)
{
    return ToNarrow(OrEmpty(name), kCodePage);
}

DWORD ReadPlain(HKEY key, const wchar_t* valueName, DWORD* type, void* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;

    DWORD storedType = REG_NONE;
    std::string stored;
    if (const DWORD error = QueryNarrowValue(key, valueName, storedType, stored))
        return error;
    if (type)
        *type = storedType;
    if (!size)
        return ERROR_SUCCESS;

    // A string value without data has no terminator either, and is reported as it is.
    if (stored.empty()) {
        *size = 0;
        return ERROR_SUCCESS;
    }
    if (data && (storedType == REG_SZ || storedType == REG_MULTI_SZ))
        std::memset(data, 0, *size);
    return FromStoredData(kCodePage, storedType, stored, data, size);
}

DWORD WritePlain(HKEY key, const wchar_t* valueName, DWORD type, const void* data, DWORD size)
{
    if (size == 0)
        return SetNarrowValue(key, valueName, type, "");
    // The registry's own answer to a size without data.
    if (!data)
        return ERROR_NOACCESS;
    return SetNarrowValue(key, valueName, type, ToStoredData(kCodePage, type, data, size));
}

// Whatever comes of it, the write goes on.
void ShareIfAsked(HKEY key, bool created, DWORD flags) noexcept
{
    if ((flags & kSecureRegShareTree) || (created && (flags & kSecureRegShareNewKey)))
        GrantEveryoneReadAccess(key, created ? SubKeyAccess::Unchanged : SubKeyAccess::Granted);
}

DWORD ReadOfType(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD wanted, void* data, DWORD& size,
                 DWORD flags) noexcept
{
    DWORD type = wanted;
    const DWORD result = SecureRegReadValue(root, subKey, valueName, &type, data, &size, flags);
    return type == wanted ? result : ERROR_UNSUPPORTED_TYPE;
}

} // namespace

DWORD SecureRegReadValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD* type, void* data,
                         DWORD* size, DWORD flags) noexcept
{
    return ResultOf([&]() -> DWORD {
        UniqueKey key;
        if (const LSTATUS error = RegOpenKeyExA(root, Narrow(subKey).c_str(), 0, KEY_READ, key.put()))
            return error;
        if (flags & kSecureRegScrambled)
            return QueryScrambledValue(key.get(), valueName, kCodePage, type, data, size);
        return ReadPlain(key.get(), valueName, type, data, size);
    });
}

DWORD SecureRegWriteValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD type, const void* data,
                          DWORD size, DWORD flags) noexcept
{
    return ResultOf([&]() -> DWORD {
        UniqueKey key;
        DWORD disposition = 0;
        if (const LSTATUS error = RegCreateKeyExA(root, Narrow(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                  KEY_ALL_ACCESS, nullptr, key.put(), &disposition))
            return error;
        ShareIfAsked(key.get(), disposition == REG_CREATED_NEW_KEY, flags);

        if (flags & kSecureRegScrambled)
            return SetScrambledValue(key.get(), valueName, kCodePage, type, data, size);
        return WritePlain(key.get(), valueName, type, data, size);
    });
}

DWORD SecureRegDeleteValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName) noexcept
{
    return ResultOf([&]() -> DWORD {
        UniqueKey key;
        if (const LSTATUS error = RegOpenKeyExA(root, Narrow(subKey).c_str(), 0, KEY_WRITE, key.put()))
            return error;
        return RegDeleteValueA(key.get(), Narrow(valueName).c_str());
    });
}

DWORD SecureRegReadText(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& text,
                        DWORD bufferBytes, DWORD flags) noexcept
{
    return ResultOf([&]() -> DWORD {
        // A scrambled value may be a secret, and leaves no copy behind.
        std::wstring buffer(bufferBytes / sizeof(wchar_t), L'\0');
        const ScopeExit wipe([&] { Wipe(buffer); });
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (const DWORD error = ReadOfType(root, subKey, valueName, REG_SZ, buffer.data(), size, flags))
            return error;
        Wipe(text);
        text = UpToNul(buffer);
        return ERROR_SUCCESS;
    });
}

DWORD SecureRegReadLongText(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& text,
                            DWORD flags) noexcept
{
    DWORD bytes = 0;
    if (const DWORD error = ReadOfType(root, subKey, valueName, REG_SZ, nullptr, bytes, flags))
        return error;
    return SecureRegReadText(root, subKey, valueName, text, bytes, flags);
}

DWORD SecureRegReadNumber(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD& number,
                          DWORD flags) noexcept
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (const DWORD error = ReadOfType(root, subKey, valueName, REG_DWORD, &value, size, flags))
        return error;
    if (size != sizeof(value))
        return ERROR_INVALID_DATA;
    number = value;
    return ERROR_SUCCESS;
}

DWORD SecureRegWriteText(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const std::wstring& text,
                         DWORD flags) noexcept
{
    const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return SecureRegWriteValue(root, subKey, valueName, REG_SZ, text.c_str(), size, flags);
}

bool SecureRegCanHoldText(std::wstring_view text)
{
    return CanRepresent(text, kCodePage);
}

SecureRegTextFit SecureRegFitOfText(std::wstring_view text, DWORD bufferBytes)
{
    // The read converts back to UTF-16 before it measures, so the count is in UTF-16 units whatever the code page.
    if (text.size() >= bufferBytes / sizeof(wchar_t))
        return SecureRegTextFit::TooLong;
    return SecureRegCanHoldText(text) ? SecureRegTextFit::Whole : SecureRegTextFit::OutsideCodePage;
}

DWORD SecureRegWriteNumber(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD number,
                           DWORD flags) noexcept
{
    return SecureRegWriteValue(root, subKey, valueName, REG_DWORD, &number, sizeof(number), flags);
}
