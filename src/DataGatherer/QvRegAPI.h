// The data gatherer's way to the registry. Each operation opens its key for the call alone, logs a failure and returns
// the Win32 code. It keeps no state, so any thread may call it.
#pragma once

#include <windows.h>

#include <string>

namespace Quillet {

class QvRegAPI {
public:
    // Values for `flags`.
    static constexpr DWORD kPlain = 0;
    static constexpr DWORD kScrambled = 1;

    virtual LONG RegReadValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, DWORD* type,
                              BYTE* data, DWORD* size, DWORD flags);
    // Makes the key when it is missing.
    virtual LONG RegWriteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, DWORD type,
                               const BYTE* data, DWORD size, DWORD flags);
    virtual LONG RegDeleteSubKey(HKEY root, const std::wstring& subKey, const std::wstring& childName, DWORD flags);
    // Tells whether the key exists and may be written.
    virtual LONG RegOpenKeyW(HKEY root, const std::wstring& subKey, DWORD flags);

    virtual ~QvRegAPI() = default;
};

} // namespace Quillet
