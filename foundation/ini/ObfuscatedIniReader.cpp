#include "foundation/ini/ObfuscatedIniReader.h"

#include "foundation/registry/ValueScrambler.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Text.h"

#include <cstring>
#include <optional>
#include <vector>

namespace Faltrix {
namespace {

constexpr std::wstring_view kHeaderMagicDigits = L"51565247";
constexpr size_t kHeaderDigits = 2 * (sizeof(ScrambledIniHeader) + 1);

template <typename Sections>
auto* FindEntry(Sections& sections, const std::wstring& fullKey)
{
    decltype(&sections.begin()->second.begin()->second) found = nullptr;
    const size_t dot = fullKey.find(L'.');
    const auto section = dot == fullKey.npos ? sections.end() : sections.find(fullKey.substr(0, dot));
    if (section != sections.end()) {
        if (const auto entry = section->second.find(fullKey.substr(dot + 1)); entry != section->second.end())
            found = &entry->second;
    }
    return found;
}

// A pair that is not hexadecimal, or lies past the end of the text, gives 0.
std::vector<uint8_t> ReadHexBytes(std::wstring_view digits, size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count && 2 * i + 1 < digits.size(); ++i) {
        const int high = HexDigitValue(digits[2 * i]);
        const int low = HexDigitValue(digits[2 * i + 1]);
        if (high >= 0 && low >= 0)
            bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return bytes;
}

std::optional<std::wstring> Decode(std::wstring_view headerDigits, std::wstring_view payloadDigits)
{
    ScrambledIniHeader header;
    std::memcpy(&header, ReadHexBytes(headerDigits, sizeof(header)).data(), sizeof(header));
    if (header.version != kScrambledValueVersion || !header.scrambled || payloadDigits.empty() ||
        (header.type != REG_SZ && header.type != REG_DWORD))
        return std::nullopt;

    int32_t number = 0;
    // Rounding down drops the checksum digits.
    const size_t length = header.type == REG_SZ ? (payloadDigits.size() - 1) / 2 : sizeof(number);
    std::vector<uint8_t> plain(length);
    if (UnwrapIniValue(header, ReadHexBytes(payloadDigits, length), plain) != ERROR_SUCCESS)
        return std::nullopt;

    if (header.type == REG_SZ)
        return ToWide(UpToNul({reinterpret_cast<const char*>(plain.data()), length}), CP_THREAD_ACP);
    std::memcpy(&number, plain.data(), sizeof(number));
    return std::to_wstring(number);
}

} // namespace

bool CObfuscatedIniReader::Load(const std::wstring& path)
{
    stagedHeaders_.clear();
    sections_.clear();
    if (!CBaseIniReader::Load(path))
        return false;

    for (const auto& [fullKey, header] : stagedHeaders_) {
        Entry* entry = FindEntry(sections_, fullKey);
        if (std::optional<std::wstring> value = entry ? Decode(header, entry->value) : std::nullopt)
            *entry = {std::move(*value), true};
    }
    stagedHeaders_.clear();
    return true;
}

bool CObfuscatedIniReader::GetIntByKey(const std::wstring& fullKey, int& value) const
{
    std::wstring text;
    if (!GetStringByKey(fullKey, text))
        return false;
    value = LeadingNumber(text);
    return true;
}

bool CObfuscatedIniReader::GetStringByKey(const std::wstring& fullKey, std::wstring& value) const
{
    const Entry* entry = FindEntry(sections_, fullKey);
    if (!entry || (onlyScrambled_ && !entry->scrambled))
        return false;
    value = entry->value;
    return true;
}

bool CObfuscatedIniReader::GetSection(const std::wstring& section, Section& values) const
{
    const auto found = sections_.find(section);
    if (found == sections_.end())
        return false;
    for (const auto& [key, entry] : found->second)
        values[key] = entry.value;
    return true;
}

bool CObfuscatedIniReader::WriteInt(const std::wstring& section, const std::wstring& key, int value)
{
    return WriteScrambled(section, key, REG_DWORD, {reinterpret_cast<const uint8_t*>(&value), sizeof(value)},
                          std::to_wstring(value));
}

bool CObfuscatedIniReader::WriteString(const std::wstring& section, const std::wstring& key, const wchar_t* text)
{
    std::wstring value = IS_INTRESOURCE(text) ? LoadResourceText(text) : text;
    const std::string narrow = ToNarrow(value, CP_THREAD_ACP);
    return WriteScrambled(section, key, REG_SZ, {reinterpret_cast<const uint8_t*>(narrow.data()), narrow.size()},
                          std::move(value));
}

bool CObfuscatedIniReader::WriteScrambled(const std::wstring& section, const std::wstring& key, DWORD type,
                                          std::span<const uint8_t> payload, std::wstring text)
{
    const auto write = [&](const std::wstring& name, void* data, size_t size) {
        return WritePrivateProfileStructW(section.c_str(), name.c_str(), data, static_cast<UINT>(size), path().c_str());
    };

    ScrambledIniHeader header;
    std::vector<uint8_t> scrambled(payload.size());
    if (path().empty() || WrapIniValue(payload, type, header, scrambled) != ERROR_SUCCESS ||
        !write(L'_' + key, &header, sizeof(header)) || !write(key, scrambled.data(), scrambled.size()))
        return false;
    sections_[section][key] = {std::move(text), true};
    return true;
}

bool CObfuscatedIniReader::CacheValue(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                                      bool overwrite)
{
    if (const auto found = sections_.find(section);
        !overwrite && found != sections_.end() && found->second.contains(key))
        return false;

    if (key.starts_with(L'_') && value.size() == kHeaderDigits && value.starts_with(kHeaderMagicDigits)) {
        stagedHeaders_[FullKey(section, key.substr(1))] = value;
        return false;
    }
    sections_[section][key] = {value, false};
    return true;
}

} // namespace Faltrix
