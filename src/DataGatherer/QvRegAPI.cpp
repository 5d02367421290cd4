#include "DataGatherer/QvRegAPI.h"

#include "foundation/logging/Log.h"
#include "foundation/registry/ObfuscatedRegKey.h"

#include <memory>

namespace Quillet {
namespace {

using Faltrix::CRegKey;

constexpr wchar_t kLogSource[] = L"QvRegAPI";
constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;

std::unique_ptr<CRegKey> MakeKey(DWORD flags)
{
    if (flags & QvRegAPI::kScrambled)
        return std::make_unique<Faltrix::CObfuscatedRegKey>();
    return std::make_unique<CRegKey>();
}

DWORD Open(const wchar_t* function, CRegKey& key, HKEY root, const std::wstring& subKey, REGSAM access)
{
    const DWORD error = key.Open(root, subKey.c_str(), access);
    if (error)
        LOG(LOG_ERROR, function, L"Failed to open %s reg key, error %ld", subKey, error);
    return error;
}

} // namespace

LONG QvRegAPI::RegReadValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, DWORD* type,
                            BYTE* data, DWORD* size, DWORD flags)
{
    constexpr wchar_t kFunction[] = L"Quillet::QvRegAPI::RegReadValue";

    const auto key = MakeKey(flags);
    if (const DWORD error = Open(kFunction, *key, root, subKey, KEY_READ))
        return error;

    const DWORD error = key->QueryValue(valueName.c_str(), type, data, size);
    if (error)
        LOG(LOG_ERROR, kFunction, L"Failed to query %s reg key, error %ld", valueName, error);
    return error;
}

LONG QvRegAPI::RegWriteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, DWORD type,
                             const BYTE* data, DWORD size, DWORD flags)
{
    constexpr wchar_t kFunction[] = L"Quillet::QvRegAPI::RegWriteValue";

    const auto key = MakeKey(flags);
    DWORD error = Open(kFunction, *key, root, subKey, KEY_WRITE);
    if (error == ERROR_FILE_NOT_FOUND) {
        LOG(LOG_NORMAL, kFunction, L"%s reg does not exist, we will try to create it", subKey);
        error = key->Create(root, subKey.c_str(), nullptr, REG_OPTION_NON_VOLATILE, kReadWrite);
        if (error)
            LOG(LOG_ERROR, kFunction, L"Failed to create %s reg key, error %ld", subKey, error);
    }
    return error ? error : key->SetValue(valueName.c_str(), type, data, size);
}

LONG QvRegAPI::RegDeleteSubKey(HKEY root, const std::wstring& subKey, const std::wstring& childName, DWORD flags)
{
    constexpr wchar_t kFunction[] = L"Quillet::QvRegAPI::RegDeleteSubKey";

    const auto key = MakeKey(flags);
    if (const DWORD error = Open(kFunction, *key, root, subKey, kReadWrite))
        return error;

    const DWORD error = key->DeleteSubKey(childName.c_str());
    if (error)
        LOG(LOG_ERROR, kFunction, L"regKey.DeleteSubKey %s failed, errorcode = %d", childName, error);
    return error;
}

LONG QvRegAPI::RegOpenKeyW(HKEY root, const std::wstring& subKey, DWORD flags)
{
    return Open(L"Quillet::QvRegAPI::RegOpenKeyW", *MakeKey(flags), root, subKey, kReadWrite);
}

} // namespace Quillet
