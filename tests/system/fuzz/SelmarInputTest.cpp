// Bad subscription updates for Selmar.dll.
#include "standins/machine/Registry.h"
#include "standins/qvupdutl/UpdateUtility.h"
#include "tests/support/StartedPrograms.h"
#include "tests/system/fuzz/ModuleInputTest.h"

namespace Testing {
namespace {

using namespace testing;
using Reference::Members;

const std::wstring kUpdate = LR"({"applang":"de-DE","lcid":"1031",)" + kPlantedMember +
                             LR"(,"domain":"de.example","lang":"de","ocsku":"SKU-1"})";
const std::wstring kGoodUpdate = LR"({"applang":"pt-BR","lcid":"1046","domain":"br.example","lang":"pt","ocsku":"S2"})";

// Under the names of their registry values.
const Members kInstalled = {
    {L"culture", L"en-US"}, {L"lcid", L"1033"}, {L"domain", L"us.example"}, {L"lang", L"en"}, {L"ocsku", L"S0"}};
const Members kInDatabase = {{L"culture", L"fr-FR"}, {L"lcid", L"1036"}, {L"domain", L"fr.example"}, {L"lang", L"fr"}};

constexpr size_t kLongestReadableValue = 259;

class SelmarInput : public ModuleInputTest {
protected:
    SelmarInput() : ModuleInputTest(L"Selmar") {}

    void SetUp() override
    {
        ModuleInputTest::SetUp();
        subscriptions.addProduct(
            L"RQA", {{L"applang", L"fr-FR"}, {L"lcid", L"1036"}, {L"website", L"fr.example"}, {L"lang", L"fr"}});
    }

    void reinstall()
    {
        stored = kInstalled;
        for (const auto& [name, text] : stored)
            Standin::SetText(kQueryParamsKey, name, text);
    }

    std::string judge(const std::wstring& input)
    {
        const Handled handled = deliver(kSubscriptionUpdated, input);
        const std::string outcome = check(Reference::CutAtNul(input), handled);
        for (const auto& [name, text] : stored)
            EXPECT_EQ(Standin::GetText(kQueryParamsKey, name), text) << name;
        return outcome;
    }

    const Judge judgeWithFollower =
        FollowedBy(kGoodUpdate, "changed", std::bind_front(&SelmarInput::judge, this), [this] { reinstall(); });
    // What the registry should hold, and the cultures that the utility should have been started with.
    Members stored;
    Texts switches;

private:
    std::string check(const std::wstring& payload, const Handled& handled)
    {
        const auto refused = [&](const char* outcome, MODULE_STATUS status, const wchar_t* line) {
            EXPECT_THAT(handled, FieldsAre(status, IsEmpty(), HasSubstr(line)));
            return outcome;
        };
        if (payload.empty())
            return refused("empty", MODULE_STATUS_SUCCESS, L"empty payload no change in culture");
        const std::optional<Reference::Json> root = Reference::Parse(payload);
        if (!root)
            return refused("not JSON", MODULE_STATUS_UNSUCCESSFUL, L"failed to parse ");
        if (!(*root)[L"applang"].text())
            return refused("no culture", MODULE_STATUS_SUCCESS, L"no culture in ");

        Members values;
        bool complete = true;
        for (const auto& [name, unused] : kInstalled) {
            const std::optional<std::wstring> text = (*root)[name == L"culture" ? L"applang" : name].text();
            values[name] = text.value_or(L"");
            complete &= text.has_value();
        }
        for (const auto& [name, text] : complete ? Members() : kInDatabase)
            values[name] = text;

        const std::wstring& culture = values[L"culture"];
        if (culture.empty())
            return refused("empty culture", MODULE_STATUS_SUCCESS, L"empty culture no change in culture");
        // Only the culture stops the change: a value that the store would not give back whole is left out.
        if (const std::optional<std::wstring> unfit = UnfitAs(L"culture", culture))
            return refused(unfit->starts_with(L"value too long") ? "too long" : "not in code page",
                           MODULE_STATUS_UNSUCCESSFUL, unfit->c_str());
        if (_wcsicmp(culture.c_str(), stored[L"culture"].c_str()) == 0)
            return refused("unchanged", MODULE_STATUS_SUCCESS, L"No change in culture");

        const bool leftOut = expectChange(values, handled);
        return !complete ? "completed from the database" : leftOut ? "changed without a value" : "changed";
    }

    // Nothing when the store would give the value back whole, where it is written; else the line that says why it is
    // not. The SKU is written only when it has more than one character, and nothing here reads it back.
    static std::optional<std::wstring> UnfitAs(const std::wstring& name, const std::wstring& text)
    {
        const std::wstring outcome = name == L"culture" ? L" no change in culture" : L" not written";
        const std::wstring subject = name == L"culture" ? L"" : name + L' ';
        if (name == L"ocsku" && text.size() <= 1)
            return std::nullopt;
        if (name != L"ocsku" && text.size() > kLongestReadableValue)
            return subject + L"value too long" + outcome;
        if (AsStored(text) != text)
            return subject + L"value not representable in code page" + outcome;
        return std::nullopt;
    }

    // Whether a value was left out.
    bool expectChange(const Members& values, const Handled& handled)
    {
        const std::wstring& culture = values.at(L"culture");
        const std::wstring payload = L" {\"culture\":" + Reference::Quoted(culture) + L'}';
        EXPECT_EQ(handled.status, MODULE_STATUS_SUCCESS);
        EXPECT_THAT(handled.published,
                    ElementsAre(L"Core.TaviEnrollment.Enroll" + payload, L"PNV.CultureChanged" + payload));
        EXPECT_THAT(handled.lines, HasSubstr(L"updateCultureSettings culture=" + AsLogged(culture) + L" lcid="));
        bool leftOut = false;
        for (const auto& [name, text] : values) {
            if (const std::optional<std::wstring> unfit = UnfitAs(name, text)) {
                EXPECT_THAT(handled.lines, HasSubstr(*unfit));
                leftOut = true;
            } else if (text.size() > (name == L"ocsku" ? 1 : 0)) {
                stored[name] = text;
            }
        }
        switches.push_back(culture);
        return leftOut;
    }
};

// The utility is not installed here: starting a program takes far longer than handling a message.
TEST_F(SelmarInput, MutatedUpdates)
{
    const std::wstring sameCulture =
        LR"({ "applang" : "EN-us", "lcid":"1", "domain":"d", "lang":"l", "ocsku":"S", "n":[1.5,{"a":null}], )" +
        kPlantedMember + L" }";
    RunMutations({JsonCorpus({kUpdate, kUpdate, sameCulture}),
                  70,
                  {"not JSON", "no culture", "unchanged", "changed", "completed from the database"}},
                 judgeWithFollower);
}

TEST_F(SelmarInput, ExtremeUpdates)
{
    RunExtremes(kUpdate, {L"de-DE", kPlantedKey}, judgeWithFollower);
}

TEST_F(SelmarInput, AValueThatCouldNotBeReadBackIsNotStored)
{
    const auto withValue = [&](const std::wstring& value, const std::wstring& replacement) {
        return std::wstring(kUpdate).replace(kUpdate.find(value + L'"'), value.size(), replacement);
    };
    for (const std::wstring value : {L"de-DE", L"1031", L"de.example", L"de", L"SKU-1"}) {
        SCOPED_TRACE(Message() << value);
        const bool culture = value == L"de-DE";
        EXPECT_EQ(judgeWithFollower(withValue(value, std::wstring(kLongestReadableValue, L'x'))), "changed");
        // Nothing reads the SKU back here, and its readers take one that is too long as absent.
        EXPECT_EQ(judgeWithFollower(withValue(value, std::wstring(kLongestReadableValue + 1, L'x'))),
                  culture             ? "too long"
                  : value == L"SKU-1" ? "changed"
                                      : "changed without a value");
        EXPECT_EQ(judgeWithFollower(withValue(value, L"\u0440\u0443-\u00E9")),
                  culture ? "not in code page" : "changed without a value");
        EXPECT_EQ(judgeWithFollower(withValue(value, L"\u00E9\u20AC")), "changed");
    }
    EXPECT_EQ(judgeWithFollower(withValue(L"SKU-1", L"\u0440")), "changed");

    // Unfit values change nothing when the culture is unchanged, and stop nothing when it is new.
    const std::wstring unfit = LR"({"applang":"en-US","lcid":"1031","domain":"\uFF02.example","lang":")" +
                               std::wstring(kLongestReadableValue + 1, L'x') + LR"(","ocsku":"S\u0440"})";
    EXPECT_EQ(judgeWithFollower(unfit), "unchanged");
    EXPECT_EQ(judgeWithFollower(std::wstring(unfit).replace(unfit.find(L"en-US"), 5, L"de-DE")),
              "changed without a value");
}

TEST_F(SelmarInput, AnyCultureReachesTheUtilityAsOneArgument)
{
    const Corpus cultures = {{L"de-DE", L"a b\" /uninstall \"c", L"\\\\\"x\\", L"\"\" \t"},
                             {L"\"", L"\\", L"\\\"", L" ", L"\t", L"\n", L"%PATH%", L"&|<>^*", L"\xD800", L"\xFF02"}};
    Standin::UpdateUtility utility;
    const StartedPrograms started(image());
    RunMutations({cultures, 8, {"changed"}}, [&](const std::wstring& culture) {
        reinstall();
        switches.clear();
        const std::string outcome =
            judge(L"{\"applang\":" + Reference::Quoted(culture) + LR"(,"lcid":"","domain":"","lang":"","ocsku":""})");

        std::vector<Texts> runs;
        for (const std::wstring& argument : switches)
            runs.push_back({L"/switchculture", L"default", argument});
        EXPECT_TRUE(started.waitForAll());
        EXPECT_EQ(utility.takeRuns(), runs);
        return outcome;
    });
}

} // namespace
} // namespace Testing
