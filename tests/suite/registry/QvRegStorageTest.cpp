#include "suite/registry/QvRegStorage.h"

#include "standins/machine/Registry.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/ResourceUsage.h"

#include <gmock/gmock.h>

namespace {

using namespace Standin;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr wchar_t kKey[] = L"SOFTWARE\\Velcor\\Storage";

TEST(RegStorage, OnlyTheFullNameSelectsTheCurrentUser)
{
    CreateKey(kKey);
    CQvTORVBaseStorage::Names names;
    for (const auto& [name, result] : {std::pair<const wchar_t*, DWORD>(L"hkey_current_user", ERROR_FILE_NOT_FOUND),
                                       {L"HKCU", ERROR_SUCCESS},
                                       {nullptr, ERROR_SUCCESS}}) {
        CQvRegStorage storage;
        storage.SetRoot(name);
        EXPECT_EQ(storage.EnumSubKeys(kKey, names), result) << name;
    }
}

TEST(RegStorage, WorksBelowASubStorageUntilItIsClosed)
{
    const size_t handles = Testing::OpenHandleCount();
    CQvRegStorage root;
    root.SetRoot(L"HKEY_LOCAL_MACHINE");
    std::unique_ptr<CQvTORVBaseStorage> storage = std::make_unique<CQvRegStorage>();
    EXPECT_EQ(root.OpenSubStorage(kKey, &storage), DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_EQ(storage, nullptr);
    ASSERT_EQ(root.CreateSubStorage(kKey, &storage), 0u);

    DWORD number = 5;
    EXPECT_EQ(storage->WriteValue(nullptr, L"scrambled", REG_DWORD, &number, 4, TRUE), 0u);
    EXPECT_EQ(storage->WriteValue(nullptr, L"plain", REG_DWORD, &number, 4, 2), 0u);
    EXPECT_EQ(storage->WriteValue(L"Sub", L"below", REG_DWORD, &number, 4, FALSE), 0u);
    EXPECT_EQ(GetNumber(kKey, L"plain"), 5u);
    EXPECT_EQ(GetValue(kKey, L"scrambled").value().type, DWORD{REG_BINARY});

    DWORD read = 0;
    DWORD size = sizeof(read);
    EXPECT_EQ(storage->ReadValue(nullptr, L"scrambled", nullptr, &read, &size, TRUE), 0u);
    EXPECT_EQ(read, 5u);

    std::array<DWORD, 5> info{};
    EXPECT_EQ(root.QueryKeyInfo(kKey, &info[0], &info[1], &info[2], &info[3], &info[4]), 0u);
    EXPECT_THAT(info, ElementsAre(1, 3, 2, 9, 36));

    CQvTORVBaseStorage::Names names = {L"left over"};
    EXPECT_EQ(root.EnumValues(kKey, names), 0u);
    EXPECT_THAT(names, testing::UnorderedElementsAre(L"plain", L"scrambled"));
    EXPECT_EQ(storage->DeleteValue(nullptr, L"plain"), 0u);
    EXPECT_EQ(GetValue(kKey, L"plain"), std::nullopt);
    EXPECT_EQ(storage->DeleteSubKey(L"Sub"), 0u);
    EXPECT_EQ(root.EnumSubKeys(kKey, names), 0u);
    EXPECT_THAT(names, IsEmpty());

    EXPECT_THAT((std::array{storage->Close(), storage->Close()}), Each(0));
    EXPECT_EQ(storage->DeleteValue(nullptr, L"scrambled"), DWORD{ERROR_BADKEY});
    EXPECT_EQ(Testing::OpenHandleCount(), handles);
}

TEST(RegStorage, ClosesTheKeyOfASubStorageThatIsDestroyedOpenOrGivenARoot)
{
    const size_t handles = Testing::OpenHandleCount();
    CQvRegStorage root;
    root.SetRoot(L"HKEY_LOCAL_MACHINE");
    std::unique_ptr<CQvTORVBaseStorage> storage;
    ASSERT_EQ(root.CreateSubStorage(kKey, &storage), 0u);
    std::unique_ptr<CQvTORVBaseStorage> below;
    ASSERT_EQ(root.OpenSubStorage(kKey, &below), 0u);
    EXPECT_EQ(Testing::OpenHandleCount(), handles + 2);

    below->SetRoot(L"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(Testing::OpenHandleCount(), handles + 1);
    CQvTORVBaseStorage::Names names;
    EXPECT_EQ(below->EnumSubKeys(L"SOFTWARE\\Velcor", names), 0u);
    EXPECT_THAT(names, testing::Contains(L"Storage"));

    storage.reset();
    below.reset();
    EXPECT_EQ(Testing::OpenHandleCount(), handles);
}

// Fails the enumeration of the second name, as when another process changes the key while it is listed.
template <typename Enumerate, auto Name>
struct SecondNameFails {
    static inline const auto real =
        reinterpret_cast<Enumerate*>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), Name));

    template <typename... Rest>
    static LSTATUS WINAPI Enum(HKEY key, DWORD index, Rest... rest)
    {
        return index == 1 ? ERROR_ACCESS_DENIED : real(key, index, rest...);
    }
};

TEST(RegStorage, ListsEveryNameThatCanBeReadAfterOneFails)
{
    static constexpr char kEnumKey[] = "RegEnumKeyExW";
    static constexpr char kEnumValue[] = "RegEnumValueW";
    static constexpr char kEnumKeyShort[] = "RegEnumKeyW";
    using KeyFails = SecondNameFails<decltype(RegEnumKeyExW), kEnumKey>;
    using ValueFails = SecondNameFails<decltype(RegEnumValueW), kEnumValue>;
    using KeyShortFails = SecondNameFails<decltype(RegEnumKeyW), kEnumKeyShort>;
    // Imported here as well, so that a listing that goes through the short form meets the same failure.
    [[maybe_unused]] decltype(&RegEnumKeyW) volatile shortForm = &RegEnumKeyW;

    const std::wstring longName(255, L'z');
    for (const wchar_t* name : {L"first", L"second", longName.c_str()}) {
        CreateKey(std::wstring(kKey) + L"\\" + name);
        SetNumber(kKey, name, 1);
    }
    CQvRegStorage root;
    root.SetRoot(nullptr);
    CQvTORVBaseStorage::Names subKeys;
    CQvTORVBaseStorage::Names values;
    {
        const Testing::ImportPatch keys(GetModuleHandleW(nullptr), L"advapi32.dll", kEnumKey,
                                        &KeyFails::Enum<wchar_t*, DWORD*, DWORD*, wchar_t*, DWORD*, FILETIME*>);
        const Testing::ImportPatch keysShort(GetModuleHandleW(nullptr), L"advapi32.dll", kEnumKeyShort,
                                             &KeyShortFails::Enum<wchar_t*, DWORD>);
        const Testing::ImportPatch valueNames(GetModuleHandleW(nullptr), L"advapi32.dll", kEnumValue,
                                              &ValueFails::Enum<wchar_t*, DWORD*, DWORD*, DWORD*, BYTE*, DWORD*>);
        EXPECT_EQ(root.EnumSubKeys(kKey, subKeys), 0u);
        EXPECT_EQ(root.EnumValues(kKey, values), 0u);
    }
    EXPECT_THAT(subKeys, ElementsAre(L"first", longName));
    EXPECT_THAT(values, ElementsAre(L"first", longName));
}

TEST(RegStorage, RefusesToWorkWithoutAKeyOrWithBadArguments)
{
    CQvRegStorage storage;
    std::unique_ptr<CQvTORVBaseStorage> sub;
    CQvTORVBaseStorage::Names names;
    DWORD number = 0;
    const auto badCalls = [&] {
        return std::array{
            storage.OpenSubStorage(L"", &sub),
            storage.CreateSubStorage(kKey, nullptr),
            storage.DeleteSubKey(nullptr),
            storage.ReadValue(kKey, L"value", nullptr, &number, nullptr, FALSE),
            storage.WriteValue(kKey, L"value", REG_DWORD, nullptr, 4, FALSE),
            storage.WriteValue(kKey, L"value", REG_DWORD, &number, 0, FALSE),
        };
    };
    EXPECT_THAT(badCalls(), Each(ERROR_BADKEY));
    EXPECT_THAT((std::array{storage.EnumSubKeys(kKey, names), storage.EnumValues(kKey, names),
                            storage.QueryKeyInfo(kKey, nullptr, nullptr, nullptr, nullptr, nullptr)}),
                Each(ERROR_BADKEY));

    storage.SetRoot(nullptr);
    EXPECT_THAT(badCalls(), Each(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(KeyExists(kKey));
}

} // namespace
