#include "standins/platform/Platform.h"
#include "Quillet/SetEnrollmentData.h"
#include "Quillet/TaviClientAPIWrapper.h"
#include "Quillet/TaviEnrollmentLauncher.h"
#include "standins/common/Faults.h"
#include "suite/platform/TaviGenericCacheObjectAPI.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <thread>

namespace {

using namespace Faltrix;
using namespace Quillet;
using namespace Quillet::ContextRetrievalUtilities;
using namespace Standin;
using namespace testing;

// Creates an object from the identifiers as the platform publishes them, without our declarations.
ComPtr<IUnknown> CreateByText(const wchar_t* clsidText, const wchar_t* iidText)
{
    CLSID clsid{};
    IID iid{};
    CLSIDFromString(clsidText, &clsid);
    IIDFromString(iidText, &iid);
    ComPtr<IUnknown> object;
    CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, reinterpret_cast<void**>(object.GetAddressOf()));
    return object;
}

template <typename... Args>
HRESULT CallPosition(const ComPtr<IUnknown>& object, int position, Args... arguments)
{
    using Method = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Args...);
    return (*reinterpret_cast<Method**>(object.Get()))[position](object.Get(), arguments...);
}

class PlatformWrappers : public Test {
protected:
    Platform platform;
    ComInitScope apartment{COINIT_MULTITHREADED};
};

TEST_F(PlatformWrappers, TheContractHasThePublishedIdentifiersAndPositions)
{
    const auto api = CreateByText(L"{B62A9F7D-4F97-4740-9EEE-3554F2AD2E4B}", L"{861CEB0E-B6F3-4DA8-A7E7-DBC43D335628}");
    const auto cache =
        CreateByText(L"{58BF5FF7-38FF-46DB-B7F3-DDDEE3F087CC}", L"{C0825349-6960-4BC5-BA93-616DF26B6751}");
    ASSERT_TRUE(api && cache);

    EXPECT_EQ(CallPosition(api, 11, MakeBstr(L"id").get(), MakeBstr(L"text").get(), short{-2}), S_OK);
    EXPECT_THAT(platform.takeRecords(), ElementsAre(FieldsAre(L"id", L"text", -2)));

    platform.setCacheEntry(L"id", L"name", L"cached");
    UniqueBstr value;
    EXPECT_EQ(CallPosition(cache, 8, MakeBstr(L"id").get(), MakeBstr(L"name").get(), value.put()), S_OK);
    EXPECT_STREQ(value.get(), L"cached");

    for (const int position : {4, 10, 12, 13, 14, 15, 16, 18})
        EXPECT_EQ(CallPosition(api, position, nullptr), UnusedMethodResult(position));
}

TEST_F(PlatformWrappers, ForwardOnlyBetweenInitializeAndRelease)
{
    using Api = TaviClientAPIWrapper;
    const std::pair<HRESULT (Api::*)(void*), int> forwarders[] = {
        {&Api::Method4, 4},   {&Api::Method10, 10}, {&Api::Method12, 12}, {&Api::Method13, 13},
        {&Api::Method14, 14}, {&Api::Method15, 15}, {&Api::Method16, 16}, {&Api::Method18, 18}};
    const long objects = LiveComObjects();
    Api api;
    TaviGenericCacheObjectAPI cache;
    EXPECT_EQ(api.SetData(nullptr, nullptr, 0), E_POINTER);

    ASSERT_EQ(api.Initialize(), S_OK);
    ASSERT_EQ(cache.Initialize(), S_OK);
    EXPECT_EQ(api.Initialize(), E_UNEXPECTED);
    EXPECT_TRUE(api.IsInitialized() && cache.IsInitialized());
    for (const auto& [forwarder, position] : forwarders)
        EXPECT_EQ((api.*forwarder)(nullptr), UnusedMethodResult(position));
    EXPECT_EQ(cache.Method7(nullptr, nullptr, nullptr), UnusedMethodResult(7));

    api.Release();
    cache.Release();
    EXPECT_EQ(LiveComObjects(), objects);
    EXPECT_FALSE(api.IsInitialized() || cache.IsInitialized());
    EXPECT_EQ(api.SetData(nullptr, nullptr, 0), E_POINTER);
    EXPECT_EQ(cache.GetData(nullptr, nullptr, nullptr), E_POINTER);
}

TEST(Launcher, LogsAPlatformThatIsAbsentButNotTheCodeOfARefusal)
{
    Testing::LogCapture log;
    EXPECT_EQ(SendContextData(LR"({"a":"x"})"), 100);
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"SetEnrollmentData failed with result 0x80040154",
                                                  L"Failed Execute _setEntrollmentData with result 100"));

    log.clear();
    const Platform platform;
    Faults faults;
    faults.failEvery(PlatformCall::kSetData);
    EXPECT_EQ(SendContextData(LR"({"a":"x"})"), 100);
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"Failed Execute _setEntrollmentData with result 100"));
}

TEST(Launcher, SendsAnEmptyObjectWhenNothingCouldBeGathered)
{
    Platform platform;
    EXPECT_EQ(GatherAndSendContextData({L"pkg_id", L"client_id"}), 0);
    EXPECT_THAT(platform.takeRecords(), ElementsAre(FieldsAre(L"a053060c-3a34-11e4-8a01-005056b7244f", L"{}", 0)));
}

TEST(Launcher, LeavesTheThreadInTheApartmentWhereItFoundIt)
{
    const Platform platform;
    std::jthread([] {
        const auto enterOnce = [](COINIT model) { return ComInitScope(model).result(); };

        EXPECT_EQ(SendContextData(L"{}"), 0);
        EXPECT_EQ(enterOnce(COINIT_APARTMENTTHREADED), S_OK);
        {
            const ComInitScope singleThreaded(COINIT_APARTMENTTHREADED);
            EXPECT_EQ(SendContextData(L"{}"), 0);
            EXPECT_EQ(enterOnce(COINIT_APARTMENTTHREADED), S_FALSE);
        }
        EXPECT_EQ(enterOnce(COINIT_MULTITHREADED), S_OK);
    });
}

TEST(Launcher, MapsSubscriptionNamesInTheirOrderAndDropsOthers)
{
    EXPECT_THAT(ToContextKeys({L"applang", L"unknown", L"TRIAL", L"trial"}), ElementsAre(L"lang_id", L"is_trial"));
}

} // namespace
