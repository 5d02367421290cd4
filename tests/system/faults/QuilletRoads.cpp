#include "tests/system/EnrollmentRecord.h"
#include "tests/system/faults/Road.h"

namespace Testing {
namespace {

using namespace Standin;
using namespace testing;

constexpr wchar_t kEnroll[] = L"Core.TaviEnrollment.Enroll";
constexpr wchar_t kSuccess[] = LR"({"TaviEnrollment":"Success"})";
constexpr wchar_t kFailure[] = LR"({"TaviEnrollment":"Failure"})";

// A source that fails costs its own keys, and the record is sent without them.
enum class Sources { None, MayFail };

void Judge(Scene& scene, const Trip& trip, const Record& expected, Sources sources)
{
    const auto announced = Payloads(scene.host, L"Core.TaviEnrollment.Enrolled");
    const std::vector<StoredRecord> stored = scene.suite.platform.takeRecords();
    ASSERT_LE(stored.size(), 1u);

    const bool heard = trip.delivery != MODULE_STATUS_NO_SUBSCRIBERS;
    const bool mayBeSilent =
        trip.harm == Harm::Allocation || trip.harm == Harm::Exhaustion || trip.failedCall == "Tarnel::publish";
    if (!announced.empty() || (heard && !mayBeSilent)) {
        EXPECT_THAT(announced, ElementsAre(stored.empty() ? kFailure : kSuccess));
    }
    if (stored.empty()) {
        EXPECT_NE(trip.harm, Harm::None);
        return;
    }

    Record record = MembersOf(stored[0]);
    if (trip.harm == Harm::None || sources == Sources::None) {
        EXPECT_EQ(record, expected);
        return;
    }
    // The one key that has a default.
    if (trip.failedCall == SubscriptionCall::kGetProperty && record[L"is_trial"] != L"true")
        record.erase(L"is_trial");
    EXPECT_THAT(record, IsSubsetOf(expected));
}

void JudgeFullRecord(Scene& scene, const Trip& trip)
{
    Record expected = kFullRecord;
    expected[L"lang_id"] = kStartCulture;
    expected[L"sku"] = L"SKU-US-1";
    expected.erase(L"accnt_id");
    Judge(scene, trip, expected, Sources::MayFail);
}

void JudgeUpdate(Scene& scene, const Trip& trip)
{
    Judge(scene, trip, {{L"lang_id", kStartCulture}, {L"product_key", kPlantedKey}}, Sources::MayFail);
}

void JudgeGivenRecord(Scene& scene, const Trip& trip)
{
    Judge(scene, trip, {{L"culture", L"fr-FR"}, {L"since", L"09:15, today"}}, Sources::None);
}

void LeaveAsItIs(Scene&) {}

} // namespace

std::vector<Road> QuilletRoads()
{
    return {
        {"QuilletFullRecord", L"Quillet", {kEnroll}, LeaveAsItIs, JudgeFullRecord},
        {"QuilletUpdate",
         L"Quillet",
         {L"Core.Subscription.SubscriptionUpdated", LR"({"applang":"x","product_key":"y"})"},
         LeaveAsItIs,
         JudgeUpdate},
        {"QuilletGivenRecord",
         L"Quillet",
         {kEnroll, LR"({"culture":"fr-FR","empty":"","since":"09:15, today"})"},
         LeaveAsItIs,
         JudgeGivenRecord},
    };
}

} // namespace Testing
