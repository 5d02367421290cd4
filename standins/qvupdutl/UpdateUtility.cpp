#include "standins/qvupdutl/UpdateUtility.h"

#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "standins/qvupdutl/Record.h"

#include <tlhelp32.h>

#include <cstring>

namespace Standin {
namespace {

using namespace Faltrix;
using UpdateUtilityRecord::kRunsKey;

constexpr wchar_t kProgramName[] = L"qvupdutl.exe";
constexpr DWORD kRunTimeoutMilliseconds = 60'000;

DWORD WaitForRuns() noexcept
{
    const UniqueHandle snapshot(NullIfInvalid(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)));
    if (!snapshot)
        return GetLastError();

    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (!EqualsIgnoreCase(entry.szExeFile, kProgramName))
            continue;
        const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (process && WaitForSingleObject(process.get(), kRunTimeoutMilliseconds) != WAIT_OBJECT_0)
            return ERROR_TIMEOUT;
    }
    return ERROR_SUCCESS;
}

UpdateUtility::Arguments ArgumentsIn(const std::string& bytes)
{
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));

    UpdateUtility::Arguments arguments;
    for (size_t at = 0; at < text.size(); at += arguments.back().size() + 1)
        arguments.emplace_back(text.c_str() + at);
    return arguments;
}

} // namespace

UpdateUtility::UpdateUtility(const std::wstring& folder) : program_(InstallFile(StagedFile(kProgramName), folder))
{
    DeleteKey(kRunsKey);
    SetText(L"SOFTWARE\\Velcor\\DIVODA\\InstallSettings", L"Install Dir", folder);
}

UpdateUtility::~UpdateUtility()
{
    WaitForRuns();
    DeleteFileW(program_.c_str());
}

std::vector<UpdateUtility::Arguments> UpdateUtility::takeRuns()
{
    Check(WaitForRuns(), kProgramName);
    std::vector<Arguments> runs;
    while (const std::optional<RegistryValue> run = GetValue(kRunsKey, std::to_wstring(runs.size())))
        runs.push_back(ArgumentsIn(run->bytes));
    DeleteKey(kRunsKey);
    return runs;
}

} // namespace Standin
