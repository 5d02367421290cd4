#include "standins/machine/Registry.h"
#include "suite/partner/QvKVXPartnerCustomization.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

using namespace testing;
using Standin::SetNumber;
using Standin::SetText;

namespace {

const std::wstring kSuite = L"Software\\Velcor\\KVX\\";
const std::wstring kBase = L"SOFTWARE\\Velcor\\KVX\\Settings";
constexpr wchar_t kTimeout[] = L"CultureLookUpTimeout";

struct Customization : QvKVXPartnerCustomization {
    Customization() { EXPECT_EQ(Initialize(), S_OK); }

    std::wstring dllOf(const std::wstring& hive) const
    {
        const std::wstring* name = resourceDlls_.FindDll(QvHive(hive));
        return name ? *name : L"none";
    }
};

std::optional<DWORD> Timeout()
{
    return Customization().GetCultureLookUpTimeout();
}

// `name` is such as "plugins\a".
void AddHive(const std::wstring& name, std::optional<DWORD> priority, DWORD timeout, const wchar_t* dll = nullptr)
{
    SetNumber(kSuite + name + L"\\Settings", kTimeout, timeout);
    if (priority)
        SetNumber(kSuite + name, L"priority", *priority);
    if (dll)
        SetText(kSuite + name + L"\\Settings\\generalSettings", L"ResDll", dll);
}

TEST(RegistryPath, HasOneSpelling)
{
    QvRegistryPath path(L"\\\\a\\\\\\b");
    path.Set(L"");
    EXPECT_EQ(path.text(), L"a\\b\\");
    EXPECT_EQ((path + QvRegistryPath(L"\\c\\")).text(), L"a\\b\\c\\");
    EXPECT_EQ(QvRegistryPath(L"\\").text(), L"");
}

TEST(RegistryOverride, ReadsOnlyFromOpenKeys)
{
    const Testing::LogCapture log;
    SetNumber(kBase + L"\\Sub", L"n", 7);
    QvRegistryOverride hives;
    hives.AddHive(kBase, 0);
    DWORD number = 0;
    DWORD size = sizeof(number);

    EXPECT_EQ(hives.ReadValue(L"n", nullptr, &number, &size), E_HANDLE);
    EXPECT_EQ(hives.OpenKey(L"Sub"), S_OK);
    EXPECT_EQ(hives.ReadValue(L"n", nullptr, &number, &size), S_OK);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(hives.ReadValue(L"m", nullptr, &number, &size), E_FAIL);
    EXPECT_EQ(hives.OpenKey(L"Other"), E_FAIL);
    EXPECT_EQ(hives.ReadValue(L"n", nullptr, &number, &size), E_HANDLE);
    EXPECT_THAT(log.texts(LOG_NORMAL),
                ElementsAre(L"Failed to read value 'm' from hive (2)", L"Couldn't open key 'Other' in any hives"));
}

TEST(RegistryOverride, KeepsToTheBufferAfterAValueThatDidNotFit)
{
    QvRegistryOverride hives;
    for (const wchar_t* name : {L"a", L"b"}) {
        Standin::SetValue(kSuite + name, L"n", {REG_BINARY, "12345678"});
        hives.AddHive(kSuite + name, 0);
    }
    ASSERT_EQ(hives.OpenKey(L""), S_OK);

    DWORD bufferAndBeyond[2] = {};
    DWORD size = sizeof(DWORD);
    EXPECT_EQ(hives.ReadValue(L"n", nullptr, bufferAndBeyond, &size), E_FAIL);
    EXPECT_EQ(bufferAndBeyond[1], 0u);
}

TEST(PartnerCustomization, ReadsFromTheHighestHiveThatHasTheValue)
{
    EXPECT_EQ(Timeout(), std::nullopt);
    SetNumber(kBase, kTimeout, 10);
    EXPECT_EQ(Timeout(), 10u);
    AddHive(L"overrides\\b", 5, 20);
    EXPECT_EQ(Timeout(), 20u);
    AddHive(L"plugins\\a", 0x80000000, 30, L"a.dll");
    EXPECT_EQ(Timeout(), 30u);

    Standin::DeleteValue(kSuite + L"plugins\\a\\Settings", kTimeout);
    EXPECT_EQ(Timeout(), 20u);
    AddHive(L"overrides\\a", 6, 0);
    EXPECT_EQ(Timeout(), std::nullopt) << "a zero hides the hives below it";
    SetText(kSuite + L"overrides\\a\\Settings", kTimeout, L"5");
    EXPECT_EQ(Timeout(), std::nullopt) << "a text is no number";
}

TEST(PartnerCustomization, AddsTheHiveOfTheOneActivePackage)
{
    SetNumber(kBase, kTimeout, 10);
    SetNumber(kBase + L"3", kTimeout, 13);
    SetNumber(kBase + L"4", kTimeout, 14);
    SetText(kSuite + L"Packages", L"activepackages", L"4");
    EXPECT_EQ(Timeout(), 14u);

    using namespace std::string_literals;
    const std::pair<Standin::RegistryValue, DWORD> cases[] = {
        {{REG_SZ, "3\0\0\0"s}, 13},
        {{REG_EXPAND_SZ, "3\0\0\0"s}, 13},
        {{REG_SZ, "9\0\0\0"s}, 10},
        {{REG_SZ, "3\0;\0\x34\0\0\0"s}, 14},
        {{REG_SZ, ""}, 14},
        {{REG_SZ, "3\0\0\0\0"s}, 14},
        {{REG_DWORD, "3\0\0\0"s}, 14},
    };
    for (const auto& [value, timeout] : cases) {
        Standin::SetValue(kSuite + L"Packages", L"activeuipackages", value);
        EXPECT_EQ(Timeout(), timeout) << PrintToString(value.bytes);
    }
}

TEST(PartnerCustomization, AnIncompletePluginHidesTheRestButAnIncompleteOverrideDoesNot)
{
    AddHive(L"plugins\\a", std::nullopt, 10);
    AddHive(L"plugins\\b", 9, 20, L"b.dll");
    EXPECT_EQ(Timeout(), std::nullopt);
    AddHive(L"plugins\\a", 2, 10);
    EXPECT_EQ(Timeout(), 10u) << "without a DLL it counts, but is the last";
    AddHive(L"plugins\\a", 2, 10, L"a.dll");
    EXPECT_EQ(Timeout(), 20u);

    AddHive(L"overrides\\a", std::nullopt, 30);
    AddHive(L"overrides\\b", 10, 40);
    EXPECT_EQ(Timeout(), 40u);
}

TEST(PartnerCustomization, GivesAnOverrideWithoutADllTheDefaultOne)
{
    SetText(kBase + L"\\generalSettings", L"ResDll", L"base.dll");
    AddHive(L"plugins\\p", 1, 1, L"plugin.dll");
    AddHive(L"overrides\\own", 1, 1, L"own.dll");
    AddHive(L"overrides\\bare", 1, 1);
    AddHive(L"overrides\\long", 1, 1, std::wstring(130, L'x').c_str());

    const Customization partner;
    EXPECT_EQ(partner.dllOf(kBase), L"base.dll");
    EXPECT_EQ(partner.dllOf(kSuite + L"plugins\\p\\Settings"), L"plugin.dll");
    EXPECT_EQ(partner.dllOf(kSuite + L"overrides\\own\\Settings"), L"own.dll");
    EXPECT_EQ(partner.dllOf(kSuite + L"overrides\\bare\\Settings"), L"base.dll");
    EXPECT_EQ(partner.dllOf(kSuite + L"overrides\\long\\Settings"), L"base.dll");
}

TEST(PartnerCustomization, OnlyAOneDisablesTheLookUp)
{
    EXPECT_FALSE(Customization().GetDisableCultureLookUp());
    for (const DWORD value : {0, 1, 2}) {
        SetNumber(kBase, L"DisableCultureLookup", value);
        EXPECT_EQ(Customization().GetDisableCultureLookUp(), value == 1);
    }
}

} // namespace
