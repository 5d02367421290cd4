#include "foundation/logging/file/LogFiles.h"

#include "foundation/logging/file/LogIni.h"
#include "foundation/text/Format.h"

namespace ETWLogging {
namespace {

using namespace Faltrix;

constexpr wchar_t kByteOrderMark[] = L"\xFEFF";

std::wstring PathOf(const LogFiles& files, unsigned index)
{
    return Format(L"%s%0.3u.log", files.pathPrefix, index);
}

bool IsFull(const std::wstring& path, unsigned maxSize)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
           (data.nFileSizeHigh != 0 || data.nFileSizeLow >= maxSize);
}

DWORD Open(const std::wstring& path, DWORD disposition, UniqueHandle& file)
{
    file = OpenFileHandle(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, disposition,
                          FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE);
    const DWORD error = GetLastError();
    if (!file)
        return error;

    const bool continued = disposition == OPEN_ALWAYS && error == ERROR_ALREADY_EXISTS;
    return continued ? ERROR_SUCCESS : AppendToLogFile(file.get(), kByteOrderMark);
}

} // namespace

DWORD OpenCurrentLogFile(const LogFiles& files, unsigned maxEntries, unsigned maxSize, UniqueHandle& file)
{
    const unsigned index = ReadLastLogIndex(files.iniPath);
    if (index >= maxEntries) {
        if (const DWORD error = Open(PathOf(files, 0), CREATE_ALWAYS, file))
            return error;
        return WriteLastLogIndex(files.iniPath, 0) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    }

    const std::wstring path = PathOf(files, index);
    if (!IsFull(path, maxSize))
        return Open(path, OPEN_ALWAYS, file);

    const unsigned next = (index + 1) % maxEntries;
    if (const DWORD error = Open(PathOf(files, next), CREATE_ALWAYS, file))
        return error;
    WriteLastLogIndex(files.iniPath, next);
    return ERROR_SUCCESS;
}

DWORD AppendToLogFile(HANDLE file, std::wstring_view text)
{
    // This offset means the end as it is at the moment of writing. So nothing is overwritten by a process of another
    // logon session, or by one that gave up waiting for the mutex.
    OVERLAPPED atEnd{};
    atEnd.Offset = atEnd.OffsetHigh = MAXDWORD;
    DWORD written = 0;
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, &atEnd))
        return GetLastError();
    return ERROR_SUCCESS;
}

} // namespace ETWLogging
