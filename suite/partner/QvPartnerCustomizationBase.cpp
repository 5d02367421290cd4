#include "suite/partner/QvPartnerCustomizationBase.h"

#include "foundation/logging/Log.h"
#include "foundation/registry/RegKey.h"
#include "foundation/registry/SubKeys.h"
#include "foundation/text/Text.h"
#include "suite/registry/SuiteKeys.h"

#include <mutex>

using Faltrix::CRegKey;

namespace {

constexpr wchar_t kFunction[] = L"QvPartnerCustomizationBase::Initialize";

constexpr wchar_t kPackagesKey[] = L"SOFTWARE\\Velcor\\KVX\\Packages";
constexpr wchar_t kBaseGeneralKey[] = L"Software\\Velcor\\KVX\\Settings\\generalSettings\\";
constexpr wchar_t kPluginsKey[] = L"Software\\Velcor\\KVX\\plugins\\";
constexpr wchar_t kOverridesKey[] = L"Software\\Velcor\\KVX\\overrides\\";
constexpr wchar_t kHiveSubKey[] = L"Settings\\";
constexpr wchar_t kGeneralSubKey[] = L"generalSettings\\";
constexpr wchar_t kPriorityValue[] = L"priority";
constexpr wchar_t kResDllValue[] = L"ResDll";

constexpr DWORD kBasePriority = 0;
constexpr DWORD kPackagePriority = 1;
constexpr DWORD kResDllChars = 130;

DWORD Open(const std::wstring& path, REGSAM access, CRegKey& key)
{
    return key.Open(HKEY_LOCAL_MACHINE, path.c_str(), access);
}

// The full paths of the subkeys, each with a trailing backslash.
std::vector<std::wstring> SubKeyPaths(const wchar_t* parent)
{
    std::vector<std::wstring> paths;
    Faltrix::ListSubKeys(HKEY_LOCAL_MACHINE, parent, paths);
    for (std::wstring& path : paths)
        path.insert(0, parent).push_back(L'\\');
    return paths;
}

// `room` is in characters, and counts the NUL.
DWORD ReadText(CRegKey& key, const wchar_t* name, DWORD room, std::wstring& text)
{
    std::vector<wchar_t> buffer(room);
    const DWORD error = key.QueryStringValue(name, buffer.data(), &room);
    if (!error)
        text = Faltrix::UpToNul(buffer);
    return error;
}

DWORD ReadResDll(CRegKey& generalSettings, std::wstring& dll)
{
    return ReadText(generalSettings, kResDllValue, kResDllChars, dll);
}

DWORD ReadPriority(CRegKey& key, DWORD& priority)
{
    priority = 0;
    DWORD size = sizeof(priority);
    return key.QueryValue(kPriorityValue, nullptr, &priority, &size);
}

// 0 unless exactly one package is active.
int32_t ActivePackage()
{
    CRegKey key;
    if (Open(kPackagesKey, KEY_READ, key))
        return 0;

    for (const wchar_t* name : {L"activeuipackages", L"activepackages"}) {
        std::wstring text;
        if (ReadText(key, name, MAX_PATH, text) || text.find(L';') != std::wstring::npos)
            continue;
        if (const int32_t number = Faltrix::LeadingNumber(text))
            return number;
    }
    return 0;
}

} // namespace

HRESULT QvPartnerCustomizationBase::Initialize()
{
    const std::scoped_lock guard(lock_);
    hives_.RemoveHives();

    if (const HRESULT result = AddSuiteHives(); FAILED(result)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't add hive (%ld)", result);
        return result;
    }
    const std::wstring defaultDll = RecordDefaultDll();

    // Unlike an override, an incomplete plug-in hides those that follow it.
    for (const std::wstring& path : SubKeyPaths(kPluginsKey)) {
        const HRESULT result = AddPlugin(path);
        if (FAILED(result))
            return result;
        if (result == S_FALSE)
            break;
    }

    for (const std::wstring& path : SubKeyPaths(kOverridesKey)) {
        if (const HRESULT result = AddOverride(path, defaultDll); FAILED(result))
            return result;
    }
    return S_OK;
}

HRESULT QvPartnerCustomizationBase::AddSuiteHives()
{
    const int32_t package = ActivePackage();
    if (const HRESULT result = hives_.AddHive(SuiteKeys::kSettings, kBasePriority); FAILED(result) || package == 0)
        return result;

    const std::wstring packageHive = Faltrix::Format(L"%s%d", SuiteKeys::kSettings, package);
    CRegKey key;
    return Open(packageHive, KEY_READ, key) ? S_OK : hives_.AddHive(packageHive, kPackagePriority);
}

std::wstring QvPartnerCustomizationBase::RecordDefaultDll()
{
    std::wstring dll;
    CRegKey key;
    if (const DWORD openError = Open(kBaseGeneralKey, KEY_QUERY_VALUE, key))
        LOG(LOG_ERROR, kFunction, L"Couldn't open key '%s' (%ld) - continuing", kBaseGeneralKey, openError);
    else if (const DWORD readError = ReadResDll(key, dll))
        LOG(LOG_ERROR, kFunction, L"Couldn't read value '%s' (%ld) - continuing", kResDllValue, readError);
    else if (const HRESULT result = resourceDlls_.SetDll(QvHive(SuiteKeys::kSettings), dll); FAILED(result))
        LOG(LOG_ERROR, kFunction, L"Couldn't set dll (%ld)", result);
    return dll;
}

HRESULT QvPartnerCustomizationBase::AddPlugin(const std::wstring& path)
{
    CRegKey key;
    if (const DWORD error = Open(path, KEY_QUERY_VALUE, key)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't open key '%s' (%ld) - skipping", path, error);
        return S_FALSE;
    }
    DWORD priority = 0;
    if (const DWORD error = ReadPriority(key, priority)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't get value '%s' (%ld) - skipping", kPriorityValue, error);
        return S_FALSE;
    }

    const std::wstring hive = path + kHiveSubKey;
    if (const HRESULT result = AddPartnerHive(hive, priority); FAILED(result))
        return result;

    const std::wstring generalKey = hive + kGeneralSubKey;
    if (const DWORD error = Open(generalKey, KEY_QUERY_VALUE, key)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't open key '%s' (%ld)", generalKey, error);
        return S_FALSE;
    }
    std::wstring dll;
    if (const DWORD error = ReadResDll(key, dll)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't query value '%s' (%ld)", kResDllValue, error);
        return S_FALSE;
    }
    if (const HRESULT result = resourceDlls_.SetDll(QvHive(hive), dll); FAILED(result))
        LOG(LOG_ERROR, kFunction, L"Couldn't set dll for hive '%s' (%ld)", hive, result);
    return S_OK;
}

HRESULT QvPartnerCustomizationBase::AddOverride(const std::wstring& path, const std::wstring& defaultDll)
{
    CRegKey key;
    if (const DWORD error = Open(path, KEY_QUERY_VALUE, key)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't open key '%s' (%ld)", path, error);
        return S_FALSE;
    }
    DWORD priority = 0;
    if (const DWORD error = ReadPriority(key, priority)) {
        LOG(LOG_NORMAL, kFunction, L"Couldn't query value '%s' (%ld)", kPriorityValue, error);
        return S_FALSE;
    }

    const std::wstring hive = path + kHiveSubKey;
    if (const HRESULT result = AddPartnerHive(hive, priority); FAILED(result))
        return result;

    std::wstring dll = defaultDll;
    if (Open(hive + kGeneralSubKey, KEY_QUERY_VALUE, key) || ReadResDll(key, dll))
        LOG(LOG_WARNING, kFunction, L"Couldn't get DLL for hive '%s' using default '%s'", hive, defaultDll);
    if (const HRESULT result = resourceDlls_.SetDll(QvHive(hive), dll); FAILED(result))
        LOG(LOG_ERROR, kFunction, L"Couldn't set DLL for hive '%s' (%ld)", hive, result);
    return S_OK;
}

HRESULT QvPartnerCustomizationBase::AddPartnerHive(const std::wstring& path, DWORD priority)
{
    const HRESULT result = hives_.AddHive(path, priority);
    if (FAILED(result))
        LOG(LOG_ERROR, kFunction, L"Couldn't add hive '%s' (%ld)", path, result);
    return result;
}
