#include "DataGatherer/DataGatherer.h"

#include "foundation/win/Com.h"
#include "tests/DataGatherer/Installation.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

namespace {

using namespace Quillet;
using namespace Standin;
using namespace Testing;
using namespace testing;

DataGatherer MakeGatherer()
{
    return {std::make_shared<QvRegAPI>(), std::make_shared<QvUtilAPI>()};
}

class Gathering : public Test, protected Installation {
protected:
    FlatMap gather(const std::vector<std::wstring>& keys)
    {
        log.clear();
        FlatMap record{{L"stale", L"x"}};
        EXPECT_EQ(MakeGatherer().execute(keys, record), 0);
        return record;
    }

    std::wstring valueOf(const std::wstring& key) { return gather({key}).at(key); }

    Faltrix::ComInitScope apartment{COINIT_MULTITHREADED};
    LogCapture log;
};

TEST_F(Gathering, SomeKeysComeOnlyWithOthers)
{
    const FlatMap unfilled{{L"hardware_id", L""}, {L"os_ver", L""}, {L"client_id", L""}, {L"PKG_ID", L""}};
    EXPECT_EQ(gather({L"hardware_id", L"os_ver", L"client_id", L"PKG_ID"}), unfilled);
    EXPECT_EQ(gather({L"os_type"}), (FlatMap{{L"os_type", L"windows"}, {L"os_ver", L"10.0.0.64"}}));
    EXPECT_EQ(gather({L"cohort_id"}), (FlatMap{{L"cohort_id", L"7"}, {L"cohort_name", L"Spring, wave: 2"}}));
}

TEST_F(Gathering, AsksAboutTheFirstProductThatIsNotPassedOver)
{
    subscriptions->addProduct(L"AAA", {{L"affid", L"AAA"}});
    EXPECT_EQ(valueOf(L"aff_id"), L"105");

    subscriptions->removeProduct(kProduct);
    subscriptions->removeProduct(L"AAA");
    for (const wchar_t* product : {L"kvx", L"Wkj", L"DQR"})
        subscriptions->addProduct(product, {{L"affid", product}});
    EXPECT_EQ(valueOf(L"aff_id"), L"");
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"Failed to get random installed app to do querys against SubMgr with"));

    subscriptions->addProduct(L"ZZZ", {{L"affid", L"ZZZ"}});
    EXPECT_EQ(valueOf(L"aff_id"), L"ZZZ");
}

TEST_F(Gathering, OnlyAOneCountsAsTrue)
{
    subscriptions->setProperty(kProduct, L"trial", L"true");
    SetNumber(kTransactionKey, L"enable", 2);
    EXPECT_EQ(gather({L"is_trial", L"is_ipt"}), (FlatMap{{L"is_trial", L"false"}, {L"is_ipt", L"false"}}));
}

TEST_F(Gathering, APropertyThatCannotBeReadTakesItsDefault)
{
    subscriptions->removeProperty(kProduct, L"trial");
    subscriptions->setNumberProperty(kProduct, L"package_id", 5);
    EXPECT_EQ(gather({L"pkg_id", L"is_trial"}), (FlatMap{{L"is_trial", L"false"}, {L"pkg_id", L""}}));
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(LR"(Failed to get property "trial" from SubMgr)", L"Defaulting to 'false' for 'is_trial'",
                            LR"(Failed to get property "package_id" from SubMgr)",
                            L"Defaulting to empty for 'pkg_id'"));
}

TEST_F(Gathering, TheLanguageAndTheEulaDateHaveASecondSource)
{
    SetText(kQueryParams, L"culture", L"");
    EXPECT_EQ(valueOf(L"lang_id"), L"de-de");
    DeleteValue(kQueryParams, L"culture");
    EXPECT_EQ(valueOf(L"lang_id"), L"de-de");

    SetText(L"SOFTWARE\\Velcor\\OemInfo\\Activation\\Tapstart\\QueryParams", L"EulaDt", L"partner");
    SetText(kQueryParams, L"EulaDt", L"");
    EXPECT_EQ(valueOf(L"eula_accept_date"), L"");
    DeleteValue(kQueryParams, L"EulaDt");
    EXPECT_EQ(valueOf(L"eula_accept_date"), L"partner");
}

TEST_F(Gathering, ARegistryValueOfAnotherTypeOrSizeIsUnreadable)
{
    const std::string one("\1\0\0\0", 4);
    for (const RegistryValue& value : {RegistryValue{REG_BINARY, one}, {REG_SZ, one}, {REG_DWORD, "\1"}}) {
        SetValue(kTransactionKey, L"enable", value);
        EXPECT_EQ(valueOf(L"is_ipt"), L"");
    }

    const std::string text("A\0\0\0", 4);
    for (const RegistryValue& value :
         {RegistryValue{REG_DWORD, text}, {REG_BINARY, text}, {REG_EXPAND_SZ, text}, {REG_SZ, std::string(522, 'A')}}) {
        SetValue(kSubstitute, L"build", value);
        EXPECT_EQ(valueOf(L"kvx_build_version"), L"");
        EXPECT_THAT(
            log.texts(LOG_ERROR),
            IsSupersetOf({L"Failed to query key registry value from build",
                          LR"(Failed to get KVX build from registry: SOFTWARE\Velcor\KVX\AppInfo\Substitute\build)"}));
    }

    SetText(kSubstitute, L"build", std::wstring(259, L'7'));
    EXPECT_EQ(valueOf(L"kvx_build_version"), std::wstring(259, L'7'));
}

TEST_F(Gathering, ReadsTheCohortEntry)
{
    const std::wstring noOld = LR"(JSON Message improperly formatted: No "old" field detected. )";
    const std::wstring noNew = LR"(JSON Message improperly formatted: No "new" field detected. )";
    const std::wstring noField =
        L"Cohort data is not properly formatted: Documengt is not aa object or couldnot find fields new/old.";
    const std::wstring noText =
        L"Cohort data is not properly formatted: it is not a string or string is empty, nothing to parse, returning.";
    const std::wstring failed = L"Failed to parse svc data responce for cohort.";
    const struct {
        std::wstring entry, id, name;
        std::vector<std::wstring> errors;
    } cases[] = {
        {LR"({"new":"{\"id\":\"7\",\"name\":\"A\"}"})", L"7", L"A", {noOld}},
        {LR"({"new":"{\"id\":\"7\"}","old":"{\"id\":\"6\"}"})", L"6", L"", {}},
        {LR"({"old":"{\"id\":8,\"name\":\"cut, here\"}"})", L"8", L"cut", {}},
        {LR"({"old":"{}"})", L"", L"", {L"Failed to parse out cohort data.", failed}},
        {LR"({"old":"","new":"{\"id\":\"7\"}"})", L"", L"", {noText, failed}},
        {LR"({"old":{"id":"7"}})", L"", L"", {noText, failed}},
        {L"{}", L"", L"", {noOld, noNew, noField, failed}},
        {L"[]", L"", L"", {noField, failed}},
        {std::wstring(200'000, L'['), L"", L"", {L"Unable to parse JSON message", failed}},
    };
    for (const auto& [entry, id, name, errors] : cases) {
        SCOPED_TRACE(PrintToString(entry.substr(0, 60)));
        platform->setCohortEntry(entry);
        EXPECT_EQ(gather({L"cohort_name"}), (FlatMap{{L"cohort_id", id}, {L"cohort_name", name}}));
        EXPECT_EQ(log.texts(LOG_ERROR), errors);
    }
}

class Sku : public Test, protected Installation {
protected:
    Sku() { DeleteValue(kQueryParams, L"ocsku"); }

    std::wstring find()
    {
        log.clear();
        std::wstring sku = L"unchanged";
        MakeGatherer()._getSubscriptionSKUData(sku);
        return sku;
    }

    LogCapture log;
};

TEST_F(Sku, TheSecondFileCountsWhenTheFirstHasNoValue)
{
    WritePartnerIni(L"KVX", "[1033_terms_2]\r\nsku=second\r\n");
    const std::string section = "[1033_terms_2]\r\nsku=";
    const std::pair<std::string, std::wstring> cases[] = {
        {section + "DEADBEEF1\r\n", L"DEADBEEF1"},
        {section + std::string(259, '5') + "\r\n", std::wstring(259, L'5')},
        {section + "DEADBEEF\r\n", L"second"},
        {section + "\r\n", L"second"},
        {"[1033_terms_3]\r\nsku=first\r\n", L"second"},
    };
    for (const auto& [first, expected] : cases) {
        WritePartnerIni(L"Allyframe", first);
        EXPECT_EQ(find(), expected) << first;
        EXPECT_THAT(log.texts(LOG_ERROR), Not(Contains(StartsWith(L"Ignoring sku"))));
    }
}

// One longer than the read takes would be cut, and a cut SKU would be recorded and sent for good.
TEST_F(Sku, AValueThatIsTooLongToBeReadWholeIsNoSku)
{
    SetText(kQueryParams, L"ocsku", L"");
    SetText(kAllyframeOemKey, L"buildkey", L"B1");
    const std::wstring tooLong = L"Ignoring sku that is too long to be read whole from C:\\Program Files\\Velcor\\";
    for (const size_t length : {260, 300}) {
        SCOPED_TRACE(length);
        WritePartnerIni(L"Allyframe", "[1033_terms_2]\r\nsku=" + std::string(length, '5') + "\r\n");
        WritePartnerIni(L"KVX", "[1033_terms_2]\r\nsku=second\r\n");
        EXPECT_EQ(find(), L"second");
        EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(tooLong + L"Allyframe\\oeminfo\\B1\\ZYLTA.ini"));

        WritePartnerIni(L"KVX", "[1033_terms_2]\r\nsku=" + std::string(length, '6') + "\r\n");
        EXPECT_EQ(find(), L"unchanged");
        EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(tooLong + L"Allyframe\\oeminfo\\B1\\ZYLTA.ini",
                                                      tooLong + L"KVX\\oeminfo\\B1\\ZYLTA.ini", L"Failed to sku",
                                                      L"Defaulting to empty SKU value"));
    }
}

TEST_F(Sku, ThePartnersBuildKeyComesFirstAndEmptySectionPartsWillDo)
{
    SetText(kQueryParams, L"ocsku", L"");
    SetText(kAllyframeOemKey, L"buildkey", L"B1");
    SetText(kCoreOemKey, L"buildkey", L"other");
    SetText(kSubstitute, L"lcid", L"");
    SetText(kPartnerTermsKey, L"terms", L"");
    WritePartnerIni(L"KVX", "[_terms_]\r\nsku=77\r\n");
    EXPECT_EQ(find(), L"77");
    EXPECT_THAT(log.texts(), ElementsAre(L"Failed to get sku value from registry, trying ZYLTA.ini",
                                         L"strSection = _terms_ ( + _terms_ + )"));
}

TEST_F(Sku, EachMissingPieceLeavesTheSkuAsItWas)
{
    const auto expectDefaultAfter = [&](const wchar_t* line) {
        EXPECT_EQ(find(), L"unchanged");
        const auto errors = log.texts(LOG_ERROR);
        ASSERT_GE(errors.size(), 2u);
        EXPECT_THAT(std::vector(errors.end() - 2, errors.end()), ElementsAre(line, L"Defaulting to empty SKU value"));
    };

    expectDefaultAfter(L"Failed to sku");
    DeleteValue(kPartnerTermsKey, L"terms");
    expectDefaultAfter(L"Failed to open/query terms registry value");
    SetNumber(kSubstitute, L"lcid", 1033);
    expectDefaultAfter(L"Failed to open/query lcid registry value");
    DeleteKey(kCoreOemKey);
    expectDefaultAfter(L"Failed to obtain build key");
}

TEST_F(Sku, ABuildKeyCannotLeadOutOfItsFolder)
{
    WritePartnerIni(L"KVX", "[1033_terms_2]\r\nsku=inside\r\n");
    WriteFileBytes(ProductFolder(L"KVX") + L"\\ZYLTA.ini", "[1033_terms_2]\r\nsku=outside\r\n");
    for (const wchar_t* buildKey : {L"..", L"B1\\..\\..", L"B1/../..", L".. "}) {
        SetText(kAllyframeOemKey, L"buildkey", buildKey);
        EXPECT_EQ(find(), L"inside") << PrintToString(buildKey);
    }

    WriteFileBytes(ProductFolder(L"KVX") + L"\\oeminfo\\a..b\\c\\ZYLTA.ini", "[1033_terms_2]\r\nsku=nested\r\n");
    SetText(kAllyframeOemKey, L"buildkey", L"a..b\\c");
    EXPECT_EQ(find(), L"nested");
}

} // namespace
