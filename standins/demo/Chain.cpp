#include "standins/demo/Chain.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Format.h"
#include "standins/demo/Failure.h"
#include "standins/demo/Output.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"

namespace Demo {
namespace {

using namespace Standin;
using Faltrix::Format;

constexpr wchar_t kEnroll[] = L"Core.TaviEnrollment.Enroll";

bool Arrives(const std::future<std::wstring>& payload)
{
    return payload.wait_for(kPatience) == std::future_status::ready;
}

std::wstring Wide(const std::string& text)
{
    return Faltrix::ToWide(text, CP_UTF8);
}

std::wstring Member(const wchar_t* name, const std::wstring& value)
{
    return Format(LR"("%s":"%s")", name, value);
}

bool Holds(const StoredRecord& record, const std::wstring& text)
{
    return record.json.find(text) != std::wstring::npos;
}

} // namespace

Chain::Module::Module(const std::wstring& moduleName)
    : name(moduleName), library(BuiltFile(L"bin\\" + moduleName + L".dll")), hosted(library, moduleName)
{}

Chain::Chain(InstalledSuite& suite, const LookupCulture& culture)
    : suite_(suite), culture_(culture), code_(Wide(culture.code))
{
    suite_.lookup.setCulture(culture);
}

std::wstring Chain::run()
{
    startModules();
    followLookUp();
    followCultureChange();
    followEnrollments();
    std::wstring record = askForWholeRecord();
    stopModules();
    return record;
}

void Chain::startModules()
{
    for (Module& module : modules_) {
        const MODULE_STATUS status = module.hosted.launch();
        Require(status == MODULE_STATUS_SUCCESS, Format(L"%s did not start (status 0x%08X).", module.name, status));
    }
    PrintStep(L"host", L"loads and starts Quillet.dll, Selmar.dll and Torvik.dll");
}

void Chain::followLookUp()
{
    Require(host_.waitFor(L"Core.Subscription.RefreshSubscriptionState").has_value(),
            L"Torvik did not ask for the subscription state.");
    PrintStep(L"Torvik", L"asks whether the subscription service is up (RefreshSubscriptionState)");

    Require(Arrives(state_), L"The subscription service did not answer.");
    PrintStep(L"service", L"answers (SubscriptionState)");

    Require(suite_.lookup.waitForRequests(1), L"Torvik did not call the look-up service.");
    const SeenRequest request = suite_.lookup.requests().front();
    Require(request.listener == Listener::Secure && request.tokenValid,
            L"Torvik's call to the look-up service was not a signed HTTPS request.");
    PrintStep(L"Torvik", Format(L"looks the culture up with a signed HTTPS request (%hs %hs)", request.method,
                                request.target.substr(0, request.target.find('?'))));

    Require(host_.waitFor(L"Core.Subscription.ChangeSubscriptionState") &&
                GetText(kMainProductKey, L"culture_lookup") == code_,
            L"Torvik did not record and publish the culture that it looked up.");
    PrintStep(L"Torvik", Format(L"is told %s, records it and publishes the change (ChangeSubscriptionState)", code_));

    Require(Arrives(update_) && update_.get().find(Member(L"applang", code_)) != std::wstring::npos,
            L"The subscription service did not apply the change.");
    PrintStep(L"service",
              Format(L"moves the subscriptions to %s and publishes the update (SubscriptionUpdated)", code_));
}

void Chain::followCultureChange()
{
    // The announcement is the last thing that Selmar does, and so the sign that the rest can be looked at.
    Require(host_.waitFor(L"PNV.CultureChanged") && !host_.published(kEnroll).empty(),
            L"Selmar did not announce a change of culture.");

    for (const wchar_t* key : kCultureKeys)
        Require(holdsCulture(key), Format(L"Selmar did not rewrite HKLM\\%s.", key));
    Require(GetText(kQueryParams, L"ocsku") == Wide(culture_.sku), L"Selmar did not write the new SKU.");
    PrintStep(L"Selmar",
              Format(L"rewrites culture, lcid, domain and lang in %llu registry keys", std::size(kCultureKeys)));

    const std::vector<UpdateUtility::Arguments> expected = {{L"/switchculture", L"default", code_}};
    Require(suite_.utility.takeRuns() == expected, L"Selmar did not start the update utility for the new culture.");
    PrintStep(L"Selmar", L"starts qvupdutl.exe /switchculture default " + code_);
    PrintStep(L"Selmar", L"announces the new culture (Enroll, CultureChanged)");
}

void Chain::followEnrollments()
{
    expectEnrollment(1);
    expectEnrollment(2);
    const std::vector<StoredRecord> records = suite_.platform.takeRecords();
    Require(records.size() == 2 && Holds(records[0], L"lang_id") && Holds(records[1], Member(L"culture", code_)),
            L"The platform did not get Quillet's two records.");

    // Quillet reads the language from the registry while Selmar handles the same update on another thread.
    const bool early = !Holds(records[0], Member(L"lang_id", code_));
    PrintStep(L"Quillet", Format(L"hands the platform %s for the update%s", records[0].json,
                                 early ? L" (read before Selmar's rewrite)" : L""));
    PrintStep(L"Quillet", Format(L"hands the platform %s for Selmar's Enroll", records[1].json));
}

std::wstring Chain::askForWholeRecord()
{
    host_.publish(kEnroll);
    PrintStep(L"host", L"asks for a full enrollment (an empty Enroll)");

    expectEnrollment(3);
    const std::vector<StoredRecord> records = suite_.platform.takeRecords();
    Require(records.size() == 1 && Holds(records[0], Member(L"lang_id", code_)),
            L"The platform did not get a whole record in the new culture.");
    PrintStep(L"Quillet", L"gathers the whole record and hands it to the platform");
    return records[0].json;
}

void Chain::stopModules()
{
    for (Module& module : modules_) {
        const MODULE_STATUS status = module.hosted.shutDown();
        Require(status == MODULE_STATUS_SUCCESS, Format(L"%s did not stop (status 0x%08X).", module.name, status));
    }
    PrintStep(L"host", L"stops the three modules");
}

std::future<std::wstring> Chain::firstPayloadOf(const wchar_t* name)
{
    auto promise = std::make_shared<std::promise<std::wstring>>();
    std::future<std::wstring> payload = promise->get_future();
    host_.subscribe(name, [promise](const BusMessage& message) mutable {
        if (promise)
            std::exchange(promise, nullptr)->set_value(message.payload);
    });
    return payload;
}

void Chain::expectEnrollment(size_t number)
{
    const std::optional<BusMessage> answer = host_.waitFor(L"Core.TaviEnrollment.Enrolled", number);
    Require(answer && answer->payload == LR"({"TaviEnrollment":"Success"})",
            L"Quillet did not hand a record to the platform.");
}

bool Chain::holdsCulture(const wchar_t* key) const
{
    return GetText(key, L"culture") == code_ && GetText(key, L"lcid") == std::to_wstring(culture_.lcid) &&
           GetText(key, L"domain") == Wide(culture_.domain) && GetText(key, L"lang") == Wide(culture_.language);
}

} // namespace Demo
