#include "suite/include/QvPartnerCustomizationBase.h"

#include "foundation/etwlogging/Log.h"
#include "foundation/text/Text.h"

#include <array>
#include <mutex>

using Faltrix::UniqueKey;

namespace {

constexpr wchar_t kFunction[] = L"QvPartnerCustomizationBase::Initialize";

constexpr wchar_t kPackagesKey[] = L"SOFTWARE\\Velcor\\KVX\\Packages";
constexpr wchar_t kBaseHive[] = L"SOFTWARE\\Velcor\\KVX\\Settings";
constexpr wchar_t kBaseGeneralKey[] = L"Software\\Velcor\\KVX\\Settings\\generalSettings\\";
constexpr wchar_t kPluginsKey[] = L"Software\\Velcor\\KVX\\plugins\\";
constexpr wchar_t kOverridesKey[] = L"Software\\Velcor\\KVX\\overrides\\";
constexpr wchar_t kHiveSubKey[] = L"Settings\\";
constexpr wchar_t kGeneralSubKey[] = L"generalSettings\\";
constexpr wchar_t kPriorityValue[] = L"priority";
constexpr wchar_t kResDllValue[] = L"ResDll";

constexpr DWORD kBasePriority = 0;
constexpr DWORD kPackagePriority = 1;
constexpr size_t kResDllChars = 130;

LSTATUS Open(const std::wstring& path, REGSAM access, UniqueKey& key)
{
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, key.put());
}

// The full paths of the subkeys, each with a trailing backslash.
std::vector<std::wstring> SubKeyPaths(const std::wstring& parent)
{
    std::vector<std::wstring> paths;
    UniqueKey key;
    if (Open(parent, KEY_ENUMERATE_SUB_KEYS, key))
        return paths;

    std::array<wchar_t, MAX_PATH> name{};
    for (DWORD index = 0; RegEnumKeyW(key.get(), index, name.data(), name.size()) == ERROR_SUCCESS; ++index)
        paths.push_back(parent + name.data() + L'\\');
    return paths;
}

// `BufferChars` counts the NUL.
template <size_t BufferChars>
LSTATUS ReadText(const UniqueKey& key, const wchar_t* name, std::wstring& text)
{
    std::array<wchar_t, BufferChars> buffer{};
    DWORD type = REG_NONE;
    DWORD size = sizeof(buffer);
    if (const LSTATUS error =
            RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size))
        return error;

    const bool terminated = size % sizeof(wchar_t) == 0 && (size == 0 || !buffer[size / sizeof(wchar_t) - 1]);
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || !terminated)
        return ERROR_INVALID_DATA;
    text = Faltrix::UpToNul(buffer);
    return ERROR_SUCCESS;
}

LSTATUS ReadPriority(const UniqueKey& key, DWORD& priority)
{
    priority = 0;
    DWORD size = sizeof(priority);
    return RegQueryValueExW(key.get(), kPriorityValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&priority), &size);
}

// 0 unless exactly one package is active.
int32_t ActivePackage()
{
    UniqueKey key;
    if (Open(kPackagesKey, KEY_READ, key))
        return 0;

    for (const wchar_t* name : {L"activeuipackages", L"activepackages"}) {
        std::wstring text;
        if (ReadText<MAX_PATH>(key, name, text) || text.find(L';') != std::wstring::npos)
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
    if (const HRESULT result = hives_.AddHive(kBaseHive, kBasePriority); FAILED(result) || package == 0)
        return result;

    const std::wstring packageHive = Faltrix::Format(L"%s%d", kBaseHive, package);
    UniqueKey key;
    return Open(packageHive, KEY_READ, key) ? S_OK : hives_.AddHive(packageHive, kPackagePriority);
}

std::wstring QvPartnerCustomizationBase::RecordDefaultDll()
{
    std::wstring dll;
    UniqueKey key;
    if (const LSTATUS openError = Open(kBaseGeneralKey, KEY_QUERY_VALUE, key))
        LOG(LOG_ERROR, kFunction, L"Couldn't open key '%s' (%ld) - continuing", kBaseGeneralKey, openError);
    else if (const LSTATUS readError = ReadText<kResDllChars>(key, kResDllValue, dll))
        LOG(LOG_ERROR, kFunction, L"Couldn't read value '%s' (%ld) - continuing", kResDllValue, readError);
    else if (const HRESULT result = resourceDlls_.SetDll(QvHive(kBaseHive), dll); FAILED(result))
        LOG(LOG_ERROR, kFunction, L"Couldn't set dll (%ld)", result);
    return dll;
}

HRESULT QvPartnerCustomizationBase::AddPlugin(const std::wstring& path)
{
    UniqueKey key;
    if (const LSTATUS error = Open(path, KEY_QUERY_VALUE, key)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't open key '%s' (%ld) - skipping", path, error);
        return S_FALSE;
    }
    DWORD priority = 0;
    if (const LSTATUS error = ReadPriority(key, priority)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't get value '%s' (%ld) - skipping", kPriorityValue, error);
        return S_FALSE;
    }

    const std::wstring hive = path + kHiveSubKey;
    if (const HRESULT result = AddPartnerHive(hive, priority); FAILED(result))
        return result;

    const std::wstring generalKey = hive + kGeneralSubKey;
    if (const LSTATUS error = Open(generalKey, KEY_QUERY_VALUE, key)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't open key '%s' (%ld)", generalKey, error);
        return S_FALSE;
    }
    std::wstring dll;
    if (const LSTATUS error = ReadText<kResDllChars>(key, kResDllValue, dll)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't query value '%s' (%ld)", kResDllValue, error);
        return S_FALSE;
    }
    if (const HRESULT result = resourceDlls_.SetDll(QvHive(hive), dll); FAILED(result))
        LOG(LOG_ERROR, kFunction, L"Couldn't set dll for hive '%s' (%ld)", hive, result);
    return S_OK;
}

HRESULT QvPartnerCustomizationBase::AddOverride(const std::wstring& path, const std::wstring& defaultDll)
{
    UniqueKey key;
    if (const LSTATUS error = Open(path, KEY_QUERY_VALUE, key)) {
        LOG(LOG_ERROR, kFunction, L"Couldn't open key '%s' (%ld)", path, error);
        return S_FALSE;
    }
    DWORD priority = 0;
    if (const LSTATUS error = ReadPriority(key, priority)) {
        LOG(LOG_NORMAL, kFunction, L"Couldn't query value '%s' (%ld)", kPriorityValue, error);
        return S_FALSE;
    }

    const std::wstring hive = path + kHiveSubKey;
    if (const HRESULT result = AddPartnerHive(hive, priority); FAILED(result))
        return result;

    std::wstring dll = defaultDll;
    if (Open(hive + kGeneralSubKey, KEY_QUERY_VALUE, key) || ReadText<kResDllChars>(key, kResDllValue, dll))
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
