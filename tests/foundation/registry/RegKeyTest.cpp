#include "foundation/registry/RegKey.h"

#include "foundation/registry/AccessGrant.h"
#include "standins/machine/Registry.h"
#include "tests/support/ResourceUsage.h"

#include <gmock/gmock.h>
#include <sddl.h>

namespace Faltrix {
namespace {

using namespace std::literals;
using testing::HasSubstr;
using testing::Not;

const std::wstring kKey = L"SOFTWARE\\Velcor\\Test";

class RegKey : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kKey.c_str(), nullptr, 0, KEY_ALL_ACCESS), ERROR_SUCCESS);
    }

    CRegKey key;
};

TEST_F(RegKey, ReadsBackEveryType)
{
    constexpr GUID kGuid = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    GUID guid;
    EXPECT_EQ(key.SetGUIDValue(L"g", kGuid), ERROR_SUCCESS);
    EXPECT_EQ(Standin::GetText(kKey, L"g"), L"{01020304-0506-0708-090A-0B0C0D0E0F10}");
    EXPECT_EQ(key.QueryGUIDValue(L"g", guid), ERROR_SUCCESS);
    EXPECT_TRUE(guid == kGuid);

    uint64_t number = 0;
    EXPECT_EQ(key.SetQWORDValue(nullptr, 1ULL << 40), ERROR_SUCCESS);
    EXPECT_EQ(key.QueryQWORDValue(L"", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 1ULL << 40);

    std::wstring list(8, L'x');
    DWORD characters = 8;
    EXPECT_EQ(key.SetMultiStringValue(L"m", L"a\0bc\0"), ERROR_SUCCESS);
    EXPECT_EQ(key.QueryMultiStringValue(L"m", list.data(), &characters), ERROR_SUCCESS);
    EXPECT_EQ(list.substr(0, characters), L"a\0bc\0\0"s);
}

TEST_F(RegKey, RefusesMalformedDataAndOtherTypes)
{
    const Standin::RegistryValue values[] = {{REG_SZ, "a\0b\0"s},
                                             {REG_SZ, "a\0\0"s},
                                             {REG_MULTI_SZ, "a\0\0\0"s},
                                             {REG_DWORD, "\1\0"s},
                                             {REG_BINARY, "\0\0\0\0"s}};
    for (const Standin::RegistryValue& value : values) {
        SCOPED_TRACE(&value - values);
        Standin::SetValue(kKey, L"v", value);
        std::wstring text(16, L'x');
        DWORD number = 16;
        GUID guid;
        EXPECT_EQ(key.QueryStringValue(L"v", text), ERROR_INVALID_DATA);
        EXPECT_EQ(key.QueryDWORDValue(L"v", number), ERROR_INVALID_DATA);
        EXPECT_EQ(key.QueryMultiStringValue(L"v", text.data(), &number), ERROR_INVALID_DATA);
        EXPECT_EQ(key.QueryGUIDValue(L"v", guid), ERROR_INVALID_DATA);
    }
}

TEST_F(RegKey, KeepsItsKeyWhenAnOpenFailsAndClosesItWhenOneSucceeds)
{
    EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velcor\\Missing", KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.SetDWORDValue(L"v", 3), ERROR_SUCCESS);
    EXPECT_EQ(Standin::GetNumber(kKey, L"v"), 3u);

    const size_t handles = Testing::OpenHandleCount();
    EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velcor", KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(Testing::OpenHandleCount(), handles);
    key.Attach(key.Detach());
    key.Close();
    EXPECT_EQ(Testing::OpenHandleCount(), handles - 1);
    EXPECT_EQ(key.Flush(), ERROR_INVALID_PARAMETER);
}

TEST_F(RegKey, DeletesWholeTrees)
{
    for (const wchar_t* subKey : {L"\\a\\b\\c", L"\\a\\d", L"\\kept"})
        Standin::SetNumber(kKey + subKey, L"v", 1);
    EXPECT_EQ(key.RecurseDeleteKey(L"a"), ERROR_SUCCESS);
    EXPECT_FALSE(Standin::KeyExists(kKey + L"\\a"));
    EXPECT_TRUE(Standin::KeyExists(kKey + L"\\kept"));

    internal::CRegKeyImpl doomed;
    ASSERT_EQ(doomed.Open(HKEY_LOCAL_MACHINE, kKey.c_str(), KEY_ALL_ACCESS), ERROR_SUCCESS);
    doomed.SetDeleteOnClose(true);
    doomed.Close();
    EXPECT_FALSE(Standin::KeyExists(kKey + L"\\kept"));
}

UniqueKey CreateWithAccess(const std::wstring& path, const char* accessList)
{
    UniqueKey key;
    UniqueLocal<void> descriptor;
    RegCreateKeyW(HKEY_LOCAL_MACHINE, path.c_str(), key.put());
    ConvertStringSecurityDescriptorToSecurityDescriptorA(accessList, SDDL_REVISION_1, descriptor.put(), nullptr);
    EXPECT_EQ(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor.get()), ERROR_SUCCESS);
    return key;
}

std::string AccessListOf(const UniqueKey& key)
{
    std::vector<BYTE> descriptor(1024);
    DWORD size = descriptor.size();
    UniqueLocal<char> text;
    RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor.data(), &size);
    ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                         text.put(), nullptr);
    return text ? text.get() : "";
}

TEST(AccessGrant, AddsEveryoneToTheKeyAndAsAskedToItsSubKeys)
{
    const auto everyoneReads = HasSubstr("(A;OICI;KR;;;WD)");
    const auto systemWrites = HasSubstr("(A;;KA;;;SY)");
    const UniqueKey parent = CreateWithAccess(kKey, "D:(A;;KA;;;BA)");
    const UniqueKey child = CreateWithAccess(kKey + L"\\a\\b", "D:(A;;KA;;;BA)(A;;KA;;;SY)");

    EXPECT_EQ(GrantEveryoneReadAccess(parent.get(), SubKeyAccess::Unchanged), ERROR_SUCCESS);
    EXPECT_THAT(AccessListOf(parent), AllOf(everyoneReads, HasSubstr("(A;;KA;;;BA)")));
    EXPECT_THAT(AccessListOf(child), AllOf(Not(everyoneReads), systemWrites));

    EXPECT_EQ(GrantEveryoneReadAccess(parent.get(), SubKeyAccess::Granted), ERROR_SUCCESS);
    EXPECT_THAT(AccessListOf(child), AllOf(everyoneReads, systemWrites));

    EXPECT_EQ(GrantEveryoneReadAccess(parent.get(), SubKeyAccess::SameAsKey), ERROR_SUCCESS);
    EXPECT_EQ(AccessListOf(child), AccessListOf(parent));
}

TEST(AccessGrant, NeedsOnlyTheRightToEnumerateAndStopsAtTheFirstFailureToDoSo)
{
    const auto everyoneReads = HasSubstr("(A;OICI;KR;;;WD)");
    CreateWithAccess(kKey, "D:(A;;KA;;;BA)");
    constexpr REGSAM kChangeAccess = READ_CONTROL | WRITE_DAC;
    const struct {
        REGSAM access;
        DWORD result;
        bool childGranted;
    } cases[] = {
        {kChangeAccess | KEY_ENUMERATE_SUB_KEYS, ERROR_SUCCESS, true},
        {kChangeAccess | KEY_QUERY_VALUE, ERROR_ACCESS_DENIED, false},
    };
    for (const auto& [access, result, childGranted] : cases) {
        SCOPED_TRACE(access);
        const UniqueKey child = CreateWithAccess(kKey + L"\\a", "D:(A;;KA;;;BA)");
        UniqueKey parent;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey.c_str(), 0, access, parent.put()), ERROR_SUCCESS);
        EXPECT_EQ(GrantEveryoneReadAccess(parent.get(), SubKeyAccess::Granted), result);
        EXPECT_EQ(testing::Matches(everyoneReads)(AccessListOf(child)), childGranted);
    }
}

} // namespace
} // namespace Faltrix
