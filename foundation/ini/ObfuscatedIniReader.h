// An INI reader that writes its values scrambled. Each takes two lines of its section, both hexadecimal with a checksum
// byte at the end: "_key" holds the header and "key" the payload. A value that does not decode stays a plain one.
#pragma once

#include "foundation/ini/BaseIniReader.h"

#include <windows.h>

#include <cstdint>
#include <span>

namespace Faltrix {

class CObfuscatedIniReader : public CBaseIniReader {
public:
    // With `onlyScrambled` the getters overlook plain values, so that editing the file by hand has no effect.
    explicit CObfuscatedIniReader(bool onlyScrambled) : onlyScrambled_(onlyScrambled) {}

    bool Load(const std::wstring& path) override;
    bool GetIntByKey(const std::wstring& fullKey, int& value) const override;
    bool GetStringByKey(const std::wstring& fullKey, std::wstring& value) const override;
    bool GetSection(const std::wstring& section, Section& values) const override;
    bool WriteInt(const std::wstring& section, const std::wstring& key, int value) override;
    // Takes a text, or MAKEINTRESOURCEW of one of this module's strings. An empty text cannot be scrambled.
    bool WriteString(const std::wstring& section, const std::wstring& key, const wchar_t* text) override;
    bool CacheValue(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                    bool overwrite) override;

private:
    struct Entry {
        std::wstring value;
        bool scrambled = false;
    };

    bool WriteScrambled(const std::wstring& section, const std::wstring& key, DWORD type,
                        std::span<const uint8_t> payload, std::wstring text);

    std::map<std::wstring, std::wstring> stagedHeaders_; // by full key, while a file is being read
    std::map<std::wstring, std::map<std::wstring, Entry>> sections_;
    bool onlyScrambled_;
};

} // namespace Faltrix
