// The cookies of one registry hive, in memory. One thread uses an object at a time. Cookie values are never logged.
//
// Under the hive, "system@<domain>" has a numbered subkey for each cookie and "count", the last number given out. All
// values are scrambled.
#pragma once

#include <windows.h>

#include <list>
#include <string>
#include <string_view>

struct CookieRecord {
    std::wstring domain;
    std::wstring path;
    std::wstring expires;
    std::wstring name;
    std::wstring value;
    std::wstring url;
    // The cookie with its values masked, fit for a log.
    std::wstring cookie_str;
};

class cookieCollection {
public:
    explicit cookieCollection(std::wstring hive) : hive_(std::move(hive)) {}

    void read();
    // Adds the records to what the hive holds.
    void writeToRegistry() const;

    // Takes the text of a Set-Cookie header. A cookie without a domain, a path and an expiry is not kept.
    void AddCookie(const std::wstring& url, std::wstring_view setCookie);
    // `now` is in UTC, like the cookies' dates.
    void RemoveExpiredCookies(const SYSTEMTIME& now);
    // Takes the next record out and gives it in the form of a Set-Cookie header. False when none is left.
    bool getCookieStr(std::wstring& url, std::wstring& cookie);

private:
    std::wstring hive_;
    std::list<CookieRecord> records_;
};
