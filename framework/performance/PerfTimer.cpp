#include "framework/performance/PerfTimer.h"

#include "foundation/logging/Log.h"

#include <utility>

namespace Quenra::internal {
namespace {

constexpr wchar_t kLogSource[] = L"performance\\PerfTimer";

int64_t nowInNanoseconds() noexcept
{
    constexpr int64_t kPerSecond = 1'000'000'000;
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);

    // Whole seconds apart, or the product would overflow after a quarter of an hour of uptime.
    const int64_t seconds = counter.QuadPart / frequency.QuadPart;
    const int64_t rest = counter.QuadPart % frequency.QuadPart;
    return seconds * kPerSecond + rest * kPerSecond / frequency.QuadPart;
}

} // namespace

PerfTimer::PerfTimer(const std::wstring& name) : start_(nowInNanoseconds()), name_(name) {}

void PerfTimer::stop() noexcept
{
    if (std::exchange(stopped_, true))
        return;
    const int64_t end = nowInNanoseconds();
    LOG(LOG_NORMAL, L"Quenra::internal::PerfTimer::stop", L"R4VXPerfTimer|%ls|%lld|%lld|%lld", name_, start_, end,
        end - start_);
}

} // namespace Quenra::internal
