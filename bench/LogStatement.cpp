#include "bench/AllocationCount.h"
#include "bench/Measurements.h"
#include "foundation/logging/Log.h"

namespace Bench {

// Outside the unnamed namespace, where the compiler would know that nothing overrides the function.
struct Callee {
    virtual bool call() const { return false; }
};

namespace {

constexpr wchar_t kLogSource[] = L"LogStatement";
constexpr int kCalls = 1'000'000;

void LogMany(LogLevel level, int count)
{
    for (int number = 0; number < count; ++number)
        LOG(level, L"Bench::LogMany", L"%s, number %d", std::wstring(L"A text that has to be allocated"), number);
}

size_t AllocationsOfLogging(LogLevel level, int count)
{
    const size_t before = AllocationCount();
    LogMany(level, count);
    return AllocationCount() - before;
}

[[gnu::optimize("no-devirtualize")]] void CallMany()
{
    const Callee callee;
    const Callee* const volatile unknown = &callee;
    for (int number = 0; number < kCalls; ++number)
        unknown->call();
}

} // namespace

void MeasureLogStatement(Table& table)
{
    table.heading("A log statement whose level is off (floor: a bare virtual call)");
    Require(!ETWLogging::IsLogLevelEnabled(LOG_NORMAL), "The level that should be off is on.");
    Require(AllocationsOfLogging(LOG_ERROR, 1) > 0, "The allocations of a statement that is on were not counted.");

    const auto times = MedianTimes({{.work = [] { LogMany(LOG_NORMAL, kCalls); }}, {.work = CallMany}}, Seconds(2));
    table.ratio("time", times[0] / kCalls, times[1] / kCalls, 4);
    table.amount("allocations in a million statements", AllocationsOfLogging(LOG_NORMAL, kCalls), 0, kCount);
}

} // namespace Bench
