#include "bench/Timing.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFewestRounds = 9;

Seconds Run(const Trial& trial)
{
    trial.prepare();
    const Clock::time_point start = Clock::now();
    trial.work();
    const Seconds time = Clock::now() - start;
    trial.check();
    return time;
}

} // namespace

std::vector<Seconds> MedianTimes(const std::vector<Trial>& trials, Seconds budget)
{
    for (const Trial& trial : trials)
        Run(trial);

    std::vector<std::vector<double>> samples(trials.size());
    const auto end = Clock::now() + budget;
    for (int round = 0; round < kFewestRounds || Clock::now() < end; ++round) {
        for (size_t index = 0; index < trials.size(); ++index)
            samples[index].push_back(Run(trials[index]).count());
    }

    std::vector<Seconds> medians;
    medians.reserve(samples.size());
    for (std::vector<double>& times : samples)
        medians.emplace_back(Median(std::move(times)));
    return medians;
}

double Median(std::vector<double> samples)
{
    std::ranges::sort(samples);
    return (samples[(samples.size() - 1) / 2] + samples[samples.size() / 2]) / 2;
}

void Require(bool condition, std::string_view complaint)
{
    if (!condition)
        throw std::runtime_error(std::string(complaint));
}

} // namespace Bench
