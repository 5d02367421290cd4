#include "standins/machine/Registry.h"
#include "tests/system/faults/LaunchSpy.h"
#include "tests/system/faults/Road.h"

namespace Testing {
namespace {

using namespace Standin;
using namespace testing;

constexpr wchar_t kUpdated[] = L"Core.Subscription.SubscriptionUpdated";

constexpr struct {
    const wchar_t* name;
    const wchar_t* property;
    const wchar_t* before;
    const wchar_t* after;
} kValues[] = {
    {L"culture", L"applang", L"en-US", L"fr-FR"},
    {L"lcid", L"lcid", L"1033", L"1036"},
    {L"domain", L"website", L"us.velcor.example", L"fr.velcor.example"},
    {L"lang", L"lang", L"en", L"fr"},
};

bool IsRecorded()
{
    return GetText(kQueryParams, L"culture") == L"fr-FR";
}

size_t CountValuesLeftAsTheyWere()
{
    size_t count = 0;
    for (const wchar_t* key : kCultureKeys) {
        for (const auto& value : kValues) {
            const std::optional<std::wstring> text = GetText(key, value.name);
            count += text == value.before;
            if (text != value.before) {
                EXPECT_EQ(text, value.after) << key;
            }
        }
    }
    return count;
}

void JudgeChange(Scene& scene, const Trip& trip)
{
    constexpr size_t kAllValues = std::size(kCultureKeys) * std::size(kValues);

    const size_t left = CountValuesLeftAsTheyWere();
    const auto launches = LaunchSpy::Take();
    const auto enrollments = Payloads(scene.host, L"Core.TaviEnrollment.Enroll");
    const auto announcements = Payloads(scene.host, L"PNV.CultureChanged");
    EXPECT_THAT(launches, AnyOf(IsEmpty(), ElementsAre(EndsWith(L" default \"fr-FR\""))));
    for (const auto& payloads : {enrollments, announcements})
        EXPECT_THAT(payloads, AnyOf(IsEmpty(), ElementsAre(LR"({"culture":"fr-FR"})")));

    const size_t stepsTaken = launches.size() + enrollments.size() + announcements.size();
    if (!IsRecorded()) {
        EXPECT_NE(trip.harm, Harm::None);
        EXPECT_EQ(left, kAllValues);
        EXPECT_EQ(stepsTaken, 0u);
        return;
    }

    // Once the culture is recorded no later update repeats the change, so a fault may cost only the step that it
    // hits, unless an exception ends the change and the host is told so.
    const size_t stepsMissed = left + 3 - stepsTaken;
    const bool toldOfFailure = trip.launch != MODULE_STATUS_SUCCESS || trip.delivery != MODULE_STATUS_SUCCESS;
    if (trip.harm != Harm::Exhaustion && (trip.harm != Harm::Allocation || !toldOfFailure)) {
        EXPECT_LE(stepsMissed, trip.harm == Harm::None ? 0u : 1u);
    }
}

void JudgeUpdate(Scene& scene, const Trip& trip)
{
    JudgeChange(scene, trip);
    const std::optional<std::wstring> sku = GetText(kQueryParams, L"ocsku");
    if (trip.delivery == MODULE_STATUS_SUCCESS) {
        EXPECT_TRUE(IsRecorded());
        EXPECT_EQ(sku, L"SKU-FR-1");
    } else {
        EXPECT_NE(trip.harm, Harm::None);
        EXPECT_THAT(sku, Optional(AnyOf(L"SKU-US-1", L"SKU-FR-1")));
    }
}

void MoveTheSubscriptions(Scene& scene)
{
    scene.suite.resetCulture();
    for (const auto& value : kValues) {
        for (const wchar_t* product : {kProduct, kSecondProduct})
            scene.suite.subscriptions.setProperty(product, value.property, value.after);
    }
}

} // namespace

std::vector<Road> SelmarRoads()
{
    return {
        {"SelmarStart", L"Selmar", {kUpdated}, MoveTheSubscriptions, JudgeChange},
        {"SelmarUpdate",
         L"Selmar",
         {kUpdated,
          LR"({"applang":"fr-FR","lcid":"1036","domain":"fr.velcor.example","lang":"fr","ocsku":"SKU-FR-1"})"},
         [](Scene& scene) { scene.suite.resetCulture(); },
         JudgeUpdate},
    };
}

} // namespace Testing
