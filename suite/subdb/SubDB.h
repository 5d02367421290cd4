// Reads one subscription property across the installed products. Any thread that is in a COM apartment may call.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

namespace SimpleSubDBInterface {

// Times are in seconds since 1970.
inline constexpr int64_t kNoDate = -1;

// The text of the first product that has the property. S_FALSE, with `text` untouched, when none has.
HRESULT GetSubDBString(const std::wstring& property, std::wstring& text);

// Adds the text of each product that has the property, under its product code.
HRESULT GetSubDBStringMap(const std::wstring& property, std::map<std::wstring, std::wstring>& texts);

// The local midnight that begins the latest of the products' dates, or kNoDate.
int64_t GetSubDBLatestDate(const std::wstring& property);

// The database writes its dates as YYYYMMDD.
bool ConvertSubDBDateToSystemtime(const std::wstring& text, SYSTEMTIME& date);

// `time` is local. kNoDate when it cannot be converted.
int64_t ConvertSystemtimeTotime_t(const SYSTEMTIME& time);

} // namespace SimpleSubDBInterface
