#include "bench/DirectModule.h"
#include "bench/Measurements.h"
#include "foundation/win/Handles.h"

#include <array>

namespace Bench {
namespace {

struct Value {
    const wchar_t* name;
    std::wstring_view before;
    std::wstring_view after;
};

constexpr Value kValues[] = {
    {L"culture", L"en-US", L"de-DE"},
    {L"lcid", L"1033", L"1031"},
    {L"domain", L"us.velcor.example", L"de.velcor.example"},
    {L"lang", L"en", L"de"},
};

constexpr wchar_t kUpdate[] =
    LR"({"applang":"de-DE","lcid":"1031","domain":"de.velcor.example","lang":"de","ocsku":"SKU-DE-1"})";

template <typename Action>
void ForEachValue(Action action)
{
    // Selmar's 19 keys name one of them three times.
    std::vector<const wchar_t*> keys(std::begin(Standin::kCultureKeys), std::end(Standin::kCultureKeys));
    keys.insert(keys.end(), 2, Standin::kPartnerTermsKey);
    for (const wchar_t* key : keys) {
        for (const Value& value : kValues)
            action(key, value);
    }
}

void Fill(const wchar_t* key, const Value& value)
{
    Standin::SetText(key, value.name, std::wstring(value.before));
}

void RequireChanged(const wchar_t* key, const Value& value)
{
    Require(Standin::GetText(key, value.name) == value.after, "A registry value kept the old culture.");
}

void RewriteBare(const wchar_t* path, const Value& value)
{
    Faltrix::UniqueKey key;
    std::array<BYTE, MAX_PATH * sizeof(wchar_t)> old;
    DWORD size = old.size();
    Require(!RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.put()) &&
                !RegQueryValueExW(key.get(), value.name, nullptr, nullptr, old.data(), &size),
            "A registry value could not be read.");
    key.reset();

    Require(!RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr) &&
                !RegSetValueExW(key.get(), value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.after.data()),
                                (value.after.size() + 1) * sizeof(wchar_t)),
            "A registry value could not be written.");
}

} // namespace

void MeasureCultureChange(Table& table)
{
    table.heading("A culture change (floor: a bare open-query-close and create-set-close for each value)");

    DirectModule selmar(L"Selmar");
    const auto fill = [] { ForEachValue(Fill); };
    const auto requireChanged = [] { ForEachValue(RequireChanged); };
    const auto requireAnnounced = [&] {
        requireChanged();
        Require(!selmar.takePublished(kCultureChanged).empty(), "Selmar did not announce the culture change.");
    };

    const auto times = MedianTimes({{fill, [&] { selmar.deliver(kSubscriptionUpdated, kUpdate); }, requireAnnounced},
                                    {fill, [] { ForEachValue(RewriteBare); }, requireChanged}},
                                   Seconds(6));
    table.ratio("all 19 keys filled, without the utility", times[0], times[1], 1.3);
}

} // namespace Bench
