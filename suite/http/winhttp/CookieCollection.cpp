#include "suite/http/winhttp/CookieCollection.h"

#include "foundation/registry/SubKeys.h"
#include "foundation/text/Text.h"
#include "suite/http/HttpTransport.h"
#include "suite/registry/SecureRegistry.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

using namespace Faltrix;

namespace {

constexpr const wchar_t* kLogSource = kWinHttpLogSource;

constexpr std::wstring_view kDomainKeyPrefix = L"system@";
constexpr wchar_t kCountValue[] = L"count";
constexpr size_t kMaxAttributeLength = 1023;

constexpr std::pair<const wchar_t*, std::wstring CookieRecord::*> kStoredValues[] = {
    {L"domain", &CookieRecord::domain},         {L"path", &CookieRecord::path},
    {L"expires", &CookieRecord::expires},       {L"name", &CookieRecord::name},
    {L"value", &CookieRecord::value},           {L"url", &CookieRecord::url},
    {L"cookie_str", &CookieRecord::cookie_str},
};

struct Pair {
    std::wstring name;
    std::wstring value;
};

// The name=value pairs of a list; other pieces are passed over.
std::vector<Pair> ParsePairs(std::wstring_view list, wchar_t separator)
{
    std::vector<Pair> pairs;
    for (const std::wstring_view piece : SplitString(list, separator, true)) {
        const size_t equals = piece.find(L'=');
        const std::wstring_view name = Trim(piece.substr(0, equals));
        if (equals != piece.npos && !name.empty())
            pairs.push_back({std::wstring(name), std::wstring(Trim(piece.substr(equals + 1)))});
    }
    return pairs;
}

bool FindAttribute(const std::vector<Pair>& attributes, std::wstring_view name, std::wstring& value)
{
    const auto found =
        std::ranges::find_if(attributes, [&](const Pair& at) { return EqualsIgnoreCase(at.name, name); });
    if (found == attributes.end())
        return false;
    value = found->value.substr(0, kMaxAttributeLength);
    return true;
}

// Year, month, day, hour, minute and second, which compare as times do.
using Moment = std::array<int, 6>;

std::optional<Moment> ParseCookieDate(std::wstring_view text)
{
    // "a" stands for a letter and "0" for a digit.
    constexpr std::wstring_view kForm = L"aaa, 00-aaa-0000 00:00:00 GMT";
    constexpr std::array<std::wstring_view, 12> kMonths = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                                           L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};
    const auto fits = [](wchar_t unit, wchar_t form) {
        if (form == L'a')
            return ToLowerAscii(unit) >= L'a' && ToLowerAscii(unit) <= L'z';
        return form == L'0' ? unit >= L'0' && unit <= L'9' : unit == form;
    };
    if (!std::ranges::equal(text, kForm, fits))
        return std::nullopt;

    const auto month = std::ranges::find(kMonths, ToLowerAscii(text.substr(8, 3)));
    if (month == kMonths.end())
        return std::nullopt;
    const auto number = [&](size_t at) { return LeadingNumber(text.substr(at)); };
    return Moment{number(12), static_cast<int>(month - kMonths.begin()) + 1, number(5), number(17), number(20),
                  number(23)};
}

// Nothing for a record that lacks a value: its writer was cut off.
std::optional<CookieRecord> ReadRecord(const std::wstring& key)
{
    CookieRecord record;
    for (const auto& [name, member] : kStoredValues) {
        if (SecureRegReadLongText(HKEY_LOCAL_MACHINE, key.c_str(), name, record.*member, kSecureRegScrambled))
            return std::nullopt;
    }
    return record;
}

DWORD WriteRecord(const std::wstring& domainKey, const CookieRecord& record)
{
    DWORD number = 0;
    if (!SecureRegReadNumber(HKEY_LOCAL_MACHINE, domainKey.c_str(), kCountValue, number, kSecureRegScrambled))
        ++number;
    if (const DWORD error =
            SecureRegWriteNumber(HKEY_LOCAL_MACHINE, domainKey.c_str(), kCountValue, number, kSecureRegScrambled))
        return error;

    const std::wstring key = Format(L"%s\\%lu", domainKey, number);
    for (const auto& [name, member] : kStoredValues) {
        if (const DWORD error =
                SecureRegWriteText(HKEY_LOCAL_MACHINE, key.c_str(), name, record.*member, kSecureRegScrambled))
            return error;
    }
    return ERROR_SUCCESS;
}

} // namespace

void cookieCollection::read()
{
    std::vector<std::wstring> domains;
    if (const DWORD error = ListSubKeys(HKEY_LOCAL_MACHINE, hive_.c_str(), domains))
        LOG(LOG_ERROR, L"cookieCollection::read", L"Unable to open key HKLM//%s Error %ld", hive_, error);

    for (const std::wstring& domain : domains) {
        if (!domain.starts_with(kDomainKeyPrefix))
            continue;
        const std::wstring domainKey = hive_ + L'\\' + domain;
        std::vector<std::wstring> numbers;
        ListSubKeys(HKEY_LOCAL_MACHINE, domainKey.c_str(), numbers);
        std::ranges::sort(numbers, {}, LeadingNumber);
        for (const std::wstring& number : numbers) {
            if (auto record = ReadRecord(domainKey + L'\\' + number))
                records_.push_back(std::move(*record));
        }
    }
}

void cookieCollection::writeToRegistry() const
{
    for (const CookieRecord& record : records_) {
        if (const DWORD error = WriteRecord((hive_ + L'\\').append(kDomainKeyPrefix) + record.domain, record))
            LOG(LOG_ERROR, L"writeToRegistry", L"Unable to store cookie %s Error %ld", record.cookie_str, error);
    }
}

void cookieCollection::AddCookie(const std::wstring& url, std::wstring_view setCookie)
try {
    const std::wstring_view content = setCookie.substr(0, setCookie.find(L';'));
    const std::vector<Pair> attributes = ParsePairs(setCookie.substr(content.size()), L';');
    CookieRecord record;
    if (!FindAttribute(attributes, L"domain", record.domain) || !FindAttribute(attributes, L"path", record.path) ||
        !FindAttribute(attributes, L"expires", record.expires))
        return;
    // The domain becomes part of a key's name, where a backslash would let the server choose the key.
    if (record.domain.find(L'\\') != std::wstring::npos)
        return;
    record.url = url;

    std::wstring masked;
    for (const auto& [name, value] : ParsePairs(content, L'&')) {
        record.name = name;
        record.value = value;
        std::erase_if(records_, [&](const CookieRecord& stored) { return stored.name == record.name; });
        records_.push_back(record);
        masked.append(masked.empty() ? L"" : L"&").append(name).append(L"=***");
    }
    for (CookieRecord& stored : records_) {
        if (stored.cookie_str.empty())
            stored.cookie_str = masked;
    }
} catch (const std::bad_alloc&) {
    LOG(LOG_ERROR, L"cookieCollection::AddCookie", L"Unable to allocate memory");
}

void cookieCollection::RemoveExpiredCookies(const SYSTEMTIME& now)
{
    const Moment current = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    std::erase_if(records_, [&](const CookieRecord& record) {
        const std::optional<Moment> expiry = ParseCookieDate(record.expires);
        if (!expiry || *expiry >= current)
            return false;
        LOG(LOG_NORMAL, L"cookieCollection::RemoveExpiredCookies", L"Removing cookie %s, which expired %s", record.name,
            record.expires);
        return true;
    });
}

bool cookieCollection::getCookieStr(std::wstring& url, std::wstring& cookie)
{
    constexpr wchar_t kFunction[] = L"cookieCollection::getCookieStr";
    while (!records_.empty()) {
        const CookieRecord record = std::move(records_.front());
        records_.pop_front();
        if (record.name.empty()) {
            LOG(LOG_ERROR, kFunction, L"Invalid cookie string %s", record.cookie_str);
            continue;
        }
        url = record.url;
        cookie = Format(L"%s=%s; expires=%s; domain=%s; path=%s", record.name, record.value, record.expires,
                        record.domain, record.path);
        return true;
    }
    LOG(LOG_NORMAL, kFunction, L"no more cookies");
    return false;
}
