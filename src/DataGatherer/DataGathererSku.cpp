// The installation's SKU: from the registry, else from the INI file that a partner's build installs.
#include "DataGatherer/DataGatherer.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Path.h"
#include "foundation/text/Text.h"

#include <shlobj.h>

#include <array>
#include <optional>

namespace Quillet {
namespace {

using namespace Faltrix;

constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_getSubscriptionSKUData";

// The build key names a folder under "oeminfo". Windows drops the dots and blanks at the end of a name, so more than
// a plain ".." can climb out of it.
bool LeavesItsFolder(std::wstring buildKey)
{
    std::ranges::replace(buildKey, L'/', L'\\');
    return std::ranges::any_of(SplitString(buildKey, L'\\', true), [](const std::wstring& name) {
        return name.starts_with(L"..") && Trim(name, L". ").empty();
    });
}

// Empty when the file, the section or the value is missing. None when the value is longer than 259 characters: the
// read cuts it, and a cut SKU would be recorded for good. The buffer has room for one character more, so that a value
// of 259 characters, which is whole, does not fill it.
std::optional<std::wstring> ReadIniSku(const std::wstring& path, const std::wstring& section)
{
    constexpr wchar_t kAbsent[] = L"DEADBEEF";

    std::array<wchar_t, MAX_PATH + 1> buffer{};
    const DWORD length =
        GetPrivateProfileStringW(section.c_str(), L"sku", kAbsent, buffer.data(), buffer.size(), path.c_str());
    if (length >= buffer.size() - 1)
        return std::nullopt;
    return UpToNul(buffer) == kAbsent ? std::wstring() : std::wstring(buffer.data(), length);
}

} // namespace

void DataGatherer::_getSubscriptionSKUData(std::wstring& sku)
{
    std::wstring found;
    if (!_getSZRegKeyValue(kQueryParamsKey, L"ocsku", found))
        LOG(LOG_ERROR, kFunction, L"Failed to open/query sku value from KVX/AppInfo/QueryParams");

    if (found.empty()) {
        LOG(LOG_INFORMATION, kFunction, L"Failed to get sku value from registry, trying ZYLTA.ini");
        found = _getPartnerSKU();
    }

    if (found.empty())
        LOG(LOG_ERROR, kFunction, L"Defaulting to empty SKU value");
    else
        sku = std::move(found);
}

std::wstring DataGatherer::_getPartnerSKU()
{
    constexpr wchar_t kSeparator[] = L"_terms_";

    const std::wstring buildKey = _getBuildKey();
    if (buildKey.empty()) {
        LOG(LOG_ERROR, kFunction, L"Failed to obtain build key");
        return {};
    }

    std::wstring lcid;
    if (!_getSZRegKeyValue(L"Software\\Velcor\\KVX\\AppInfo\\Substitute\\", L"lcid", lcid)) {
        LOG(LOG_ERROR, kFunction, L"Failed to open/query lcid registry value");
        return {};
    }

    std::wstring terms;
    if (!_getSZRegKeyValue(L"Software\\Velcor\\OemInfo\\substitute\\", L"terms", terms)) {
        LOG(LOG_ERROR, kFunction, L"Failed to open/query terms registry value");
        return {};
    }

    const std::wstring section = lcid + kSeparator + terms;
    LOG(LOG_INFORMATION, kFunction, L"strSection = %s (%s + %s + %s)", section, lcid, kSeparator, terms);

    std::wstring programFiles;
    if (!_getProgramFilesPath(programFiles)) {
        LOG(LOG_ERROR, kFunction, L"Failed to get path to program files");
        return {};
    }

    for (const wchar_t* product : {L"Allyframe", L"KVX"}) {
        const std::wstring path = Format(L"%sVelcor\\%s\\oeminfo\\%s\\ZYLTA.ini", programFiles, product, buildKey);
        std::optional<std::wstring> sku = ReadIniSku(path, section);
        if (!sku)
            LOG(LOG_ERROR, kFunction, L"Ignoring sku that is too long to be read whole from %s", path);
        else if (!sku->empty())
            return std::move(*sku);
    }
    LOG(LOG_ERROR, kFunction, L"Failed to sku");
    return {};
}

std::wstring DataGatherer::_getBuildKey()
{
    static constexpr struct {
        const wchar_t* path;
        const wchar_t* failure;
    } kSources[] = {
        {L"Software\\Velcor\\Allyframe\\OEM\\",
         L"Failed to open/query build key registry from partner, looking in core"},
        {L"Software\\Velcor\\KVX\\OEM\\", L"Failed to open/query build key registry value"},
    };

    for (const auto& [path, failure] : kSources) {
        std::wstring buildKey;
        if (!_getSZRegKeyValue(path, L"buildkey", buildKey))
            LOG(LOG_ERROR, kFunction, L"%s", failure);
        else if (LeavesItsFolder(buildKey))
            LOG(LOG_ERROR, kFunction, L"Ignoring build key that leaves the oeminfo folder: %s", buildKey);
        else if (!buildKey.empty())
            return buildKey;
    }
    return {};
}

bool DataGatherer::_getProgramFilesPath(std::wstring& path)
{
    std::array<wchar_t, MAX_PATH> buffer{};
    if (!SHGetSpecialFolderPathW(nullptr, buffer.data(), CSIDL_PROGRAM_FILES, FALSE) || buffer[0] == L'\0')
        return false;
    std::ranges::replace(buffer, L'/', L'\\');
    path = WithTrailingBackslash(UpToNul(buffer));
    return true;
}

} // namespace Quillet
