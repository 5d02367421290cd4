// Reads an INI file into memory and writes single values back through the profile API. A reader lives for one
// operation of its caller, on one thread. Unlike the profile API it compares names exactly.
#pragma once

#include <map>
#include <string>

namespace Faltrix {

class CBaseIniReader {
public:
    using Section = std::map<std::wstring, std::wstring>;

    virtual ~CBaseIniReader() = default;

    // A missing file gives false, but stays the reader's file: a write creates it.
    virtual bool Load(const std::wstring& path);
    virtual bool GetInt(const std::wstring& section, const std::wstring& key, int& value) const;
    virtual bool GetString(const std::wstring& section, const std::wstring& key, std::wstring& value) const;
    // A full key is the section, a dot and the key.
    virtual bool GetIntByKey(const std::wstring& fullKey, int& value) const = 0;
    virtual bool GetStringByKey(const std::wstring& fullKey, std::wstring& value) const = 0;
    virtual bool GetSection(const std::wstring& section, Section& values) const = 0;
    virtual bool WriteInt(const std::wstring& section, const std::wstring& key, int value);
    virtual bool WriteString(const std::wstring& section, const std::wstring& key, const wchar_t* text);
    virtual bool CacheValue(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                            bool overwrite) = 0;
    // Takes a text in the thread's ANSI code page, or MAKEINTRESOURCEA of one of this module's strings.
    virtual void ParseLine(const char* line);

protected:
    static std::wstring FullKey(const std::wstring& section, const std::wstring& key) { return section + L'.' + key; }
    static std::wstring LoadResourceText(const void* resourceNumber);

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    std::wstring currentSection_;
};

} // namespace Faltrix
