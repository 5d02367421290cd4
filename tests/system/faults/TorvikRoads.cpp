#include "foundation/text/Format.h"
#include "standins/machine/Registry.h"
#include "tests/system/faults/Road.h"

namespace Testing {
namespace {

using namespace Standin;
using namespace testing;

constexpr wchar_t kChangeState[] = L"Core.Subscription.ChangeSubscriptionState";
constexpr char kQuery[] =
    "/lookup/Culturesku?Source=KVX&Clientip=127.0.0.1&culture=en-US&sku=SKU-US-1&lang=en&lcid=1033";

std::optional<std::wstring> Recorded()
{
    return GetText(kMainProductKey, L"culture_lookup");
}

std::wstring Provision(const wchar_t* appCodes, const wchar_t* appIds)
{
    return Faltrix::Format(LR"({ "provision_list":[{"app_code":"%s","appid" : "%s","applang" : "fr-FR",)"
                           LR"("lcid" : "1036","website" : "fr.velcor.example","lang" : "fr","ocsku" : "SKU-FR-1"}] })",
                           appCodes, appIds);
}

// Whether the change was published.
bool JudgePublication(const Scene& scene, const Trip& trip)
{
    std::vector<std::wstring> allowed = {Provision(L"rqa;wkj;", L"11;22;")};
    // What the subscription manager does not give is left out of the lists.
    if (trip.failedCall.starts_with("IQvSub")) {
        allowed.insert(allowed.end(), {Provision(L"wkj;", L"22;"), Provision(L"wkj;", L"11;22;"),
                                       Provision(L"rqa;", L"11;"), Provision(L"rqa;", L"11;22;")});
    }

    const auto published = Payloads(scene.host, kChangeState);
    if (trip.harm == Harm::None || !published.empty()) {
        EXPECT_THAT(published, ElementsAre(AnyOfArray(allowed)));
    }
    return !published.empty();
}

std::vector<SeenRequest> TakeRequests(Scene& scene)
{
    std::vector<SeenRequest> requests = scene.suite.lookup.requests();
    scene.suite.lookup.clearRequests();
    return requests;
}

void JudgeWorker(Scene& scene, const Trip& trip)
{
    // The answer is recorded for good, so it must be the answer to the whole question.
    const std::vector<SeenRequest> requests = TakeRequests(scene);
    for (const SeenRequest& request : requests)
        EXPECT_EQ(request.target, kQuery);

    if (JudgePublication(scene, trip) || Recorded()) {
        EXPECT_EQ(Recorded(), L"fr-FR");
        EXPECT_THAT(requests, Contains(Field(&SeenRequest::tokenValid, true)));
    }
}

void JudgeGivenChange(Scene& scene, const Trip& trip)
{
    const bool published = JudgePublication(scene, trip);
    const bool succeeded = trip.delivery == MODULE_STATUS_SUCCESS;
    EXPECT_EQ(Recorded(), succeeded ? L"fr-FR" : L"de-DE");
    EXPECT_TRUE(published || !succeeded);
    EXPECT_TRUE(succeeded || trip.harm != Harm::None);
    EXPECT_THAT(TakeRequests(scene), IsEmpty());
}

void JudgeSecondLookUp(Scene& scene, const Trip& trip)
{
    EXPECT_NE(trip.delivery, MODULE_STATUS_SUCCESS);
    EXPECT_EQ(Recorded(), L"de-DE");
    EXPECT_THAT(scene.host.published(kChangeState), IsEmpty());
    EXPECT_THAT(TakeRequests(scene), IsEmpty());
}

void ForgetTheLookUp(Scene&)
{
    DeleteValue(kMainProductKey, L"culture_lookup");
}

void RecordALookUp(Scene&)
{
    SetText(kMainProductKey, L"culture_lookup", L"de-DE");
}

} // namespace

std::vector<Road> TorvikRoads()
{
    return {
        // A worker that is stopped while it starts up still makes its first pass. The message, which names no
        // culture, leaves the worker waiting, so that the stop comes before the pass: one that came during the pass
        // would end its request.
        {"TorvikWorker", L"Torvik", {L"KVX.Culture.Change", L"{}"}, ForgetTheLookUp, JudgeWorker},
        {"TorvikGivenChange",
         L"Torvik",
         {L"KVX.Culture.Change",
          LR"({"culture":"fr-FR","lcid":"1036","domain":"fr.velcor.example","lang":"fr","sku":"SKU-FR-1"})"},
         RecordALookUp,
         JudgeGivenChange},
        {"TorvikSecondLookUp", L"Torvik", {L"KVX.Culture.LookUp"}, RecordALookUp, JudgeSecondLookUp},
    };
}

} // namespace Testing
