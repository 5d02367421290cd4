// Quillet.dll in the stand-in host, with the real registry, real files and real COM.
#include "foundation/win/Com.h"
#include "foundation/win/Module.h"
#include "standins/common/Faults.h"
#include "standins/host/Host.h"
#include "standins/machine/FileLog.h"
#include "standins/rtmui/ResourceLibrary.h"
#include "tests/DataGatherer/Installation.h"
#include "tests/support/ResourceUsage.h"
#include "tests/support/TempFolder.h"
#include "tests/system/EnrollmentRecord.h"

#include <gmock/gmock.h>

#include <winternl.h>

#include <condition_variable>
#include <sstream>
#include <thread>

namespace {

using namespace Standin;
using namespace Testing;
using namespace testing;
using Keys = std::vector<std::wstring>;

constexpr wchar_t kEnroll[] = L"Core.TaviEnrollment.Enroll";
constexpr wchar_t kUpdated[] = L"Core.Subscription.SubscriptionUpdated";
constexpr wchar_t kSuccess[] = LR"({"TaviEnrollment":"Success"})";
constexpr wchar_t kFailure[] = LR"({"TaviEnrollment":"Failure"})";

const Keys kMachineKeys = {L"hardware_id", L"software_id"};
const Keys kCohortKeys = {L"cohort_id", L"cohort_name"};
const Keys kSubscriptionKeys = {
    L"accnt_id", L"lang_id",       L"aff_id",          L"product_key", L"pkg_id",          L"flex_pkg_id",
    L"is_trial", L"expiry_date",   L"ext_expiry_date", L"segment_id",  L"segment_type_id", L"segment_type_config_id",
    L"sku",      L"installed_date"};

Record Without(const Keys& keys, Record record = kFullRecord)
{
    for (const std::wstring& key : keys)
        EXPECT_EQ(record.erase(key), 1u);
    return record;
}

// The folders from which the process loads a library of one name, however briefly.
class LoadWatch {
public:
    explicit LoadWatch(std::wstring fileName) : fileName_(std::move(fileName))
    {
        using Register = NTSTATUS(NTAPI*)(ULONG, decltype(&Notify), void*, void**);
        Faltrix::FindExport<Register>(ntdll_, "LdrRegisterDllNotification")(0, Notify, this, &cookie_);
    }
    ~LoadWatch() { Faltrix::FindExport<NTSTATUS(NTAPI*)(void*)>(ntdll_, "LdrUnregisterDllNotification")(cookie_); }

    std::vector<std::wstring> folders;

private:
    struct Notification {
        ULONG flags;
        const UNICODE_STRING* path;
    };

    static void NTAPI Notify(ULONG reason, const Notification* library, void* context)
    {
        constexpr ULONG kLoaded = 1;
        auto& watch = *static_cast<LoadWatch*>(context);
        const std::filesystem::path path(std::wstring(library->path->Buffer, library->path->Length / sizeof(wchar_t)));
        if (reason == kLoaded && _wcsicmp(path.filename().c_str(), watch.fileName_.c_str()) == 0)
            watch.folders.push_back(std::filesystem::canonical(path.parent_path()).filename());
    }

    std::wstring fileName_;
    HMODULE ntdll_ = GetModuleHandleW(L"ntdll.dll");
    void* cookie_ = nullptr;
};

class Enrollment : public TestWithParam<Initialization>, protected Installation {
protected:
    // The DLL chooses its logger, and looks for the resource library, once each time it is loaded.
    void load()
    {
        module.reset();
        library.reset();
        library.emplace(BuiltFile(L"bin\\Quillet.dll"));
        module.emplace(*library, L"Enrollment");
        ASSERT_EQ(module->launch(GetParam()), MODULE_STATUS_SUCCESS);
    }

    void loadWithFileLog()
    {
        EnableFileLog();
        load();
    }

    void SetUp() override { load(); }

    void TearDown() override
    {
        EXPECT_EQ(module->shutDown(), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(LiveComObjects(), 0);
    }

    std::vector<std::wstring> takeAnnouncements()
    {
        std::vector<std::wstring> payloads;
        for (const BusMessage& message : host.published()) {
            EXPECT_EQ(message.name, L"Core.TaviEnrollment.Enrolled");
            EXPECT_EQ(message.sender, L"Enrollment");
            payloads.push_back(message.payload);
        }
        host.clearPublished();
        return payloads;
    }

    // The one record that the message makes the module send and announce.
    Record recordAfter(const std::wstring& name, const std::wstring& payload = {})
    {
        EXPECT_EQ(host.deliver(name, payload), MODULE_STATUS_SUCCESS);
        EXPECT_THAT(takeAnnouncements(), ElementsAre(kSuccess));
        const auto records = platform->takeRecords();
        EXPECT_THAT(records, SizeIs(1));
        return records.empty() ? Record() : MembersOf(records[0]);
    }

    const std::wstring resourceLibrary = InstallResourceLibrary();
    Host host;
    std::optional<ModuleLibrary> library;
    std::optional<HostedModule> module;
};

INSTANTIATE_TEST_SUITE_P(, Enrollment, Values(Initialization::OwnConnection, Initialization::HostConnection),
                         [](const auto& info) { return info.index == 0 ? "OwnConnection" : "HostConnection"; });

TEST_P(Enrollment, AnEmptyRequestSendsEveryKeyFromItsSource)
{
    ASSERT_THAT(kFullRecord, SizeIs(26));
    EXPECT_EQ(recordAfter(kEnroll), kFullRecord);
}

TEST_P(Enrollment, ARequestWithAPayloadSendsThatText)
{
    host.deliver(kEnroll, LR"({"culture":"en-us"})");
    host.deliver(kEnroll, LR"({"empty":"","time":"10:30"})");
    EXPECT_THAT(platform->takeRecords(), ElementsAre(Field(&StoredRecord::json, LR"({"culture":"en-us"})"),
                                                     Field(&StoredRecord::json, LR"({"time":"10:30"})")));
    EXPECT_THAT(takeAnnouncements(), ElementsAre(kSuccess, kSuccess));
}

TEST_P(Enrollment, AnUpdateSendsOnlyTheKeysItTouchesWithTheirStoredValues)
{
    const std::pair<std::wstring, std::wstring> touched[] = {
        {L"trial", L"is_trial"},
        {L"package_id", L"pkg_id"},
        {L"flex_pkg_id", L"flex_pkg_id"},
        {L"settings", L"expiry_date"},
        {L"extended_expiry_dt", L"ext_expiry_date"},
        {L"product_key", L"product_key"},
        {L"accnt_id", L"accnt_id"},
        {L"segmentid", L"segment_id"},
        {L"segmenttypeid", L"segment_type_id"},
        {L"segmenttypeconfigid", L"segment_type_config_id"},
        {L"installed", L"installed_date"},
        {L"applang", L"lang_id"},
        {L"affid", L"aff_id"},
    };
    for (const auto& [property, key] : touched)
        EXPECT_EQ(recordAfter(kUpdated, L"{\"" + property + LR"(":"new","sku":"1"})"),
                  (Record{{key, kFullRecord.at(key)}}));

    EXPECT_EQ(recordAfter(kUpdated, LR"({"trial":0,"applang":"","affid":"9"})"),
              (Record{{L"is_trial", L"true"}, {L"aff_id", L"105"}}));
}

TEST_P(Enrollment, AnUpdateWithoutARelevantValueSendsNothing)
{
    const struct {
        const wchar_t* payload;
        MODULE_STATUS status;
        std::vector<std::wstring> announcements;
    } cases[] = {
        {L"", MODULE_STATUS_SUCCESS, {}},
        {LR"({"applang":"","other":"1"})", MODULE_STATUS_SUCCESS, {kSuccess}},
        {L"{}", MODULE_STATUS_UNSUCCESSFUL, {kFailure}},
    };
    for (const auto& [payload, status, announcements] : cases) {
        EXPECT_EQ(host.deliver(kUpdated, payload), status);
        EXPECT_EQ(takeAnnouncements(), announcements);
    }
    EXPECT_THAT(platform->takeRecords(), IsEmpty());
}

TEST_P(Enrollment, TheSkuComesFromTheRegistryElseFromEitherIniFile)
{
    WritePartnerIni(L"Allyframe", "[1033_terms_2]\r\nsku=first\r\n");
    WritePartnerIni(L"KVX", "[1033_terms_2]\r\nsku=second\r\n");
    EXPECT_EQ(recordAfter(kEnroll)[L"sku"], L"550-12");
    DeleteValue(kQueryParams, L"ocsku");
    EXPECT_EQ(recordAfter(kEnroll)[L"sku"], L"first");
    std::filesystem::remove_all(ProductFolder(L"Allyframe"));
    EXPECT_EQ(recordAfter(kEnroll)[L"sku"], L"second");
}

TEST_P(Enrollment, ASourceThatFailsLeavesOutOnlyItsOwnKeys)
{
    const std::pair<const char*, Keys> cases[] = {
        {"QvUtil::QvGetMachineID", kMachineKeys},
        {PlatformCall::kCreateCache, kCohortKeys},
        {PlatformCall::kGetData, kCohortKeys},
        {SubscriptionCall::kCreateInstance, kSubscriptionKeys},
        {SubscriptionCall::kGetSubInfo, kSubscriptionKeys},
        {SubscriptionCall::kQuerySubInfo, kSubscriptionKeys},
    };
    for (const auto& [call, keys] : cases) {
        Faults faults;
        faults.failEvery(call);
        EXPECT_EQ(recordAfter(kEnroll), Without(keys)) << call;
    }
}

TEST_P(Enrollment, ASourceThatIsMissingLeavesOutOnlyItsOwnKeys)
{
    Keys withoutSku = kSubscriptionKeys;
    std::erase(withoutSku, L"sku");
    const std::pair<std::function<void()>, Keys> steps[] = {
        {[] { DeleteKey(L"SOFTWARE\\Velcor\\QDH"); }, {L"qdh_build_version"}},
        {[] { DeleteValue(kQueryParams, L"rcode"); }, {L"pnv_release_name"}},
        {[] { DeleteValue(kSubstitute, L"build"); }, {L"kvx_build_version"}},
        {UninstallQvUtil, kMachineKeys},
        {[&] { platform.emplace(); }, kCohortKeys},
        {[] { DeleteValue(kQueryParams, L"ocsku"); }, {L"sku"}},
        {[&] { subscriptions.reset(); }, withoutSku},
        {[] { DeleteKey(kTransactionKey); }, {L"is_ipt"}},
        {[] { DeleteValue(kQueryParams, L"EulaDt"); }, {L"eula_accept_date"}},
    };
    Record expected = kFullRecord;
    for (const auto& [remove, keys] : steps) {
        remove();
        expected = Without(keys, expected);
        EXPECT_EQ(recordAfter(kEnroll), expected);
    }
}

TEST_P(Enrollment, WithoutAnInstalledProductThereIsNoSubscriptionAndNoSku)
{
    subscriptions->removeProduct(kProduct);
    EXPECT_EQ(recordAfter(kEnroll), Without(kSubscriptionKeys));
}

TEST_P(Enrollment, TheLocaleIsUsEnglishWithoutTheResourceLibrary)
{
    std::filesystem::remove(resourceLibrary);
    EXPECT_EQ(recordAfter(kEnroll)[L"ui_lcid"], L"1033");
}

TEST_P(Enrollment, APlatformThatRefusesOrIsAbsentIsAnnouncedOnce)
{
    const auto expectFailures = [&] {
        for (const wchar_t* payload : {L"", LR"({"culture":"en-us"})"}) {
            EXPECT_EQ(host.deliver(kEnroll, payload), MODULE_STATUS_SUCCESS);
            EXPECT_THAT(takeAnnouncements(), ElementsAre(kFailure));
        }
        EXPECT_EQ(host.deliver(kUpdated, LR"({"affid":"9"})"), MODULE_STATUS_UNSUCCESSFUL);
        EXPECT_THAT(takeAnnouncements(), ElementsAre(kFailure));
    };

    for (const char* call : {PlatformCall::kCreateClientApi, PlatformCall::kSetData}) {
        Faults faults;
        faults.failEvery(call);
        expectFailures();
    }
    platform.reset();
    expectFailures();

    platform.emplace();
    EXPECT_EQ(recordAfter(kEnroll, LR"({"a":"b"})"), (Record{{L"a", L"b"}}));
}

TEST_P(Enrollment, AnUnsignedSubscriptionManagerIsRefused)
{
    loadWithFileLog();
    subscriptions.emplace(SubscriptionManager::Signature::Unsigned);
    subscriptions->addProduct(kProduct, {{L"affid", L"105"}});

    EXPECT_EQ(recordAfter(kEnroll), Without(kSubscriptionKeys));
    EXPECT_THAT(ReadFileLog(), HasSubstr(L"Failed to create sub manager object, error code: 0x80070005"));
}

TEST_P(Enrollment, AnUnsignedUtilityLibraryIsPassedOverForTheHighestVersion)
{
    const TempFolder folder;
    const std::wstring platformKey = L"SOFTWARE\\Velcor\\Platform";
    InstallFile(StagedFile(L"unsigned\\QvUtil.dll"), folder / L"unsigned");
    SetText(platformKey, L"qvutil64_install_dir", folder / L"unsigned");
    for (const wchar_t* version : {L"1,2,3,4", L"1,10,0,0", L"1,9,9,9"})
        InstallFile(StagedFile(L"QvUtil.dll"), folder / L"qvutil\\" + version);
    SetText(platformKey, L"CommonFiles Dir64", folder.path());

    const LoadWatch watch(L"QvUtil.dll");
    EXPECT_EQ(recordAfter(kEnroll), kFullRecord);
    EXPECT_THAT(watch.folders, ElementsAre(L"1,10,0,0"));
    EXPECT_EQ(GetModuleHandleW(L"QvUtil.dll"), nullptr);
}

TEST_P(Enrollment, TheProductKeyReachesThePlatformAndNeverTheLog)
{
    loadWithFileLog();
    // With an empty member the record is rebuilt, and logged once more.
    DeleteKey(kTransactionKey);
    const std::wstring member = std::wstring(LR"("product_key":")") + kPlantedKey + L'"';
    platform->setCohortEntry(L"{" + member + L"}");

    EXPECT_EQ(recordAfter(kEnroll)[L"product_key"], kPlantedKey);
    for (const std::wstring& payload : {L"{" + member + L"}", LR"({"e":"",)" + member + L"}", L"{n:1," + member}) {
        EXPECT_EQ(recordAfter(kEnroll, payload)[L"product_key"], kPlantedKey);
        EXPECT_EQ(recordAfter(kUpdated, payload)[L"product_key"], kPlantedKey);
    }

    const std::wstring log = ReadFileLog();
    for (const wchar_t* line :
         {L"data[product_key] = ", L"data[aff_id] = 105", L"Json for output: {", L"Json Data after purge: {",
          L"json data to send: {", L"Data received. {", L"svc data returned from Get Data: {"})
        EXPECT_THAT(log, HasSubstr(line));
    for (const wchar_t* part : {L"ZQ7K", L"XW4P", L"93MV"})
        EXPECT_THAT(log, Not(HasSubstr(part)));
}

TEST_P(Enrollment, WorksOnAThreadInASingleThreadedApartment)
{
    std::jthread([&] {
        const Faltrix::ComInitScope apartment(COINIT_APARTMENTTHREADED);
        ASSERT_EQ(apartment.result(), S_OK);
        platform->beforeStoring([thread = GetCurrentThreadId()] { EXPECT_EQ(GetCurrentThreadId(), thread); });
        EXPECT_EQ(module->directMessage(kEnroll), MODULE_STATUS_SUCCESS);
    });
    EXPECT_THAT(platform->takeRecords(), ElementsAre(ResultOf(MembersOf, kFullRecord)));
    EXPECT_THAT(takeAnnouncements(), ElementsAre(kSuccess));
}

TEST_P(Enrollment, WorksOnTwoThreadsAtOnce)
{
    // Neither record is stored before both threads have brought one.
    std::mutex mutex;
    std::condition_variable arrival;
    int arrived = 0;
    platform->beforeStoring([&] {
        std::unique_lock lock(mutex);
        ++arrived;
        arrival.notify_all();
        EXPECT_TRUE(arrival.wait_for(lock, kPatience, [&] { return arrived == 2; }));
    });

    EXPECT_EQ(host.publish(kEnroll), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(module->directMessage(kEnroll), MODULE_STATUS_SUCCESS);
    ASSERT_TRUE(host.waitUntilIdle());

    EXPECT_THAT(platform->takeRecords(), AllOf(SizeIs(2), Each(ResultOf(MembersOf, kFullRecord))));
    EXPECT_THAT(takeAnnouncements(), ElementsAre(kSuccess, kSuccess));
}

TEST_P(Enrollment, HoldsNoMoreHandlesAfterManyRecords)
{
    recordAfter(kEnroll);
    const size_t handles = OpenHandleCount();
    for (int record = 0; record < 3; ++record)
        recordAfter(kEnroll);
    EXPECT_EQ(OpenHandleCount(), handles);
}

TEST_P(Enrollment, LogsEachStepOfItsLifeAtTheNormalLevel)
{
    loadWithFileLog();
    ASSERT_EQ(module->shutDown(), MODULE_STATUS_SUCCESS);
    const std::pair<const wchar_t*, const wchar_t*> steps[] = {
        {L" Quillet:", L"Quenra::createModule()]$ Successfully created Quillet module"},
        {L" QuilletImpl:", L"Quenra::QuilletImpl::initialize()]$ Initializing Tavi Enrollment Module"},
        {L" QuilletImpl:", L"Quenra::QuilletImpl::uninitialize()]$ Uninitializing Tavi Enrollment module"},
        {L" Quillet:", L"Quenra::destroyModule()]$ Successfully destroyed Quillet module"},
    };

    std::vector<std::wstring> lines;
    std::wistringstream log(ReadFileLog());
    for (std::wstring line; std::getline(log, line);) {
        const auto isStep = [&](const auto& step) { return line.find(step.second) != line.npos; };
        if (std::ranges::any_of(steps, isStep))
            lines.push_back(line);
    }
    ASSERT_THAT(lines, SizeIs(std::size(steps)));
    for (size_t step = 0; step < lines.size(); ++step) {
        const auto& [source, functionAndText] = steps[step];
        EXPECT_THAT(lines[step], AllOf(HasSubstr(L" -- (Normal)$ "), HasSubstr(source), HasSubstr(functionAndText)));
    }
    ASSERT_EQ(module->launch(GetParam()), MODULE_STATUS_SUCCESS);
}

TEST_P(Enrollment, HearsNothingOnceUninitialised)
{
    ASSERT_EQ(module->uninitialize(), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(host.deliver(kEnroll), MODULE_STATUS_NO_SUBSCRIBERS);
    EXPECT_EQ(host.deliver(kUpdated, LR"({"affid":"9"})"), MODULE_STATUS_NO_SUBSCRIBERS);
}

} // namespace
