// Times pieces of work against each other. For one thread at a time.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

namespace Bench {

using Seconds = std::chrono::duration<double>;

// Only `work` is timed. `check` throws unless the work really happened.
struct Trial {
    std::function<void()> prepare = [] {};
    std::function<void()> work;
    std::function<void()> check = [] {};
};

// The median time of each trial. They take turns, so that whatever else loads the machine slows all of them alike.
// After a round to warm up, there are as many rounds as fit into the budget, and never fewer than nine.
std::vector<Seconds> MedianTimes(const std::vector<Trial>& trials, Seconds budget);

double Median(std::vector<double> samples);

// Throws std::runtime_error with the complaint unless the condition holds.
void Require(bool condition, std::string_view complaint);

} // namespace Bench
