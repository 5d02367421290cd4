// Bad records, subscription updates and cohort entries for Quillet.dll.
#include "standins/platform/Platform.h"
#include "tests/system/fuzz/ModuleInputTest.h"

namespace Testing {
namespace {

using namespace testing;
using Reference::Members;

constexpr wchar_t kEnroll[] = L"Core.TaviEnrollment.Enroll";
constexpr wchar_t kSuccess[] = LR"(Core.TaviEnrollment.Enrolled {"TaviEnrollment":"Success"})";
constexpr wchar_t kFailure[] = LR"(Core.TaviEnrollment.Enrolled {"TaviEnrollment":"Failure"})";

const std::wstring kRecord = LR"({"culture":"de-DE",)" + kPlantedMember + LR"(,"expiry_date":"2027-01-31 23:59"})";
const std::wstring kUpdate = LR"({"affid":"105",)" + kPlantedMember + LR"(,"other":"x","settings":""})";
const std::wstring kCohortEntry =
    LR"({"new":)" + Reference::Quoted(LR"({"id":"7","name":"Spring, wave: 2",)" + kPlantedMember + L'}') + L'}';

// A subscription's properties, with the record keys that they are sent under.
const struct {
    std::wstring property, key, value;
} kSubscription[] = {
    {L"affid", L"aff_id", L"1"},
    {L"product_key", L"product_key", kPlantedKey},
    {L"settings", L"expiry_date", L"2028-02-29 12:00"},
    {L"applang", L"lang_id", L"fr-FR"},
};

class QuilletInput : public ModuleInputTest {
protected:
    QuilletInput() : ModuleInputTest(L"Quillet") {}

    void subscribe()
    {
        subscriptions.addProduct(L"RQA");
        for (const auto& [property, key, value] : kSubscription)
            subscriptions.setProperty(L"RQA", property, value);
    }

    const Judge judgeRecord = FollowedBy(kRecord, "kept", std::bind_front(&QuilletInput::sendRecord, this));
    const Judge judgeUpdate = FollowedBy(kUpdate, "sent", std::bind_front(&QuilletInput::sendUpdate, this));
    const Judge judgeCohort = FollowedBy(kCohortEntry, "read", std::bind_front(&QuilletInput::gatherCohort, this));

private:
    std::wstring takeRecord()
    {
        const std::vector<Standin::StoredRecord> records = platform_.takeRecords();
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? L"" : records[0].json;
    }

    std::string sendRecord(const std::wstring& input)
    {
        const std::wstring payload = Reference::CutAtNul(input);
        EXPECT_THAT(deliver(kEnroll, payload),
                    FieldsAre(MODULE_STATUS_SUCCESS, ElementsAre(kSuccess), HasSubstr(L"json data to send: ")));
        const std::wstring record = takeRecord();
        if (payload.empty()) {
            EXPECT_THAT(record, HasSubstr(LR"("os_type":"windows")"));
            return "gathered";
        }

        const std::optional<Members> read = Reference::ReadRecord(payload);
        Members filled = read.value_or(Members());
        std::erase_if(filled, [](const auto& member) { return member.second.empty(); });
        size_t compactLength = filled.empty() ? 2 : 1;
        for (const auto& [name, value] : filled)
            compactLength += (Reference::Quoted(name) + L':' + Reference::Quoted(value) + L',').size();

        if (!read || compactLength == payload.size()) {
            EXPECT_EQ(record, payload);
            return read ? "kept" : "without members";
        }
        EXPECT_EQ(Reference::StringMembers(record), filled);
        EXPECT_EQ(record.size(), compactLength);
        return Reference::StringMembers(payload) ? "purged" : "rebuilt from pieces";
    }

    std::string sendUpdate(const std::wstring& input)
    {
        const std::wstring payload = Reference::CutAtNul(input);
        const Handled handled = deliver(kSubscriptionUpdated, payload);
        const auto nothingSent = [&](const char* outcome, MODULE_STATUS status, Texts published, const wchar_t* line) {
            EXPECT_THAT(handled, FieldsAre(status, published, HasSubstr(line)));
            EXPECT_EQ(platform_.takeRecords().size(), 0u);
            return outcome;
        };
        if (payload.empty())
            return nothingSent("empty", MODULE_STATUS_SUCCESS, {}, L"Empty payload in subscription updated message");
        std::optional<Members> update = Reference::ReadFlat(payload);
        if (!update)
            return nothingSent("unreadable", MODULE_STATUS_UNSUCCESSFUL, {kFailure}, L"failed to parse json to map.");

        Members record;
        for (const auto& [property, key, value] : kSubscription) {
            if (!(*update)[property].empty())
                record[key] = value;
        }
        if (record.empty())
            return nothingSent("irrelevant", MODULE_STATUS_SUCCESS, {kSuccess}, L"changes in QvSubDB is empty");

        EXPECT_THAT(handled, FieldsAre(MODULE_STATUS_SUCCESS, ElementsAre(kSuccess), HasSubstr(L"Data received. ")));
        EXPECT_EQ(Reference::StringMembers(takeRecord()), record);
        return "sent";
    }

    std::string gatherCohort(const std::wstring& input)
    {
        platform_.setCohortEntry(input);
        const Handled handled = deliver(kEnroll, L"", input);
        Members record = Reference::StringMembers(takeRecord()).value_or(Members());
        EXPECT_EQ(record[L"os_type"], L"windows");
        const auto endsAs = [&](const char* outcome, const wchar_t* line, Members cohort = {}) {
            EXPECT_THAT(handled, FieldsAre(MODULE_STATUS_SUCCESS, ElementsAre(kSuccess), HasSubstr(line)));
            for (const std::wstring name : {L"id", L"name"})
                EXPECT_EQ(record[L"cohort_" + name], Reference::Trimmed(Reference::CutAtNul(cohort[name])));
            return outcome;
        };

        using Type = Reference::Json::Type;
        const std::optional<Reference::Json> entry = Reference::Parse(Reference::CutAtNul(input));
        if (!entry)
            return endsAs("not JSON", L"Unable to parse JSON message");
        const Reference::Json& member = (*entry)[(*entry)[L"old"].type == Type::Absent ? L"new" : L"old"];
        if (member.type == Type::Absent)
            return endsAs("no member", L"couldnot find fields new/old.");
        if (member.string.empty())
            return endsAs("no text", L"it is not a string or string is empty");
        const std::optional<Members> cohort = Reference::ReadRecord(member.string);
        if (!cohort)
            return endsAs("unreadable text", L"Failed to parse out cohort data.");
        return endsAs(Reference::Parse(member.string) ? "read" : "read flat", L"data[cohort_id] = ", *cohort);
    }

    Standin::Platform platform_;
};

TEST_F(QuilletInput, MutatedRecords)
{
    const std::wstring loose = L"{ " + kPlantedMember + LR"(, "sku":"", "path":" a\\b\"c,d ", "sku":"2", "e":"" })";
    // The flat reader makes members out of the pieces of this key.
    const std::wstring cutUp = LR"({"n":1,"product_key":"`K7`,`Q2`:`X`,`Z`: ","sku":"2"})";
    RunMutations({JsonCorpus({kRecord, loose, cutUp}), 200, {"kept", "purged", "rebuilt from pieces"}}, judgeRecord);
}

TEST_F(QuilletInput, ExtremeRecords)
{
    RunExtremes(kRecord, {L"de-DE", kPlantedKey}, judgeRecord);
}

TEST_F(QuilletInput, MutatedUpdates)
{
    subscribe();
    RunMutations({JsonCorpus({kUpdate, LR"({"applang":"de-DE"})", L"{,}"}), 15, {"unreadable", "irrelevant", "sent"}},
                 judgeUpdate);
}

TEST_F(QuilletInput, ExtremeUpdates)
{
    subscribe();
    RunExtremes(kUpdate, {L"105"}, judgeUpdate);
}

TEST_F(QuilletInput, MutatedCohortEntries)
{
    const std::wstring both = LR"({"old":"{id:3,name:A}",)" + kPlantedMember + LR"(,"new":"{}"})";
    RunMutations({JsonCorpus({kCohortEntry, both, LR"({"new":"{}"})", LR"({"old":7,"new":"{id:1}"})"}),
                  30,
                  {"not JSON", "no member", "no text", "unreadable text", "read", "read flat"}},
                 judgeCohort);
}

TEST_F(QuilletInput, ExtremeCohortEntries)
{
    RunExtremes(kCohortEntry, {L"Spring"}, judgeCohort);
}

} // namespace
} // namespace Testing
