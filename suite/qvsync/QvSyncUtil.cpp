#include "suite/qvsync/QvSyncUtil.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "suite/qvsync/LogStream.h"
#include "suite/registry/SecureRegistry.h"
#include "suite/registry/SuiteKeys.h"
#include "suite/utility/QvUtilLoader.h"

#include <climits>
#include <cstdlib>
#include <mutex>

namespace {

constexpr wchar_t kLogSource[] = L"QvSync\\QvSyncUtil";

// The line number that the switch's log entry has always carried.
constexpr int kSwitchEntryLine = 90;

// What the current locale has no single byte for becomes a question mark.
std::string ToSingleBytes(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t unit : text) {
        std::array<char, MB_LEN_MAX> converted{};
        bytes += std::wctomb(converted.data(), unit) == 1 ? converted[0] : '?';
    }
    return bytes;
}

} // namespace

bool CQvSyncUtil::CanILog()
{
    DWORD value = 0;
    if (SecureRegReadNumber(HKEY_LOCAL_MACHINE, SuiteKeys::kProduct, L"emitsyncdata", value))
        return false;

    logstream& stream = *logstream::Instance(logstream::Access::CreateIfMissing);
    const std::scoped_lock guard(stream);
    stream.SetOrigin(LOG_ERROR, kSwitchEntryLine, L"CQvSyncUtil::CanILog", kLogSource)
        << L"emitsyncdata registry present. Value:" << value << std::flush;
    return value == 1;
}

bool CQvSyncUtil::_LogForTesting(const std::wstring& /*text*/, const std::wstring& fileName, std::wstring& path)
{
    if (!CanILog())
        return false;

    QvUtilLoader utility;
    utility.Initialize();
    std::array<wchar_t, QvUtil::kDataDirectoryChars> folder{};
    const auto getFolder = utility.QvGetApplicationDataDirectory();
    if (!getFolder || getFolder(L"KVX", folder.data()) != ERROR_SUCCESS) {
        LOG(LOG_ERROR, L"CQvSyncUtil::_LogForTesting", L"_LogForTesting util.QvGetApplicationDataDirectory() failed");
        return false;
    }

    path = std::wstring(Faltrix::UpToNul(folder)) + L'\\' + fileName;
    return true;
}

void CQvSyncUtil::WriteDataToFile(const std::wstring& text, const std::wstring& fileName)
{
    constexpr wchar_t kFunction[] = L"CQvSyncUtil::WriteDataToFile";

    std::wstring path;
    if (!_LogForTesting(text, fileName, path))
        return;

    const std::string bytes = ToSingleBytes(text);
    const auto file = Faltrix::OpenFileHandle(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file) {
        LOG(LOG_ERROR, kFunction, L"WriteDataToFile Create File returned error %ld", GetLastError());
        return;
    }

    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), bytes.size(), &written, nullptr) || written != bytes.size())
        LOG(LOG_ERROR, kFunction, L"WriteDataToFile error. Wrote less bytes than expected ");
    FlushFileBuffers(file.get());
}
