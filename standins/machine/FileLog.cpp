#include "standins/machine/FileLog.h"

#include "foundation/ini/ObfuscatedIniReader.h"
#include "foundation/registry/ObfuscatedRegKey.h"
#include "foundation/sysinfo/ShlObjAPI.h"
#include "standins/machine/Machine.h"

#include <filesystem>
#include <set>

namespace Standin {
namespace {

namespace fs = std::filesystem;

constexpr int kLargestFileSize = 0xA00000;
constexpr int kProgramSourceAndFunction = 0x10 | 0x8 | 0x20;

} // namespace

void SetLoggingMechanism(DWORD mechanism)
{
    Faltrix::CObfuscatedRegKey key;
    Check(key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velcor\\Logging"), L"The logging key");
    Check(key.SetDWORDValue(L"Logging Mechanism", mechanism), L"Logging Mechanism");
}

void SetLogSetting(const std::wstring& folder, const std::wstring& key, int value)
{
    fs::create_directories(folder);
    Faltrix::CObfuscatedIniReader ini(/*onlyScrambled=*/true);
    ini.Load(folder + L"\\log.ini");
    Check(ini.WriteInt(L"Config", key, value) ? ERROR_SUCCESS : ERROR_WRITE_FAULT, key);
}

void EnableFileLog()
{
    const std::wstring folder = FileLogFolder();
    fs::remove_all(folder);
    SetLogSetting(folder, L"Severity", 1);
    SetLogSetting(folder, L"MaxSize", kLargestFileSize);
    SetLogSetting(folder, L"MaxEntries", 100);
    SetLogSetting(folder, L"Options", kProgramSourceAndFunction);
    SetLoggingMechanism(1);
}

std::wstring FileLogFolder()
{
    const std::wstring programData = Faltrix::KnownFolderPath(FOLDERID_ProgramData);
    Check(programData.empty() ? ERROR_PATH_NOT_FOUND : ERROR_SUCCESS, L"The common application-data folder");
    return programData + L"\\Velcor\\QVLOGS";
}

std::wstring ReadLogFile(const std::wstring& path)
{
    const std::string bytes = ReadFileBytes(path);
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    bytes.copy(reinterpret_cast<char*>(text.data()), text.size() * sizeof(wchar_t));
    return text.starts_with(L'\xFEFF') ? text.substr(1) : text;
}

std::wstring ReadFileLog(const std::wstring& group)
{
    const fs::path folder = fs::path(FileLogFolder()) / group;
    if (!fs::exists(folder))
        return {};

    std::set<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == L".log")
            files.insert(entry.path());
    }
    std::wstring text;
    for (const fs::path& file : files)
        text += ReadLogFile(file);
    return text;
}

} // namespace Standin
