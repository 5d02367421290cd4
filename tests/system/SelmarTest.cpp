// The built Selmar.dll in the stand-in host, on the real registry and real COM.
#include "foundation/win/Com.h"
#include "standins/common/Faults.h"
#include "standins/host/Host.h"
#include "standins/machine/FileLog.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "standins/qvupdutl/UpdateUtility.h"
#include "standins/subscription/SubscriptionManager.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/ResourceUsage.h"
#include "tests/support/StartedPrograms.h"

#include <gmock/gmock.h>

#include <sddl.h>

#include <map>

namespace {

using namespace std::string_literals;
using namespace Standin;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

using Lines = std::vector<std::wstring>;

const std::wstring kSuiteKey = L"software\\velcor\\";
const std::wstring kFlagKey = kSuiteKey + L"kvx";
const std::wstring kQueryParams = kSuiteKey + L"kvx\\appinfo\\substitute\\queryparams";
const std::wstring kInstallSettings = kSuiteKey + L"divoda\\installsettings";

const std::wstring kMapKeys[] = {
    kSuiteKey + L"kvx\\appinfo\\substitute",
    kQueryParams,
    kSuiteKey + L"oeminfo\\buildkey",
    kSuiteKey + L"oeminfo\\buildkey\\substitute",
    kSuiteKey + L"oeminfo\\buildkey\\termsinfo",
    kSuiteKey + L"oeminfo\\substitute",
    kSuiteKey + L"allyframe\\appinfo\\substitute",
    kSuiteKey + L"allyframe\\appinfo\\substitute\\queryparams",
    kSuiteKey + L"domelink\\appinfo\\substitute",
    kSuiteKey + L"qpt\\appinfo\\substitute",
    kSuiteKey + L"qpt\\pellix",
    kSuiteKey + L"kvx\\oem\\configcheck",
    kSuiteKey + L"divoda\\backup\\default",
    kSuiteKey + L"volatile\\kvx\\queryparams",
    kSuiteKey + L"volatile\\kvx\\substitute",
    kSuiteKey + L"volatile\\kvx\\substitute\\queryparams",
    kSuiteKey + L"scanvera\\installsettings\\substitute",
};

const SubscriptionManager::Properties kFrench = {
    {L"applang", L"fr-FR"}, {L"lcid", L"1036"}, {L"website", L"fr.example"}, {L"lang", L"fr"}};
const SubscriptionManager::Properties kItalian = {
    {L"applang", L"it-IT"}, {L"lcid", L"1040"}, {L"website", L"it.example"}, {L"lang", L"it"}};

// The arguments are JSON text.
std::wstring Update(const std::wstring& culture, const std::wstring& sku = L"S1")
{
    return L"{\"applang\":\"" + culture +
           L"\",\"lcid\":\"1031\",\"domain\":\"de.example\",\"lang\":\"de\",\"ocsku\":\"" + sku + L"\"}";
}

// Every key of a tree under "key", and every value under "key:name", in lower case.
using Snapshot = std::map<std::wstring, RegistryValue>;

Snapshot SnapshotOf(const std::wstring& path = L"software\\velcor")
{
    Snapshot snapshot = {{path, {}}};
    Faltrix::UniqueKey key;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put());
    wchar_t name[MAX_PATH];
    for (DWORD index = 0; !RegEnumKeyW(key.get(), index, name, MAX_PATH); ++index)
        snapshot.merge(SnapshotOf(path + L'\\' + CharLowerW(name)));
    for (DWORD index = 0, length = MAX_PATH;
         !RegEnumValueW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
         ++index, length = MAX_PATH)
        snapshot[path + L':' + CharLowerW(name)] = GetValue(path, name).value();
    return snapshot;
}

RegistryValue Text(const std::wstring& text)
{
    return {REG_SZ, {reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)}};
}

// Lets a key be read but not written for as long as it lives, or with a list in the form of SDDL, whatever it says.
class ReadOnlyKey {
public:
    explicit ReadOnlyKey(const std::wstring& path, const wchar_t* list = L"D:(A;;KR;;;WD)")
    {
        Check(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, key_.put()), path);
        setAccess(list);
    }
    ~ReadOnlyKey() { setAccess(L"D:(A;;KA;;;WD)"); }

private:
    void setAccess(const wchar_t* list)
    {
        Faltrix::UniqueLocal<void> descriptor;
        ConvertStringSecurityDescriptorToSecurityDescriptorW(list, SDDL_REVISION_1, descriptor.put(), nullptr);
        EXPECT_EQ(RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, descriptor.get()), 0);
    }

    Faltrix::UniqueKey key_;
};

// In the place of the module's own import: the SKU cannot be written, and every other value can.
LSTATUS WINAPI RefuseTheSku(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    if (name && std::string_view(name) == "ocsku")
        return ERROR_ACCESS_DENIED;
    return RegSetValueExA(key, name, reserved, type, data, size);
}

// Wine's COM leaves registry keys open each time it is asked for a class that nobody serves. The module asks twice,
// once for each factory interface.
size_t HandlesKeptForAnUnknownClass()
{
    const Faltrix::ComInitScope apartment;
    const auto countAfterAsking = [] {
        void* factory = nullptr;
        EXPECT_EQ(CoGetClassObject({1, 2, 3, {}}, CLSCTX_ALL, nullptr, IID_IUnknown, &factory), REGDB_E_CLASSNOTREG);
        return Testing::OpenHandleCount();
    };
    const size_t first = countAfterAsking();
    return countAfterAsking() - first;
}

class SelmarTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetText(kQueryParams, L"culture", L"en-US");
        ASSERT_EQ(module.create(), MODULE_STATUS_SUCCESS);
        ASSERT_EQ(module.initialize(), MODULE_STATUS_SUCCESS);
        // The bus starts its thread with the first message, which a count of handles must not see.
        deliver(L"");
        console.takeLines();
    }

    void TearDown() override
    {
        EXPECT_EQ(module.shutDown(), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(LiveComObjects(), 0);
    }

    MODULE_STATUS deliver(const std::wstring& payload)
    {
        return host.deliver(L"Core.Subscription.SubscriptionUpdated", payload);
    }

    void expectAnnounced(const std::wstring& cultureAsJson)
    {
        const std::wstring rest = L" Selmar {\"culture\":\"" + cultureAsJson + L"\"}";
        Lines messages;
        for (const BusMessage& message : host.published())
            messages.push_back(message.name + L' ' + message.sender + L' ' + message.payload);
        EXPECT_THAT(messages, ElementsAre(L"Core.TaviEnrollment.Enroll" + rest, L"PNV.CultureChanged" + rest));
        host.clearPublished();
    }

    void expectSwitchedTo(const std::wstring& culture, const std::wstring& cultureAsJson = {})
    {
        EXPECT_EQ(GetText(kQueryParams, L"culture"), culture);
        EXPECT_THAT(takeRuns(), ElementsAre(ElementsAre(L"/switchculture", L"default", culture)));
        expectAnnounced(cultureAsJson.empty() ? culture : cultureAsJson);
    }

    void expectNothingChangedSince(const Snapshot& before)
    {
        EXPECT_EQ(SnapshotOf(), before);
        EXPECT_THAT(takeRuns(), IsEmpty());
        EXPECT_THAT(host.published(), IsEmpty());
        EXPECT_EQ(LiveComObjects(), 0);
    }

    // The runs since the last call, once the programs that the module has started have ended.
    std::vector<UpdateUtility::Arguments> takeRuns()
    {
        EXPECT_TRUE(started.waitForAll());
        return utility.takeRuns();
    }

    Testing::ConsoleCapture console;
    std::optional<SubscriptionManager> manager{std::in_place};
    UpdateUtility utility;
    Host host;
    ModuleLibrary library{BuiltFile(L"bin\\Selmar.dll")};
    Testing::StartedPrograms started{library.handle()};
    HostedModule module{library, L"Selmar"};
};

TEST_F(SelmarTest, StartRewritesEveryKeyOfTheMapFromTheDatabase)
{
    manager->addProduct(L"KVX", kItalian);
    manager->addProduct(L"RQA", kFrench);
    const std::map<std::wstring, std::wstring> values = {
        {L"culture", L"fr-FR"}, {L"lcid", L"1036"}, {L"domain", L"fr.example"}, {L"lang", L"fr"}};
    for (const auto& [name, text] : values) {
        SetText(kFlagKey, name, L"not in the map");
        for (const std::wstring& key : kMapKeys)
            SetText(key, name, L"old");
    }
    Snapshot expected = SnapshotOf();
    for (const auto& [name, text] : values) {
        for (const std::wstring& key : kMapKeys)
            expected[key + L':' + name] = Text(text);
    }

    EXPECT_EQ(module.start(), MODULE_STATUS_SUCCESS);

    EXPECT_EQ(SnapshotOf(), expected);
    expectSwitchedTo(L"fr-FR");
    EXPECT_THAT(console.takeLines(),
                ElementsAre(L"subdb: culture = fr-FR lcid = 1036, domain = fr.example, lang = fr",
                            L"doHandleSubscriptionChanged fr-FR ...",
                            L"Failed on reading culture_sync_force from registry hr = 2 ",
                            L"updated " + kQueryParams + L"\\culture",
                            L"updating install snapshot \"C:\\Program Files\\Velcor\\Update\\qvupdutl.exe\" "
                            L"/switchculture  default \"fr-FR\""));
}

TEST_F(SelmarTest, RewritesTheValuesThatExistAndCreatesNone)
{
    manager->addProduct(L"RQA", kFrench);
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart);
        SetText(kMapKeys[2], L"lang", L"en");
        SetNumber(kMapKeys[3], L"lcid", 1033);
        SetText(kMapKeys[4], L"domain", std::wstring(259, L'x'));
        SetText(kMapKeys[5], L"domain", std::wstring(260, L'x'));
        Snapshot expected = SnapshotOf();
        expected[kQueryParams + L":culture"] = Text(atStart ? L"fr-FR" : L"de-DE");
        expected[kMapKeys[2] + L":lang"] = Text(atStart ? L"fr" : L"de");
        expected[kMapKeys[3] + L":lcid"] = Text(atStart ? L"1036" : L"1031");
        expected[kMapKeys[4] + L":domain"] = Text(atStart ? L"fr.example" : L"de.example");

        EXPECT_EQ(atStart ? module.start() : deliver(Update(L"de-DE", L"1")), MODULE_STATUS_SUCCESS);

        EXPECT_EQ(SnapshotOf(), expected);
        expectSwitchedTo(atStart ? L"fr-FR" : L"de-DE");
    }
}

TEST_F(SelmarTest, ACompleteUpdateWritesItsSkuAndLeavesEmptyValuesOut)
{
    SetText(kQueryParams, L"lcid", L"1033");
    manager->addProduct(L"RQA", kFrench);

    EXPECT_EQ(deliver(LR"({"applang":"de-DE\u0000cut","lcid":"","domain":"","lang":"","ocsku":"S2"})"),
              MODULE_STATUS_SUCCESS);

    expectSwitchedTo(L"de-DE");
    EXPECT_EQ(GetText(kQueryParams, L"ocsku"), L"S2");
    EXPECT_EQ(GetText(kQueryParams, L"lcid"), L"1033");
}

TEST_F(SelmarTest, AnyCultureReachesTheUtilityAsOneArgument)
{
    for (const auto& [culture, json] : {std::pair(LR"(a b" /c "d)", LR"(a b\" /c \"d)"),
                                        {LR"(a\b \\"c\)", LR"(a\\b \\\\\"c\\)"},
                                        {L"\u00E9\t%PATH% & x", L"\u00E9\\t%PATH% & x"}}) {
        SCOPED_TRACE(culture);
        manager->addProduct(L"RQA", {{L"applang", culture}, {L"lcid", L"1"}, {L"website", L"w"}, {L"lang", L"l"}});
        EXPECT_EQ(module.start(), MODULE_STATUS_SUCCESS);
        expectSwitchedTo(culture, json);

        SetText(kQueryParams, L"culture", L"en-US");
        EXPECT_EQ(deliver(Update(json)), MODULE_STATUS_SUCCESS);
        expectSwitchedTo(culture, json);
    }
}

TEST_F(SelmarTest, TheLastProductSuppliesAllOfAnIncompleteUpdate)
{
    manager->addProduct(L"RQA", kItalian);
    manager->addProduct(L"AAA", kFrench);
    ListProduct(L"ZZZ");
    const std::wstring payload = LR"({"applang":"de-DE","lcid":1031,"product_key":"SECRET"})";
    const std::wstring printed = LR"({"applang":"de-DE","lcid":1031,"product_key":""})";

    EXPECT_EQ(deliver(payload), MODULE_STATUS_SUCCESS);

    expectSwitchedTo(L"fr-FR");
    Lines lines = console.takeLines();
    lines.resize(10);
    EXPECT_EQ(lines, (Lines{L"wrong type of lcid property", L"no lcid in " + printed, L"can't find domain property",
                            L"no domain in " + printed, L"can't find lang property", L"no lang in " + printed,
                            L"can't find ocsku property", L"no sku in " + printed,
                            L"Failed on IQvSubMgr::GetSubInfo hr = 0, varRet.lVal = 1b59",
                            L"more then one culture detected"}));
}

TEST_F(SelmarTest, PayloadsThatChangeNothing)
{
    SetNumber(kFlagKey, L"culture_sync_force", 0);
    const Snapshot before = SnapshotOf();
    const std::tuple<std::wstring, MODULE_STATUS, Lines> cases[] = {
        {L"", MODULE_STATUS_SUCCESS, {L"empty payload no change in culture"}},
        {LR"({"product_key":"SECRET",%s)", MODULE_STATUS_UNSUCCESSFUL, {LR"(failed to parse {"product_key":"",%s)"}},
        {L"[1]", MODULE_STATUS_SUCCESS, {L"can't find applang property", L"no culture in [1]"}},
        {LR"({"applang":7,"product_key":"SECRET"})",
         MODULE_STATUS_SUCCESS,
         {L"wrong type of applang property", LR"(no culture in {"applang":7,"product_key":""})"}},
        {Update(L"EN-us"), MODULE_STATUS_SUCCESS, {L"doHandleSubscriptionChanged EN-us ...", L"No change in culture"}},
    };
    const auto deliverAll = [&] {
        for (const auto& [payload, status, lines] : cases) {
            SCOPED_TRACE(payload);
            EXPECT_EQ(deliver(payload), status);
            EXPECT_EQ(console.takeLines(), lines);
            expectNothingChangedSince(before);
        }
    };
    // The first round may leave what the process keeps for good.
    deliverAll();
    const size_t handles = Testing::OpenHandleCount();
    deliverAll();
    EXPECT_EQ(Testing::OpenHandleCount(), handles);
}

TEST_F(SelmarTest, OnlyAsciiLettersCompareWithoutCase)
{
    SetText(kQueryParams, L"culture", L"\u00E9");
    EXPECT_EQ(deliver(Update(L"\u00C9")), MODULE_STATUS_SUCCESS);
    expectSwitchedTo(L"\u00C9");
}

TEST_F(SelmarTest, TheForceFlagWorksOnceAndOnlyAsOne)
{
    SetNumber(kFlagKey, L"culture_sync_force", 1);
    EXPECT_EQ(deliver(Update(L"en-US")), MODULE_STATUS_SUCCESS);
    expectSwitchedTo(L"en-US");
    EXPECT_EQ(GetNumber(kFlagKey, L"culture_sync_force"), 0u);

    const Snapshot cleared = SnapshotOf();
    EXPECT_EQ(deliver(Update(L"en-US")), MODULE_STATUS_SUCCESS);
    SetNumber(kFlagKey, L"culture_sync_force", 2);
    EXPECT_EQ(deliver(Update(L"en-US")), MODULE_STATUS_SUCCESS);
    expectNothingChangedSince(cleared);

    // A flag that cannot be cleared still forces the change that it was read for.
    SetNumber(kFlagKey, L"culture_sync_force", 1);
    console.takeLines();
    {
        const ReadOnlyKey readOnly(kFlagKey);
        EXPECT_EQ(deliver(Update(L"en-US")), MODULE_STATUS_SUCCESS);
    }
    EXPECT_THAT(console.takeLines(), Contains(L"Failed on wtriting to culture_sync_force registry hr = 5 "));
    EXPECT_EQ(GetNumber(kFlagKey, L"culture_sync_force"), 1u);
    expectSwitchedTo(L"en-US");
}

TEST_F(SelmarTest, OnlyTheSuiteInCapitalsIsPassedOver)
{
    manager->addProduct(L"kvx", kFrench);
    EXPECT_EQ(module.start(), MODULE_STATUS_SUCCESS);
    expectSwitchedTo(L"fr-FR");
}

TEST_F(SelmarTest, AnEmptyCultureChangesNothingAndKeepsTheForceFlag)
{
    SetNumber(kFlagKey, L"culture_sync_force", 1);
    manager->addProduct(L"RQA", kFrench);
    manager->setProperty(L"RQA", L"applang", L"");
    const Snapshot before = SnapshotOf();

    EXPECT_EQ(module.start(), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(deliver(Update(L"")), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(deliver(LR"({"applang":"de-DE"})"), MODULE_STATUS_SUCCESS);
    expectNothingChangedSince(before);
}

TEST_F(SelmarTest, ADatabaseThatCannotBeReadChangesNothing)
{
    const auto expectRefused = [&](const std::wstring& line, size_t keptByCom = 0) {
        SCOPED_TRACE(line);
        const Snapshot before = SnapshotOf();
        const size_t handles = Testing::OpenHandleCount();
        EXPECT_EQ(module.start(), MODULE_STATUS_SUCCESS);
        EXPECT_THAT(console.takeLines(), Contains(line));
        EXPECT_EQ(Testing::OpenHandleCount(), handles + keptByCom);

        EXPECT_EQ(deliver(LR"({"applang":"de-DE"})"), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(Testing::OpenHandleCount(), handles + 2 * keptByCom);
        EXPECT_THAT(console.takeLines(),
                    testing::IsSupersetOf({line, L"can't read missing parameters form database"s}));
        expectNothingChangedSince(before);
    };

    // The first use of COM on a thread keeps some handles for good.
    module.start();
    deliver(LR"({"applang":"de-DE"})");
    console.takeLines();

    expectRefused(L"Failed QueryAppList 0");
    manager->addProduct(L"KVX", kFrench);
    expectRefused(L"Failed to get culture from products");
    {
        // Its access may be changed, and nothing else.
        const ReadOnlyKey unlisted(L"SOFTWARE\\Velcor\\KVX\\Settings\\ApplicationInfo", L"D:(A;;RCWD;;;WD)");
        expectRefused(L"Failed QueryAppList 5");
    }

    manager->addProduct(L"YLD", kFrench);
    for (const auto& [call, line] : {
             std::pair<const char*, const wchar_t*>(SubscriptionCall::kGetSubInfo,
                                                    L"Failed on IQvSubMgr::GetSubInfo hr = 80004005, varRet.lVal = 0"),
             {SubscriptionCall::kQuerySubInfo, L"Failed QueryInterface for IQvSubInfo 80004002"},
             {SubscriptionCall::kGetProperty, L"Failed on IQvSubMgr::GetProperty lang hr = 80004005 "},
         }) {
        Faults faults;
        faults.failEvery(call);
        expectRefused(line);
    }

    // A later product that is whole does not make up for it.
    manager->addProduct(L"RQA", kFrench);
    manager->removeProperty(L"RQA", L"website");
    expectRefused(L"Failed on IQvSubMgr::GetProperty website hr = 0 ");

    manager.reset();
    expectRefused(L"Failed on IQvSubMgr::QvCreateInstanceNoAuthhr = 80040154", 2 * HandlesKeptForAnUnknownClass());
}

// The store keeps text in the code page, and is read with room for 259 characters. A culture stored damaged or too long
// would never equal the next update's, and the same update would rewrite the map, start the utility and be announced
// again each time it came.
TEST_F(SelmarTest, ACultureThatTheStoreCannotGiveBackWholeIsNotTaken)
{
    SetNumber(kFlagKey, L"culture_sync_force", 1);
    const Snapshot before = SnapshotOf();
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\u0440\u0443-RU", L"value not representable in code page no change in culture"},
        {L"\uFF46\uFF52-FR", L"value not representable in code page no change in culture"},
        {std::wstring(260, L'x'), L"value too long no change in culture"},
    };
    for (const auto& [culture, line] : cases) {
        SCOPED_TRACE(line);
        for (int time = 0; time < 2; ++time) {
            EXPECT_EQ(deliver(Update(culture)), MODULE_STATUS_UNSUCCESSFUL);
            EXPECT_THAT(console.takeLines(), ElementsAre(testing::StartsWith(L"doHandleSubscriptionChanged "s), line));
            expectNothingChangedSince(before);
        }
    }

    // What the code page holds is taken, up to the longest culture that can be read.
    for (const std::wstring& culture : {L"de-\u00C9\u20AC"s, std::wstring(259, L'x')}) {
        EXPECT_EQ(deliver(Update(culture)), MODULE_STATUS_SUCCESS);
        expectSwitchedTo(culture);
    }
}

// Each of the other values stands alone, and is left out only where it would be written.
TEST_F(SelmarTest, AnotherValueThatTheStoreCannotGiveBackWholeIsLeftOut)
{
    const std::wstring tooLong(260, L'x');
    for (const wchar_t* name : {L"lcid", L"domain", L"lang"})
        SetText(kMapKeys[0], name, L"old");
    const std::wstring unfit = LR"({"applang":"en-US","lcid":"1031","domain":"\uFF02.example","lang":")" + tooLong +
                               LR"(","ocsku":"S\u0440"})";

    // Unchanged, the culture is all that counts.
    const Snapshot before = SnapshotOf();
    EXPECT_EQ(deliver(unfit), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(console.takeLines(),
              (Lines{L"doHandleSubscriptionChanged en-US ...",
                     L"Failed on reading culture_sync_force from registry hr = 2 ", L"No change in culture"}));
    expectNothingChangedSince(before);

    EXPECT_EQ(deliver(std::wstring(unfit).replace(unfit.find(L"en-US"), 5, L"de-DE")), MODULE_STATUS_SUCCESS);
    expectSwitchedTo(L"de-DE");
    EXPECT_THAT(console.takeLines(), Contains(L"ocsku value not representable in code page not written"));
    EXPECT_EQ(GetText(kQueryParams, L"ocsku"), std::nullopt);
    EXPECT_EQ(GetText(kMapKeys[0], L"lcid"), L"1031");
    EXPECT_EQ(GetText(kMapKeys[0], L"domain"), L"old");
    EXPECT_EQ(GetText(kMapKeys[0], L"lang"), L"old");

    // Whole, they are all written.
    EXPECT_EQ(deliver(LR"({"applang":"fr-FR","lcid":"1036","domain":"\u00E9.example","lang":")" +
                      std::wstring(259, L'x') + LR"(","ocsku":"S\u00E9"})"),
              MODULE_STATUS_SUCCESS);
    expectSwitchedTo(L"fr-FR");
    EXPECT_EQ(GetText(kQueryParams, L"ocsku"), L"S\u00E9");
    EXPECT_EQ(GetText(kMapKeys[0], L"lcid"), L"1036");
    EXPECT_EQ(GetText(kMapKeys[0], L"domain"), L"\u00E9.example");
    EXPECT_EQ(GetText(kMapKeys[0], L"lang"), std::wstring(259, L'x'));
}

TEST_F(SelmarTest, AStoredCultureThatCannotBeReadOrWrittenIsAFailure)
{
    const auto expectFailure = [&](const std::wstring& line) {
        SCOPED_TRACE(line);
        const size_t handles = Testing::OpenHandleCount();
        console.takeLines();
        EXPECT_EQ(deliver(Update(L"de-DE")), MODULE_STATUS_UNSUCCESSFUL);
        EXPECT_THAT(console.takeLines(), Contains(line));
        EXPECT_EQ(Testing::OpenHandleCount(), handles);
    };
    SetText(kMapKeys[2], L"culture", L"en-US");

    Snapshot before = SnapshotOf();
    {
        const ReadOnlyKey readOnly(kQueryParams);
        expectFailure(L"Failed on writing culture to registry hr = 5 ");
    }
    expectNothingChangedSince(before);

    SetNumber(kQueryParams, L"culture", 1033);
    before = SnapshotOf();
    expectFailure(L"Failed on reading culture from registry hr = 65e ");
    expectNothingChangedSince(before);

    DeleteValue(kQueryParams, L"culture");
    before = SnapshotOf();
    expectFailure(L"Failed on reading culture from registry hr = 2 ");
    expectNothingChangedSince(before);
}

TEST_F(SelmarTest, ASkuThatCannotBeWrittenEndsTheChange)
{
    SetText(kMapKeys[0], L"culture", L"en-US");
    const Testing::ImportPatch<decltype(RegSetValueExA)> refusal(library.handle(), L"advapi32.dll", "RegSetValueExA",
                                                                 RefuseTheSku);

    EXPECT_EQ(deliver(Update(L"de-DE")), MODULE_STATUS_UNSUCCESSFUL);

    EXPECT_THAT(console.takeLines(),
                ElementsAre(L"doHandleSubscriptionChanged de-DE ...",
                            L"Failed on reading culture_sync_force from registry hr = 2 ",
                            L"updated " + kQueryParams + L"\\culture", L"Failed on writing ocsku to registry hr = 5 "));
    EXPECT_EQ(GetText(kQueryParams, L"culture"), L"de-DE");
    EXPECT_EQ(GetText(kQueryParams, L"ocsku"), std::nullopt);
    EXPECT_EQ(GetText(kMapKeys[0], L"culture"), L"en-US");
    EXPECT_THAT(takeRuns(), IsEmpty());
    EXPECT_THAT(host.published(), IsEmpty());
}

TEST_F(SelmarTest, AnnouncesTheChangeWhenTheUtilityCannotBeStarted)
{
    const std::wstring folder = L"C:\\" + std::wstring(126, L'f');
    InstallFile(StagedFile(L"qvupdutl.exe"), folder + L'f');
    UpdateUtility inLongestFolder(folder);
    EXPECT_EQ(deliver(Update(L"de-DE")), MODULE_STATUS_SUCCESS);
    expectSwitchedTo(L"de-DE");

    const std::wstring unreadable = L"Failed on reading Install Dir from registry hr = ";
    const std::pair<RegistryValue, std::wstring> cases[] = {
        {Text(folder + L'f'), unreadable + L"ea "},
        {Text(L""), unreadable + L"0 "},
        {{REG_BINARY, Text(folder).bytes}, unreadable + L"65e "},
        {{REG_EXPAND_SZ, Text(folder).bytes}, unreadable + L"65e "},
        {Text(L"C:\\Windows"), L"Failed to launch qvupdutl.exe 0x2"},
    };
    for (const auto& [installDir, line] : cases) {
        SCOPED_TRACE(line);
        SetText(kQueryParams, L"culture", L"en-US");
        SetValue(kInstallSettings, L"Install Dir", installDir);
        EXPECT_EQ(deliver(Update(L"de-DE")), MODULE_STATUS_SUCCESS);
        EXPECT_THAT(console.takeLines(), Contains(line));
        EXPECT_THAT(takeRuns(), IsEmpty());
        expectAnnounced(L"de-DE");
    }
}

TEST_F(SelmarTest, PrintsWhatTheBusRefuses)
{
    Faults faults;
    faults.failEvery("Tarnel::publish");
    EXPECT_EQ(deliver(Update(L"de-DE")), MODULE_STATUS_SUCCESS);
    const Lines lines = console.takeLines();
    EXPECT_THAT(lines, Contains(testing::StartsWith(
                           L"Subscription Event Handler failed to publish Core.TaviEnrollment.Enroll, error: -"s)));
    EXPECT_THAT(lines, Contains(L"failed to publish: PNV.CultureChanged"));

    HostedModule second(library, L"Selmar");
    ASSERT_EQ(second.create(), MODULE_STATUS_SUCCESS);
    faults.failEvery("Tarnel::subscribe");
    EXPECT_NE(second.initialize(), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(console.takeLines(), ElementsAre(testing::StartsWith(
                                         L"BaseModule::subscribe Core.Subscription.SubscriptionUpdated. Error: 0x8"s)));
}

TEST_F(SelmarTest, HoldsNothingMoreAfterAChange)
{
    host.setRecording(false);
    const auto changeTwice = [&] {
        SetText(kQueryParams, L"culture", L"en-US");
        module.start();
        SetText(kQueryParams, L"culture", L"en-US");
        deliver(LR"({"applang":"de-DE"})");
        SetNumber(kFlagKey, L"culture_sync_force", 1);
        deliver(Update(L"fr-FR"));
        deliver(Update(L"fr-FR"));
        deliver(L"not JSON");
        EXPECT_EQ(takeRuns().size(), 3u);
    };
    manager->addProduct(L"RQA", kFrench);
    ListProduct(L"ZZZ");
    changeTwice();

    const size_t handles = Testing::OpenHandleCount();
    const size_t heap = Testing::HeapBytesInUse();
    changeTwice();
    EXPECT_EQ(Testing::HeapBytesInUse(), heap);
    EXPECT_EQ(Testing::OpenHandleCount(), handles);
}

TEST(SelmarLog, TellsOfTheStartAndOfEachValueOfTheMap)
{
    EnableFileLog();
    SetText(kQueryParams, L"culture", L"en-US");
    SetText(kSuiteKey + L"oeminfo\\substitute", L"lang", L"en");
    SetText(kSuiteKey + L"qpt\\pellix", L"lang", L"en");
    {
        const ReadOnlyKey readOnly(kSuiteKey + L"qpt\\pellix");
        const Testing::ConsoleCapture console;
        Host host;
        const ModuleLibrary library(BuiltFile(L"bin\\Selmar.dll"));
        HostedModule module(library, L"Selmar");
        ASSERT_EQ(module.launch(), MODULE_STATUS_SUCCESS);
        host.deliver(L"Core.Subscription.SubscriptionUpdated", Update(L"de-DE"));
    }

    const std::wstring log = ReadFileLog();
    const struct {
        std::wstring text;
        size_t count;
        // How the line tells its level, its source and its function.
        std::wstring fields[3];
    } cases[] = {
        {L"Initializing module", 1, {L"(Normal)", L"SelmarImpl:", L" Quenra::SelmarImpl::initialize()]"}},
        {L"Start module", 1, {L"(Normal)", L"SelmarImpl:", L" Quenra::SelmarImpl::start()]"}},
        {L"updateCultureSettings culture=de-DE lcid=1031 domain=de.example lang=de",
         1,
         {L"(Information)", L"CultureMapUpdate:", L" updateCultureSettings()]"}},
        {L"updated software\\velcor\\oeminfo\\substitute\\lang",
         3,
         {L"(Information)", L"CultureMapUpdate:", L" updateRegIfExists()]"}},
        {L"Failed on reading culture from registry software\\velcor\\qpt\\pellix/lcid hr = 2 ",
         1,
         {L"(Information)", L"CultureMapUpdate:", L" updateRegIfExists()]"}},
        {L"Failed on writing to registry  software\\velcor\\qpt\\pellix/lang hr = 5 ",
         1,
         {L"(Information)", L"CultureMapUpdate:", L" updateRegIfExists()]"}},
        {L"Failed on reading culture from registry ",
         19 * 4 - 5,
         {L"(Information)", L"CultureMapUpdate:", L" updateRegIfExists()]"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        size_t count = 0;
        for (size_t at = log.find(test.text); at != log.npos; at = log.find(test.text, at + 1)) {
            ++count;
            const size_t start = log.rfind(L'\n', at) + 1;
            const std::wstring line = log.substr(start, at - start);
            for (const std::wstring& field : test.fields)
                EXPECT_NE(line.find(field), line.npos) << line;
        }
        EXPECT_EQ(count, test.count);
    }
}

// A culture that a message brings cannot forge a line of the log or of the console.
TEST(SelmarLog, AValueCannotBeginALineOfItsOwn)
{
    EnableFileLog();
    SetText(kQueryParams, L"culture", L"en-US");
    const std::wstring forged = L"01/01/2030 01:01:01 AM$ -- (Error)$ forged";
    Lines printed;
    {
        Testing::ConsoleCapture console;
        Host host;
        const ModuleLibrary library(BuiltFile(L"bin\\Selmar.dll"));
        HostedModule module(library, L"Selmar");
        ASSERT_EQ(module.launch(), MODULE_STATUS_SUCCESS);
        host.deliver(L"Core.Subscription.SubscriptionUpdated", Update(L"de-DE\\r\\n" + forged));
        printed = console.takeLines();
    }

    const std::wstring escaped = L"de-DE\\r\\n" + forged;
    EXPECT_THAT(printed, Contains(L"doHandleSubscriptionChanged " + escaped + L" ..."));
    const std::wstring log = ReadFileLog();
    EXPECT_THAT(log, testing::HasSubstr(L"updateCultureSettings culture=" + escaped + L" lcid=1031"));
    for (const std::wstring& line : printed)
        EXPECT_FALSE(line.starts_with(L"01/01/2030")) << line;
    for (size_t start = 0, end = 0; start < log.size(); start = end + 1) {
        end = std::min(log.find(L'\n', start), log.size());
        EXPECT_NE(log.substr(start, 10), L"01/01/2030") << log.substr(start, end - start);
    }
    EXPECT_EQ(GetText(kQueryParams, L"culture"), L"de-DE\r\n" + forged);
}

} // namespace
