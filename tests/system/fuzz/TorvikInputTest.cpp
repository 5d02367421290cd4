// Bad messages and bad replies of the look-up service for Torvik.dll.
#include "foundation/text/Convert.h"
#include "standins/lookup/LookupService.h"
#include "standins/machine/Registry.h"
#include "standins/qvutil/QvUtil.h"
#include "tests/system/fuzz/ModuleInputTest.h"

namespace Testing {
namespace {

using namespace testing;
using Standin::Delivery;
using Type = Reference::Json::Type;

constexpr wchar_t kChange[] = L"KVX.Culture.Change";
constexpr wchar_t kLookUp[] = L"KVX.Culture.LookUp";
constexpr wchar_t kRecordedValue[] = L"culture_lookup";
constexpr size_t kLongestReply = 1 << 20;
constexpr size_t kLongestReadableValue = 259;

const std::wstring kChangeRequest =
    LR"({"culture":"de-DE","lcid":"1031",)" + kPlantedMember + LR"(,"domain":"de.example","lang":"de","sku":"S1"})";
const std::wstring kReply =
    LR"({"SkuInfo":{"Sku":"S1"},"CultureInfo":{"Code":"de-DE","Lcid":1031,"Language":"de","Domain":"de.example"},)" +
    kPlantedMember + LR"(,"SwapCultureSku":true,"Status":"Success","StatusCode":200,"BusinessRules":[{"Code":"R"},1]})";

// From the culture, the LCID, the domain, the language and the SKU.
std::wstring Provision(const Texts& values)
{
    std::wstring text = LR"(Core.Subscription.ChangeSubscriptionState { "provision_list":[{"app_code":"rqa;")"
                        LR"(,"appid" : "11;")";
    for (size_t next = 0; const std::wstring name : {L"applang", L"lcid", L"website", L"lang", L"ocsku"})
        text += L",\"" + name + L"\" : " + Reference::Quoted(values.at(next++));
    return text + L"}] }";
}

class TorvikInput : public ModuleInputTest {
protected:
    TorvikInput() : ModuleInputTest(L"Torvik")
    {
        Standin::InstallQvUtil();
        Standin::SetNumber(kSuiteKey + L"\\Settings", L"DisableCultureLookup", 1);
        Standin::SetText(kQueryParamsKey, L"ocsku", L"S0");
        subscriptions.addProduct(L"RQA", {{L"appid", L"11"}, {L"app_code", L"rqa"}});
    }

    // It is taken away, or there would be no further look-up.
    static std::optional<std::wstring> TakeRecorded()
    {
        std::optional<std::wstring> culture = Standin::GetText(kSuiteKey, kRecordedValue);
        Standin::DeleteValue(kSuiteKey, kRecordedValue);
        return culture;
    }

    static const char* Refused(const Handled& handled, const char* outcome, const std::wstring& line,
                               MODULE_STATUS status = MODULE_STATUS_UNSUCCESSFUL)
    {
        EXPECT_THAT(handled, FieldsAre(status, IsEmpty(), HasSubstr(line)));
        EXPECT_EQ(TakeRecorded(), std::nullopt);
        return outcome;
    }

    // Nothing when the registry would give back each value as it is; else the line that names the first that it would
    // not. The values come in the order of a change request's members.
    static std::optional<std::wstring> Unrecordable(const Texts& values)
    {
        constexpr const wchar_t* kNames[] = {L"culture", L"lcid", L"domain", L"lang", L"sku"};
        for (size_t index = 0; index < values.size(); ++index) {
            if (values[index].size() > kLongestReadableValue)
                return std::wstring(L"value too long for ") + kNames[index];
            if (AsStored(values[index]) != values[index])
                return std::wstring(L"value not representable in code page for ") + kNames[index];
        }
        return std::nullopt;
    }

    static const char* Published(const Handled& handled, const Texts& values)
    {
        EXPECT_THAT(handled, FieldsAre(MODULE_STATUS_SUCCESS, ElementsAre(Provision(values)),
                                       HasSubstr(L"ChangeSubscriptionState successfully!")));
        EXPECT_EQ(TakeRecorded(), values[0]);
        return "published";
    }

    Handled lookUp(const Standin::HttpReply& reply, const std::wstring& payload = L"")
    {
        service_.clearRequests();
        service_.scriptAlways(reply);
        return deliver(kLookUp, payload, payload + AsUnits(*reply.body));
    }

    // What the message carries must change nothing.
    std::string ignorePayload(const std::wstring& payload)
    {
        EXPECT_THAT(deliver(L"Core.Subscription.SubscriptionState", payload),
                    FieldsAre(MODULE_STATUS_SUCCESS, IsEmpty(), HasSubstr(L"received message ")));
        return Published(lookUp({.body = AsBytes(kReply)}, payload), kGerman);
    }

    std::string receiveBody(const std::wstring& input)
    {
        constexpr Delivery kDeliveries[] = {Delivery::Plain, Delivery::Chunked, Delivery::Gzip};
        const std::string body = AsBytes(input);
        const Handled handled = lookUp({.body = body, .delivery = kDeliveries[body.size() % std::size(kDeliveries)]});
        if (body.size() > kLongestReply)
            return Refused(handled, "too long", L"Failed to read response data");
        const auto root = Reference::Parse(Reference::CutAtNul(Faltrix::ToWide(body, CP_ACP)));
        if (!root || root->type != Type::Object)
            return Refused(handled, "not JSON", L"failed to parse ");
        if ((*root)[L"Status"].text() != L"Success" || (*root)[L"StatusCode"].integer != 200)
            return Refused(handled, "no success", L"query failed status = ");

        const auto textOf = [](const Reference::Json& value) { return value.text().value_or(L""); };
        const Reference::Json& info = (*root)[L"CultureInfo"];
        const std::wstring culture = textOf(info[L"Code"]);
        if (culture.empty())
            return Refused(handled, "no culture", L"Empty culture");
        if (const auto line = Unrecordable({culture}))
            return Refused(handled, "not recordable", *line);
        if ((*root)[L"SwapCultureSku"].type != Type::True) {
            EXPECT_EQ(TakeRecorded(), culture);
            return Refused(handled, "only recorded", L"SwapCultureSku == false");
        }
        const Texts values = {culture, std::to_wstring(info[L"Lcid"].integer), textOf(info[L"Domain"]),
                              textOf(info[L"Language"]), textOf((*root)[L"SkuInfo"][L"Sku"])};
        if (const auto line = Unrecordable(values))
            return Refused(handled, "not recordable", *line);
        return Published(handled, values);
    }

    const Texts kGerman = {L"de-DE", L"1031", L"de.example", L"de", L"S1"};
    const Judge judgeChange = FollowedBy(kChangeRequest, "published", std::bind_front(&TorvikInput::change, this));
    const Judge judgeBody = FollowedBy(kReply, "published", std::bind_front(&TorvikInput::receiveBody, this));
    const Judge judgeIgnored = std::bind_front(&TorvikInput::ignorePayload, this);

private:
    std::string change(const std::wstring& input)
    {
        const Handled handled = deliver(kChange, input);
        const auto root = Reference::Parse(Reference::CutAtNul(input));
        if (!root || root->type != Type::Object)
            return Refused(handled, "not JSON", L"failed to parse ");

        Texts values;
        for (const std::wstring name : {L"culture", L"lcid", L"domain", L"lang", L"sku"}) {
            if (!(*root)[name].text())
                return Refused(handled, "incomplete", L"no " + name + L" in ", MODULE_STATUS_SUCCESS);
            values.push_back(*(*root)[name].text());
        }
        if (const auto line = Unrecordable(values))
            return Refused(handled, "not recordable", *line, MODULE_STATUS_SUCCESS);
        return Published(handled, values);
    }

    Standin::LookupService service_;
};

TEST_F(TorvikInput, MutatedChangeRequests)
{
    RunMutations({JsonCorpus({kChangeRequest}), 100, {"not JSON", "incomplete", "published"}}, judgeChange);
}

TEST_F(TorvikInput, ExtremeChangeRequests)
{
    RunExtremes(kChangeRequest, {L"de-DE", L"\"S1\""}, judgeChange);
}

TEST_F(TorvikInput, MutatedPayloadsOfLookUpAndStateMessages)
{
    RunMutations({JsonCorpus({kChangeRequest, kReply}), 8, {"published"}}, judgeIgnored);
}

TEST_F(TorvikInput, ExtremePayloadsOfLookUpAndStateMessages)
{
    RunExtremes({}, {}, judgeIgnored);
}

TEST_F(TorvikInput, MutatedReplyBodies)
{
    const std::wstring bare = LR"({"Status":"Success","StatusCode":200,"CultureInfo":{"Code":"it"}})";
    const std::wstring nameless = LR"({"Status":"Success","StatusCode":200,"CultureInfo":["Code"]})";
    RunMutations({JsonCorpus({kReply, kReply, kReply, bare, nameless}),
                  40,
                  {"not JSON", "no success", "no culture", "only recorded", "published"}},
                 judgeBody);
}

TEST_F(TorvikInput, ExtremeReplyBodies)
{
    RunExtremes(kReply, {L"de-DE"}, judgeBody);
}

TEST_F(TorvikInput, ExtremeReplyBodiesThatAreJustShortEnough)
{
    RunExtremes({}, {}, [&](const std::wstring& input) { return judgeBody(input.substr(0, kLongestReply)); });
}

// Which status lines and headers are tolerated is the HTTP stack's affair. What is ours: the body is taken whole or
// not at all, and never under another status than 200. A reply without a status line counts as having that one.
TEST_F(TorvikInput, MutatedReplyHeaders)
{
    const std::wstring start = L"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const Corpus heads = {{start, start + L"Content-Length: " + std::to_wstring(kReply.size()) + L"\r\n"},
                          {L"", L" ", L":", L"\r\n", L"\n", L"0", L"-1", L"4294967295", L"99999999999999999999",
                           L"%n%s", L"Content-Encoding: gzip\r\n", L"Transfer-Encoding: chunked\r\n",
                           L"Content-Length: 9\r\n"}};
    RunMutations({heads, 12, {"refused", "published"}}, [&](const std::wstring& head) {
        const Handled handled =
            lookUp({.body = AsBytes(head + L"Connection: close\r\n\r\n" + kReply), .delivery = Delivery::Raw});
        const bool accepted = !handled.published.empty();
        if (accepted && AsBytes(head).starts_with("HTTP")) {
            EXPECT_THAT(AsBytes(head), HasSubstr("200"));
        }
        const std::string outcome =
            accepted ? Published(handled, kGerman) : Refused(handled, "refused", L"getCultureFromBackEnd failed");
        EXPECT_EQ(receiveBody(kReply), "published");
        return outcome;
    });
}

} // namespace
} // namespace Testing
