#include "foundation/ini/BaseIniReader.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Text.h"
#include "foundation/win/Module.h"

#include <array>
#include <cerrno>
#include <cstdio>

namespace Faltrix {
namespace {

constexpr int kLineRoom = 1024;

void CloseStream(FILE* stream)
{
    std::fclose(stream);
}

} // namespace

bool CBaseIniReader::Load(const std::wstring& path)
{
    if (path.empty())
        return false;
    path_ = path;
    currentSection_.clear();

    // "N" keeps the handle from a process that the host starts meanwhile.
    const UniqueResource<FILE*, CloseStream> file(_wfopen(path.c_str(), L"rtN"));
    if (!file) {
        if (errno != ENOENT)
            path_.clear();
        return false;
    }
    for (std::array<char, kLineRoom> line; std::fgets(line.data(), kLineRoom, file.get());)
        ParseLine(line.data());
    return true;
}

bool CBaseIniReader::GetInt(const std::wstring& section, const std::wstring& key, int& value) const
{
    return GetIntByKey(FullKey(section, key), value);
}

bool CBaseIniReader::GetString(const std::wstring& section, const std::wstring& key, std::wstring& value) const
{
    return GetStringByKey(FullKey(section, key), value);
}

bool CBaseIniReader::WriteInt(const std::wstring& section, const std::wstring& key, int value)
{
    return WriteString(section, key, std::to_wstring(value).c_str());
}

bool CBaseIniReader::WriteString(const std::wstring& section, const std::wstring& key, const wchar_t* text)
{
    if (path_.empty() || !WritePrivateProfileStringW(section.c_str(), key.c_str(), OrEmpty(text), path_.c_str()))
        return false;
    CacheValue(section, key, OrEmpty(text), true);
    return true;
}

void CBaseIniReader::ParseLine(const char* line)
{
    const std::wstring converted = IS_INTRESOURCE(line) ? LoadResourceText(line) : ToWide(line, CP_THREAD_ACP);
    const std::wstring_view text = Trim(converted);
    if (text.empty() || text.starts_with(L';'))
        return;

    if (text.starts_with(L'[') && text.ends_with(L']')) {
        if (const std::wstring_view name = Trim(text.substr(1, text.size() - 2)); !name.empty())
            currentSection_ = name;
    } else if (const size_t equals = text.find(L'='); equals != text.npos) {
        CacheValue(currentSection_, std::wstring(Trim(text.substr(0, equals))),
                   std::wstring(Trim(text.substr(equals + 1))), false);
    }
}

std::wstring CBaseIniReader::LoadResourceText(const void* resourceNumber)
{
    // Given no room, LoadStringW hands out the address of the resource itself.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(ThisModule(), LOWORD(resourceNumber), reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring(text, length) : std::wstring();
}

} // namespace Faltrix
