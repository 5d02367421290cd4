#include "foundation/logging/file/LogIni.h"

#include "foundation/ini/ObfuscatedIniReader.h"
#include "foundation/sysinfo/FileSystem.h"

#include <optional>

namespace ETWLogging {
namespace {

constexpr wchar_t kLastIndexKey[] = L"LastLogIdx";

// The "Config" section of one file, which need not exist.
class ConfigSection {
public:
    explicit ConfigSection(const std::wstring& path) { reader_.Load(path); }

    std::optional<unsigned> Read(const wchar_t* key)
    {
        int value = 0;
        return reader_.GetInt(kName, key, value) ? std::optional<unsigned>(value) : std::nullopt;
    }

    bool Write(const wchar_t* key, unsigned value) { return reader_.WriteInt(kName, key, static_cast<int>(value)); }

private:
    static constexpr const wchar_t* kName = L"Config";
    Faltrix::CObfuscatedIniReader reader_{/*onlyScrambled=*/true};
};

unsigned ChooseValue(ConfigSection& program, ConfigSection& common, const LogSetting& setting, unsigned current)
{
    for (ConfigSection* section : {&program, &common}) {
        const std::optional<unsigned> value = section->Read(setting.key);
        if (!value)
            continue;
        if (*value >= setting.min && *value <= setting.max)
            return *value;
        if (!section->Write(setting.key, setting.fallback))
            return current;
    }
    return setting.fallback;
}

} // namespace

void LoadLogSettings(const std::wstring& programIni, const std::wstring& commonIni, LogSettings& settings)
{
    if (!Faltrix::FileExists(programIni.c_str()) && !Faltrix::FileExists(commonIni.c_str()))
        return;

    ConfigSection program(programIni);
    ConfigSection common(commonIni);
    settings.enable = ChooseValue(program, common, kEnableSetting, settings.enable);
    settings.maxSize = ChooseValue(program, common, kMaxSizeSetting, settings.maxSize);
    settings.maxEntries = ChooseValue(program, common, kMaxEntriesSetting, settings.maxEntries);
    settings.severity = ChooseValue(program, common, kSeveritySetting, settings.severity);
    settings.options = ChooseValue(program, common, kOptionsSetting, settings.options);
}

unsigned ReadLastLogIndex(const std::wstring& programIni)
{
    return ConfigSection(programIni).Read(kLastIndexKey).value_or(0);
}

bool WriteLastLogIndex(const std::wstring& programIni, unsigned index)
{
    return ConfigSection(programIni).Write(kLastIndexKey, index);
}

} // namespace ETWLogging
