// A named stopwatch that logs one timing line, when it is stopped or destroyed. It belongs to one thread.
#pragma once

#include <cstdint>
#include <string>

namespace Quenra::internal {

class PerfTimer {
public:
    explicit PerfTimer(const std::wstring& name);
    PerfTimer(const PerfTimer&) = delete;
    PerfTimer& operator=(const PerfTimer&) = delete;
    ~PerfTimer() { stop(); }

    void stop() noexcept;

private:
    int64_t start_;
    std::wstring name_;
    bool stopped_ = false;
};

} // namespace Quenra::internal
