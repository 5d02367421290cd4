#include "DataGatherer/QvRegAPI.h"
#include "DataGatherer/QvUtilAPI.h"
#include "standins/machine/Registry.h"
#include "standins/qvutil/QvUtil.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

namespace {

using namespace Quillet;
using namespace Standin;
using namespace testing;

class RegistryAdapter : public Test {
protected:
    LONG read(const std::wstring& name, DWORD flags)
    {
        DWORD type = 0;
        DWORD size = sizeof(number);
        return registry.RegReadValue(HKEY_LOCAL_MACHINE, key, name, &type, reinterpret_cast<BYTE*>(&number), &size,
                                     flags);
    }

    LONG write(const std::wstring& name, DWORD value, DWORD flags)
    {
        return registry.RegWriteValue(HKEY_LOCAL_MACHINE, key, name, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                                      sizeof(value), flags);
    }

    const std::wstring key = L"SOFTWARE\\Velcor\\A";
    DWORD number = 99;
    QvRegAPI registry;
    Testing::LogCapture log;
};

TEST_F(RegistryAdapter, LogsEachFailureOnceAndCreatesNothing)
{
    EXPECT_EQ(read(L"value", 0), 2);
    EXPECT_EQ(registry.RegOpenKeyW(HKEY_LOCAL_MACHINE, key, 0), 2);
    EXPECT_EQ(registry.RegDeleteSubKey(HKEY_LOCAL_MACHINE, key, L"child", 0), 2);
    EXPECT_THAT(log.texts(LOG_ERROR), AllOf(SizeIs(3), Each(L"Failed to open SOFTWARE\\Velcor\\A reg key, error 2")));
    EXPECT_FALSE(KeyExists(key));

    log.clear();
    CreateKey(key);
    EXPECT_EQ(read(L"value", 0), 2);
    EXPECT_EQ(registry.RegDeleteSubKey(HKEY_LOCAL_MACHINE, key, L"child", 0), 2);
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"Failed to query value reg key, error 2",
                                                  L"regKey.DeleteSubKey child failed, errorcode = 2"));
    EXPECT_EQ(number, 99u);
}

TEST_F(RegistryAdapter, AWriteMakesItsKey)
{
    EXPECT_EQ(write(L"value", 7, 0), 0);
    EXPECT_EQ(GetNumber(key, L"value"), 7u);
    const std::wstring function = L"Quillet::QvRegAPI::RegWriteValue";
    EXPECT_THAT(
        log.entries(),
        ElementsAre(FieldsAre(LOG_ERROR, L"QvRegAPI", function, L"Failed to open SOFTWARE\\Velcor\\A reg key, error 2"),
                    FieldsAre(LOG_NORMAL, L"QvRegAPI", function,
                              L"SOFTWARE\\Velcor\\A reg does not exist, we will try to create it")));

    EXPECT_EQ(registry.RegOpenKeyW(HKEY_LOCAL_MACHINE, key, 0), 0);
    EXPECT_EQ(registry.RegDeleteSubKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velcor", L"A", 0), 0);
    EXPECT_FALSE(KeyExists(key));
}

TEST_F(RegistryAdapter, OnlyTheLowestFlagBitScrambles)
{
    EXPECT_EQ(write(L"plain", 7, 2), 0);
    EXPECT_EQ(write(L"scrambled", 8, 3), 0);
    EXPECT_EQ(GetNumber(key, L"plain"), 7u);
    EXPECT_EQ(GetValue(key, L"scrambled").value().type, DWORD{REG_BINARY});

    EXPECT_EQ(read(L"scrambled", 1), 0);
    EXPECT_EQ(number, 8u);
    EXPECT_EQ(read(L"plain", 1), ERROR_INVALID_DATA);
}

TEST(UtilityAdapter, CallsTheLibraryOnlyOnceItIsBound)
{
    wchar_t hardware[64] = L"untouched";
    wchar_t software[64] = L"";
    QvUtilAPI utility;
    EXPECT_EQ(utility.Initialize(), 126u);
    EXPECT_EQ(utility.QvGetMachineID(hardware, 64, software, 64), 1626u);
    EXPECT_STREQ(hardware, L"untouched");
    EXPECT_FALSE(utility.QvCreateTask(L"task", L"run.exe"));
    EXPECT_FALSE(utility.QvDeleteTask(L"task"));

    InstallQvUtil();
    ASSERT_EQ(utility.Initialize(), 0u);
    EXPECT_TRUE(utility.QvCreateTask(L"task", L"run.exe"));
    EXPECT_EQ(GetText(kScheduledTasksKey, L"task"), L"run.exe");
    EXPECT_TRUE(utility.QvDeleteTask(L"task"));
    EXPECT_EQ(GetText(kScheduledTasksKey, L"task"), std::nullopt);
}

} // namespace
