// How the time of each handler grows with its payload, and with the number of installed products.
#include "bench/DirectModule.h"
#include "bench/Measurements.h"
#include "foundation/text/Format.h"
#include "standins/qvutil/QvUtil.h"
#include "suite/apps/AppInfoReg.h"

namespace Bench {
namespace {

using Faltrix::Format;

constexpr double kLimit = 12;
constexpr size_t kSmallPayloadBytes = 100'000;
constexpr size_t kLargePayloadBytes = 1'000'000;
constexpr int kFewProducts = 100;
constexpr int kManyProducts = 1000;

// The last members of a payload, so that a handler that acts on them has read all of it.
constexpr wchar_t kChangeMembers[] = LR"("culture":"de-DE","lcid":"1031","lang":"de","sku":"S1","domain":"last")";
constexpr wchar_t kUpdateMembers[] =
    LR"("applang":"de-DE","lcid":"1031","lang":"de","ocsku":"S1","package_id":"1","domain":"last")";

struct Handler {
    const char* name;
    DirectModule& module;
    const wchar_t* message;
    // What the module made of the last message.
    std::function<std::wstring()> takeOutcome;
};

std::wstring ProductCode(int number)
{
    return Format(L"P%04d", number);
}

void AddProduct(Standin::SubscriptionManager& subscriptions, int number)
{
    const std::wstring code = ProductCode(number);
    subscriptions.addProduct(code, {{L"appid", code},
                                    {L"app_code", code},
                                    {L"package_id", code},
                                    {L"applang", L"de-DE"},
                                    {L"lcid", L"1031"},
                                    {L"lang", L"de"},
                                    {L"website", code}});
}

// Leaves the subscriptions alone: a product that is not listed is not asked for.
void ListProducts(int count)
{
    Standin::DeleteKey(kAppListKey);
    for (int number = 1; number <= count; ++number)
        Standin::ListProduct(ProductCode(number));
}

// What each module calls, the modules, and their handlers.
struct System {
    System()
    {
        Standin::InstallQvUtil();
        AddProduct(subscriptions, 1);
    }

    std::wstring takeProvision() { return torvik.takePublished(kChangeSubscriptionState); }

    std::wstring takeDomain()
    {
        const bool announced = !selmar.takePublished(kCultureChanged).empty();
        return announced ? Standin::GetText(Standin::kQueryParams, L"domain").value_or(L"") : L"";
    }

    std::wstring takeRecord()
    {
        const std::vector<Standin::StoredRecord> records = platform.takeRecords();
        return records.size() == 1 ? records[0].json : L"";
    }

    Standin::LookupService service;
    Standin::SubscriptionManager subscriptions;
    Standin::Platform platform;
    DirectModule torvik{L"Torvik"};
    DirectModule selmar{L"Selmar"};
    DirectModule quillet{L"Quillet"};

    const Handler change{"Torvik Change", torvik, kCultureChange, [this] { return takeProvision(); }};
    const Handler lookUp{"Torvik LookUp", torvik, kCultureLookUp, [this] { return takeProvision(); }};
    const Handler cultureUpdate{"Selmar SubscriptionUpdated", selmar, kSubscriptionUpdated,
                                [this] { return takeDomain(); }};
    const Handler recordUpdate{"Quillet SubscriptionUpdated", quillet, kSubscriptionUpdated,
                               [this] { return takeRecord(); }};
    // Checking the subscription manager's signature takes so long that it hides the reading of the payload. An update
    // that the record does not depend on shows the reading alone.
    const Handler idleUpdate{"the same with nothing to send", quillet, kSubscriptionUpdated,
                             [this] { return quillet.takePublished(kEnrolled); }};
    const Handler enroll{"Quillet Enroll", quillet, kEnroll, [this] { return takeRecord(); }};
};

// Gives each module something to do again.
void UndoCultureChange()
{
    ForgetLookUp();
    Standin::SetText(Standin::kQueryParams, L"culture", L"en-US");
    Standin::SetText(Standin::kQueryParams, L"domain", L"");
}

// The outcome has to contain `expected`.
Trial Handling(const Handler& handler, std::wstring payload, std::wstring expected)
{
    return {UndoCultureChange,
            [&handler, payload = std::move(payload)] { handler.module.deliver(handler.message, payload); },
            [&handler, expected = std::move(expected)] {
                Require(handler.takeOutcome().find(expected) != std::wstring::npos,
                        std::string(handler.name) + " did not do its work.");
            }};
}

// The ways to fill a payload. With a number in it, Quillet's Enroll takes the flat reader in place of the parser.
constexpr struct Shape {
    const char* name;
    std::wstring (*member)(int number, size_t room);
} kShapes[] = {
    {"many strings", [](int number, size_t) { return Format(LR"("member%06d":"value%06d",)", number, number); }},
    {"many numbers", [](int number, size_t) { return Format(LR"("member%06d":1000000%06d,)", number, number); }},
    {"one long string", [](int, size_t room) { return Format(LR"("member":"%s",)", std::wstring(room, L'x')); }},
};

std::wstring Payload(const Shape& shape, size_t bytes, const wchar_t* lastMembers)
{
    const size_t length = bytes / sizeof(wchar_t);
    std::wstring payload = L"{";
    for (int number = 0; payload.size() < length; ++number)
        payload += shape.member(number, length - payload.size());
    return payload + lastMembers + L'}';
}

// As many copies as an enrollment cannot do without: the message, the record handed over, and the record stored.
Trial BareCopies(size_t bytes)
{
    return {.work = [payload = std::wstring(bytes / sizeof(wchar_t), L'x')] {
        const std::vector<std::wstring> copies(3, payload);
        Require(copies.back().back() == L'x', "A payload was not copied.");
    }};
}

} // namespace

void MeasurePayloadScaling(Table& table)
{
    table.heading("A payload of 1 MB (floor: one of 100 KB)");

    DisableWorker();
    System system;
    const struct {
        const Handler& handler;
        const wchar_t* lastMembers;
        std::wstring expected;
    } cases[] = {
        {system.change, kChangeMembers, L"last"},
        {system.cultureUpdate, kUpdateMembers, L"last"},
        {system.recordUpdate, kUpdateMembers, ProductCode(1)},
        {system.idleUpdate, LR"("domain":"last")", L"Success"},
        {system.enroll, kUpdateMembers, L"last"},
    };

    for (const auto& [handler, lastMembers, expected] : cases) {
        for (const Shape& shape : kShapes) {
            const auto times =
                MedianTimes({Handling(handler, Payload(shape, kLargePayloadBytes, lastMembers), expected),
                             Handling(handler, Payload(shape, kSmallPayloadBytes, lastMembers), expected)},
                            Seconds(1.2));
            table.ratio(std::string(handler.name) + ", " + shape.name, times[0], times[1], kLimit);
        }
    }

    // A heap that keeps small blocks but gets each large one from the system does not scale evenly itself.
    const auto times = MedianTimes({BareCopies(kLargePayloadBytes), BareCopies(kSmallPayloadBytes)}, Seconds(1));
    table.comparison("for comparison: three bare copies on the heap", times[0], times[1]);
}

void MeasureProductScaling(Table& table)
{
    table.heading("1,000 products (floor: 100 products)");

    DisableWorker();
    System system;
    for (int number = 1; number <= kManyProducts; ++number)
        AddProduct(system.subscriptions, number);

    // Quillet lists all products, but then reads only the first.
    const struct {
        const Handler& handler;
        std::wstring payload;
        bool readsAll;
    } cases[] = {
        {system.change, Format(L"{%s}", kChangeMembers), true},
        {system.lookUp, L"", true},
        {system.cultureUpdate, LR"({"applang":"de-DE"})", true},
        {system.recordUpdate, Format(L"{%s}", kUpdateMembers), false},
        {system.enroll, L"", false},
    };

    // Changing the list takes long, so all handlers have their turn with one list, then with the other.
    std::vector<Trial> trials;
    for (const int count : {kManyProducts, kFewProducts}) {
        trials.push_back({.work = [count] { ListProducts(count); }});
        for (const auto& [handler, payload, readsAll] : cases)
            trials.push_back(Handling(handler, payload, ProductCode(readsAll ? count : 1)));
    }

    const auto times = MedianTimes(trials, Seconds(20));
    const size_t half = times.size() / 2;
    for (size_t index = 1; index < half; ++index)
        table.ratio(cases[index - 1].handler.name, times[index], times[half + index], kLimit);
}

} // namespace Bench
